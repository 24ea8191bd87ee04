/*
 * Works in two passes over the folder's compound files. The first reads them to learn each
 * member's full id by its anchor and how a reference to it is spelled; the second parses each file
 * again, replaces the lists of the functions found in `calls`, and saves the file only if a list
 * differs. The maps must be complete before the second pass, since a function may refer to a
 * member defined in a later file. A file that cannot be read or written ends the second pass, and
 * files replaced before it stay replaced.
 */
#include "writers/corrected_xml.h"

#include <system_error>

#include "readers/xml_document.h"

namespace corrected_xml {

namespace fs = std::filesystem;

namespace {

using xml_document::attribute;
using xml_document::document;
using xml_document::named;
using xml_document::text_of;

const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// "namespaceLOWER_1a49ef..." -> "a49ef...".
std::string anchor_of(const std::string& id) {
  // The last "_1" is the one that counts, so "a_1b_1c3" gives "c3".
  std::size_t at = id.rfind("_1");
  return at == std::string::npos ? "" : id.substr(at + 2);
}

// How the generator writes a reference to a member: its attributes and text, from one it wrote.
struct written {
  // An empty attribute here is left off the element when the reference is written again.
  std::string compoundref, startline, endline, text;
};

// The next sibling is read after `visit` returns, so `visit` may change a member's children but
// must not unlink or free the member itself. A null root visits nothing.
template <class Visit>
void each_member(xmlNode* root, const Visit& visit) {
  for (xmlNode* compound = root ? root->children : nullptr; compound; compound = compound->next) {
    if (!named(compound, "compounddef")) continue;
    for (xmlNode* section = compound->children; section; section = section->next) {
      if (!named(section, "sectiondef")) continue;
      for (xmlNode* member = section->children; member; member = member->next)
        if (named(member, "memberdef")) visit(member);
    }
  }
}

std::vector<fs::path> compound_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(folder, failed)) {
    std::string name = entry.path().filename().string();
    // These two describe the run as a whole and hold no compounddef.
    if (entry.path().extension() == ".xml" && name != "index.xml" && name != "Doxyfile.xml") files.push_back(entry.path());
  }
  return files;
}

// The members' ids by anchor, and how the generator wrote a reference to each, from every file.
void read_names(const std::vector<fs::path>& files, std::map<std::string, std::string>& id_of,
                std::map<std::string, written>& how) {
  // Kept apart until the files are read: `emplace` keeps the first entry, so a bare name merged
  // earlier would block a full reference found in a later file.
  std::map<std::string, written> names;
  for (const fs::path& file : files) {
    document d = xml_document::parse(file.string());
    // Skipped here without an error; `correct` parses the file again and reports it.
    if (!d) continue;
    each_member(xmlDocGetRootElement(d.get()), [&](xmlNode* member) {
      std::string id = attribute(member, "id");
      id_of.emplace(anchor_of(id), id);
      for (xmlNode* c = member->children; c; c = c->next) {
        if (!named(c, "references") && !named(c, "referencedby")) continue;
        how.emplace(attribute(c, "refid"),
                    written{attribute(c, "compoundref"), attribute(c, "startline"), attribute(c, "endline"), text_of(c)});
      }
      for (xmlNode* c = member->children; c; c = c->next)
        if (named(c, "name")) names.emplace(id, written{"", "", "", text_of(c)});
    });
  }
  // A member's own name is how a reference to it reads where none was written.
  for (const auto& [id, name] : names) how.emplace(id, name);
}

