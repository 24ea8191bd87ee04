/*
 * Turns the generator's XML folder into function records with their calls, and its Doxyfile.xml
 * into a table of settings. Reading a folder takes two passes: the index yields a set of compound
 * files, then each compound fills entries keyed by member id, with references kept as raw ids.
 * Those ids become qualified names only after the last compound, because a call may point at a
 * function in a compound that is read later. The first XML file that does not parse ends the read
 * with a failed status, and no partial result is returned.
 */
#include "readers/callgraph_xml.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "readers/xml_document.h"

namespace callgraph_xml {

namespace {

using xml_document::attribute;
using xml_document::document;
using xml_document::named;
using xml_document::parse;
using xml_document::text_of;

// Walks in document order, a parent before its children, and goes on to the siblings after `node`.
// A null `node` visits nothing, so a document without a root gives an empty walk.
template <typename Visit>
void for_each_element(xmlNode* node, const Visit& visit) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    visit(node);
    for_each_element(node->children, visit);
  }
}

}  // namespace

step::result<functions> read_directory(const std::string& xml_directory, const std::string& extension) {
  functions result;
  document index = parse(xml_directory + "/index.xml");
  if (!index) return step::status::failed("cannot read " + xml_directory + "/index.xml: did the generator run?");

  // The same function is listed in its file and in its namespace: one entry per id.
  struct entry {
    function f;
    std::vector<std::string> reference_ids, referenced_by_ids;
  };
  // Ordered maps, because the lists built from them at the end take their id order from the walk.
  std::map<std::string, entry> by_id, friends;  // a friend is no function of the page
  std::set<std::string> compounds;
  for_each_element(xmlDocGetRootElement(index.get()), [&](xmlNode* node) {
    if (named(node, "compound")) compounds.insert(attribute(node, "refid"));
  });
  // A compound's id is its file's path under the folder: "d9/de5/classBase" with CREATE_SUBDIRS.
  for (const std::string& compound : compounds) {
    document file = parse(xml_directory + "/" + compound + ".xml");
    if (!file) return step::status::failed("cannot read " + xml_directory + "/" + compound + ".xml");
    for_each_element(xmlDocGetRootElement(file.get()), [&](xmlNode* node) {
      if (named(node, "compounddef") && attribute(node, "kind") == "file")
        for (xmlNode* child = node->children; child; child = child->next)
          if (named(child, "location") && !attribute(child, "file").empty()) result.files.push_back(attribute(child, "file"));
      if (named(node, "memberdef") && attribute(node, "kind") == "define") {
        for (xmlNode* child = node->children; child; child = child->next)
          if (named(child, "name")) result.macros.push_back(text_of(child));
        // Ends this visit only: the walker still goes down into the define's children.
        return;
      }
      if (!named(node, "memberdef")) return;
      std::string kind = attribute(node, "kind");
      if (kind != "function" && kind != "friend") return;
      std::string id = attribute(node, "id");
      // A function listed in a second compound finds its entry here again. Fields present in the
      // later listing overwrite the earlier ones, and the id lists are emptied below so that its
      // calls are not counted twice.
      entry& e = kind == "function" ? by_id[id] : friends[id];
      // A member's id is its page's compound, "_1", and its anchor on that page.
      std::string::size_type split = id.rfind("_1");
      // "classBase_1a49ef" gives "classBase.html#a49ef". The last "_1" is the one to split at,
      // since a nested scope puts others in the compound's own name, as in
      // "namespaceA_1_1B_1a49ef".
      if (split != std::string::npos) e.f.page = id.substr(0, split) + extension + "#" + id.substr(split + 2);
      e.f.virtuality = attribute(node, "virt");
      e.reference_ids.clear();
      e.referenced_by_ids.clear();
      e.f.described = false;
      for (xmlNode* child = node->children; child; child = child->next) {
        if (named(child, "name")) {
          e.f.name = text_of(child);
        } else if (named(child, "argsstring")) {
          e.f.arguments = text_of(child);
        } else if (named(child, "qualifiedname")) {
          e.f.qualified_name = text_of(child);
        } else if (named(child, "location")) {
          std::string body = attribute(child, "bodyfile");
          e.f.file = body.empty() ? attribute(child, "file") : body;
          // The line is chosen by the same test as the file, so the two name one place: body with
          // body, declaration with declaration.
          std::string line = attribute(child, body.empty() ? "line" : "bodystart");
          e.f.line = line.empty() ? 0 : std::atoi(line.c_str());
          e.f.has_body = !body.empty();
          e.f.declaration_line = std::atoi(attribute(child, "line").c_str());
          e.f.body_end = body.empty() ? 0 : std::atoi(attribute(child, "bodyend").c_str());
          // Has to be worked out before the next line raises body_end. A bodystart of 40 with a
          // bodyend of -1 gives false here, and body_end then becomes 40.
          e.f.body_ended = body.empty() || e.f.body_end >= 0;
          if (e.f.body_end < e.f.line) e.f.body_end = e.f.line;
        } else if (named(child, "briefdescription") || named(child, "detaileddescription")) {
          std::string text = text_of(child);
          e.f.described |= text.find_first_not_of(" \t\r\n") != std::string::npos;
        } else if (named(child, "references")) {
          e.reference_ids.push_back(attribute(child, "refid"));
        } else if (named(child, "referencedby")) {
          e.referenced_by_ids.push_back(attribute(child, "refid"));
        }
      }
      if (e.f.qualified_name.empty()) e.f.qualified_name = e.f.name;
    });
  }

  // A reference to something that is not a documented function (a variable, say) is not a call.
  auto names_of = [&](const std::vector<std::string>& ids) {
    std::vector<std::string> names;
    for (const std::string& id : ids) {
      auto found = by_id.find(id);
      // Repeats are kept: overloads have separate ids but share one qualified name, so a caller of
      // two overloads lists that name twice.
      if (found != by_id.end()) names.push_back(found->second.f.qualified_name);
    }
    return names;
  };
  std::sort(result.macros.begin(), result.macros.end());
  // unique drops only neighbouring repeats, so it depends on the sort just above.
  result.macros.erase(std::unique(result.macros.begin(), result.macros.end()), result.macros.end());
  // A friend declared, not defined, in its class is only a name.
  for (auto& [id, e] : friends)
    if (e.f.has_body) result.friends.push_back(e.f);
  for (auto& [id, e] : by_id) {
    e.f.references = names_of(e.reference_ids);
    e.f.referenced_by = names_of(e.referenced_by_ids);
    result.list.push_back(e.f);
  }
  return result;
}

step::result<settings> read_settings(const std::string& xml_directory) {
  settings result;
  document file = parse(xml_directory + "/Doxyfile.xml");
  if (!file) return step::status::failed("cannot read " + xml_directory + "/Doxyfile.xml");
  for (xmlNode* option = xmlDocGetRootElement(file.get())->children; option; option = option->next) {
    if (!named(option, "option")) continue;
    std::string id = attribute(option, "id");
    if (attribute(option, "default") == "no") result.changed.push_back(id);
    // Creates the entry even for an option without a value, which keeps an empty option apart from
    // one the generator does not list.
    std::vector<std::string>& values = result.values[id];
    for (xmlNode* value = option->children; value; value = value->next)
      if (named(value, "value")) {
        // A value with blanks in it is written as it would be in the Doxyfile: quoted.
        std::string text = text_of(value);
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
          text = text.substr(1, text.size() - 2);
        values.push_back(text);
      }
  }
  return result;
}

}  // namespace callgraph_xml
