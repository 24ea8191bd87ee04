/*
 * Reads the generator's XML directory into two sets of caller and callee names and checks the
 * calls listed in call_structure against them. read_report takes the compounds from index.xml,
 * loads the file of each, gathers functions by id, and only then turns ids into names, since a
 * reference may point to a function in a file read later. format lays the result out as a table. A
 * failure is told in `error`, which format does not print, so the caller must test it first.
 */
#include "callgraph_xml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "call_structure.h"

namespace callgraph_xml {

namespace {

using edge = std::pair<std::string, std::string>;

struct document_deleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using document = std::unique_ptr<xmlDoc, document_deleter>;

document parse(const std::string& path) {
  // A file that cannot be read gives a null document. The flags keep libxml2 off the network and
  // silent, so reporting the failure is left to the caller.
  return document(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                         XML_PARSE_NOWARNING));
}

bool named(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string attribute(const xmlNode* node, const char* name) {
  // xmlGetProp hands back a copy that must be freed, or null where the attribute is missing, which
  // reads here as empty text.
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

std::string text_of(const xmlNode* node) {
  xmlChar* value = xmlNodeGetContent(node);
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

template <typename Visit>
void for_each_element(xmlNode* node, const Visit& visit) {
  // Parents are visited before their children. Siblings are looped over and only children recursed
  // into, so the stack grows with nesting, not with the number of elements. A null node visits
  // nothing.
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    visit(node);
    for_each_element(node->children, visit);
  }
}

struct function {
  std::string name;
  std::vector<std::string> references;     // ids of the functions it calls
  std::vector<std::string> referenced_by;  // ids of the functions that call it
};

bool is_routine(const std::string& name) {
  return std::find(call_structure::routines.begin(), call_structure::routines.end(), name) !=
         call_structure::routines.end();
}

}  // namespace

report read_report(const std::string& xml_directory) {
  report result;
  document index = parse(xml_directory + "/index.xml");
  if (!index) {
    result.error = "cannot read " + xml_directory + "/index.xml: did the generator run?";
    return result;
  }

  // Every function of every compound, by its id: the same function is listed in its file and
  // in its namespace.
  std::map<std::string, function> functions;
  std::set<std::string> compounds;
  for_each_element(xmlDocGetRootElement(index.get()), [&](xmlNode* node) {
    if (named(node, "compound")) compounds.insert(attribute(node, "refid"));
  });
  for (const std::string& compound : compounds) {
    document file = parse(xml_directory + "/" + compound + ".xml");
    if (!file) {
      // One unreadable file ends the whole read: with its functions absent, their calls could look
      // ignored by the generator.
      result.error = "cannot read " + xml_directory + "/" + compound + ".xml";
      return result;
    }
    for_each_element(xmlDocGetRootElement(file.get()), [&](xmlNode* node) {
      if (!named(node, "memberdef") || attribute(node, "kind") != "function") return;
      // A function listed in two compounds adds its references to the same entry twice; the edge
      // sets below drop the repeats.
      function& f = functions[attribute(node, "id")];
      for (xmlNode* child = node->children; child; child = child->next) {
        if (named(child, "name")) f.name = text_of(child);
        else if (named(child, "references")) f.references.push_back(attribute(child, "refid"));
        else if (named(child, "referencedby"))
          f.referenced_by.push_back(attribute(child, "refid"));
      }
    });
  }

  auto name_of = [&](const std::string& id) {
    auto found = functions.find(id);
    return found == functions.end() ? std::string() : found->second.name;
  };
  std::set<edge> call_graph, caller_graph;
  for (const auto& [id, f] : functions) {
    // Both sets hold (caller, callee): a function a that references b and is referenced by d gives
    // (a, b) to call_graph and (d, a) to caller_graph. The pairs are of names, so overloads share
    // them.
    for (const std::string& callee : f.references) call_graph.insert({f.name, name_of(callee)});
    for (const std::string& caller : f.referenced_by)
      caller_graph.insert({name_of(caller), f.name});
  }

  // Without this test, XML of some other code would come out as a table of ignored calls.
  bool any_routine = std::any_of(functions.begin(), functions.end(),
                                 [](const auto& entry) { return is_routine(entry.second.name); });
  if (!any_routine) {
    result.error = "no routine of the program in " + xml_directory;
    return result;
  }

  std::set<edge> program;
  for (const call_structure::call& c : call_structure::calls) {
    edge e{std::string(c.caller), std::string(c.callee)};
    program.insert(e);
    result.calls.push_back({e.first, e.second, call_graph.count(e) > 0,
                            caller_graph.count(e) > 0, true});
  }
  // Drawn edges outside the list get a row only between two routines, so calls to or from other
  // functions are left out. These rows follow the listed calls, sorted by name.
  std::set<edge> drawn = call_graph;
  drawn.insert(caller_graph.begin(), caller_graph.end());
  for (const edge& e : drawn) {
    if (program.count(e) || !is_routine(e.first) || !is_routine(e.second)) continue;
    result.calls.push_back(
        {e.first, e.second, call_graph.count(e) > 0, caller_graph.count(e) > 0, false});
  }
  return result;
}

std::string format(const report& r) {
  auto shown = [](bool drawn) { return drawn ? "drawn" : "ignored"; };
  std::string text;
  char row[256];
  std::snprintf(row, sizeof row, "%-14s %-14s %-11s %-12s %s\n", "caller", "callee", "call graph",
                "caller graph", "in the program");
  text += row;
  for (const verdict& v : r.calls) {
    // The widths repeat the header's and are minimums: a name over 14 characters pushes the later
    // columns of its row to the right.
    std::snprintf(row, sizeof row, "%-14s %-14s %-11s %-12s %s\n", v.caller.c_str(),
                  v.callee.c_str(), shown(v.in_call_graph), shown(v.in_caller_graph),
                  v.made_by_program ? "yes" : "no: drawn but never made");
    text += row;
  }
  return text;
}

}  // namespace callgraph_xml