// The member's lists replaced by `calls`, after its location, indented as its other children.
bool relist(xmlNode* member, const member_calls& calls, const std::map<std::string, std::string>& id_of,
            const std::map<std::string, written>& how) {
  // Both hold "kind id" in document order, such as "references classA_1a49", so a mere change of
  // order also counts as a difference.
  std::vector<std::string> before, after;
  xmlNode* location = nullptr;
  std::string indent = "\n        ";
  for (xmlNode* c = member->children; c;) {
    // Read first, because `c` may be freed below. The blank freed with it is the node before, so
    // `next` stays valid.
    xmlNode* next = c->next;
    if (named(c, "location")) location = c;
    if (named(c, "references") || named(c, "referencedby")) {
      before.push_back(std::string(reinterpret_cast<const char*>(c->name)) + " " + attribute(c, "refid"));
      // The blank before it goes with it.
      if (c->prev && c->prev->type == XML_TEXT_NODE) {
        xmlNode* blank = c->prev;
        xmlUnlinkNode(blank);
        xmlFreeNode(blank);
      }
      xmlUnlinkNode(c);
      xmlFreeNode(c);
    }
    c = next;
  }
  // New elements go after this node, which moves on with each one to keep the order of `calls`.
  // Without a location they go at the member's end.
  xmlNode* last = location;
  auto add = [&](const char* kind, const std::string& anchor) {
    auto id = id_of.find(anchor);
    // An anchor with no member in the XML is left out of both the document and `after`.
    if (id == id_of.end()) return;
    after.push_back(std::string(kind) + " " + id->second);
    auto written_as = how.find(id->second);
    const written w = written_as == how.end() ? written{} : written_as->second;
    xmlNode* element = xmlNewNode(nullptr, x(kind));
    // Takes raw text and escapes it on saving, so a name such as "operator<" needs no escaping
    // here.
    xmlNodeAddContent(element, x(w.text.c_str()));
    xmlNewProp(element, x("refid"), x(id->second.c_str()));
    if (!w.compoundref.empty()) xmlNewProp(element, x("compoundref"), x(w.compoundref.c_str()));
    if (!w.startline.empty()) xmlNewProp(element, x("startline"), x(w.startline.c_str()));
    if (!w.endline.empty()) xmlNewProp(element, x("endline"), x(w.endline.c_str()));
    xmlNode* blank = xmlNewText(x(indent.c_str()));
    if (last) {
      // The returned node is kept rather than `blank`: libxml2 merges a text node into a
      // neighbouring text and frees the one passed in.
      last = xmlAddNextSibling(last, blank);
      last = xmlAddNextSibling(last, element);
    } else {
      xmlAddChild(member, blank);
      last = xmlAddChild(member, element);
    }
  };
  for (const std::string& a : calls.references) add("references", a);
  for (const std::string& a : calls.referenced_by) add("referencedby", a);
  return before != after;
}

}  // namespace

step::status correct(const fs::path& folder, const std::map<std::string, member_calls>& calls, std::size_t& changed) {
  changed = 0;
  std::vector<fs::path> files = compound_files(folder);
  std::map<std::string, std::string> id_of;
  std::map<std::string, written> how;
  read_names(files, id_of, how);
  for (const fs::path& file : files) {
    document d = xml_document::parse(file.string());
    if (!d) return step::status::failed(file.string() + ": the generator's XML cannot be read");
    bool differs = false;
    each_member(xmlDocGetRootElement(d.get()), [&](xmlNode* member) {
      if (attribute(member, "kind") != "function") return;
      auto listed = calls.find(anchor_of(attribute(member, "id")));
      // `|=` still calls `relist` once `differs` is true; `||` would stop at the first changed
      // member.
      if (listed != calls.end()) differs |= relist(member, listed->second, id_of, how);
    });
    if (!differs) continue;
    // Appended, so "a.xml" becomes "a.xml.partial": in the same folder for the rename, and not
    // taken for a compound file if it is left behind.
    fs::path partial = file;
    partial += ".partial";
    std::error_code failed;
    if (xmlSaveFileEnc(partial.c_str(), d.get(), "UTF-8") < 0) {
      fs::remove(partial, failed);
      return step::status::failed("cannot write " + file.string());
    }
    fs::rename(partial, file, failed);
    if (failed) return step::status::failed("cannot write " + file.string() + ": " + failed.message());
    ++changed;
  }
  return step::done();
}

}  // namespace corrected_xml
