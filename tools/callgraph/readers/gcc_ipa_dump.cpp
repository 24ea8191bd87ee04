/*
 * Scans two kinds of compiler dump line by line. read follows the call-graph dump as a small state
 * machine: a header line sets the current entry, and the lines under it add to that entry
 * according to their fixed prefixes. Address references are kept by order number and turned into
 * names only after the last line, since an entry may refer to one listed later. virtual_members
 * reads the class dump on its own and keeps the first table listed for each class.
 */
#include "readers/gcc_ipa_dump.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "base/source_tokens.h"

namespace gcc_ipa_dump {

namespace {

struct symbol {
  std::string name;
  bool function = false;
};

// A symbol's entry begins "NAME/ORDER (PRETTY NAME) @0xADDRESS" at the start of a line. False
// for any other line.
bool read_header(const std::string& line, std::string& name, int& order) {
  if (line.empty() || line[0] == ' ') return false;
  std::size_t at = line.rfind(" @0x");
  if (at == std::string::npos || at == 0 || line[at - 1] != ')') return false;
  // The pretty name may hold parentheses of its own: "_Z3foov/12 (void foo()) @0x7f" has to be cut
  // at the outer pair to give the name _Z3foov and the order 12.
  std::size_t open = source_tokens::opening_parenthesis(line, at - 1);
  if (open == std::string::npos || open < 2 || line[open - 1] != ' ') return false;
  std::string named = line.substr(0, open - 1);
  std::size_t slash = named.rfind('/');
  if (slash == std::string::npos) return false;
  // The results are set only once the whole line has matched: read passes in the current entry's
  // name, which a line that is no header must leave alone.
  name = named.substr(0, slash);
  order = std::atoi(named.c_str() + slash + 1);
  return true;
}

// "  References: a/12 (addr) b c/13 (read) " -> each ORDER with its kind.
std::vector<std::pair<int, std::string>> references_of(const std::string& list) {
  std::vector<std::pair<int, std::string>> found;
  for (std::size_t open = list.find(" ("); open != std::string::npos; open = list.find(" (", open + 1)) {
    std::size_t close = list.find(')', open);
    std::size_t slash = list.rfind('/', open);
    if (close == std::string::npos || slash == std::string::npos) continue;
    std::string order = list.substr(slash + 1, open - slash - 1);
    // A name may itself contain " (": in "a/12 (addr) f (int)/13 (read)" the second match yields
    // "12 (addr) f", which is not all digits and is skipped, while 12 and 13 are found.
    if (order.empty() || order.find_first_not_of("0123456789") != std::string::npos) continue;
    found.emplace_back(std::atoi(order.c_str()), list.substr(open + 2, close - open - 2));
  }
  return found;
}

// "const struct ns::Shape" -> "ns::Shape".
std::string type_named(std::string type) {
  // The words go wherever they stand, inside template arguments too: "Box<const struct Pt>"
  // becomes "Box<Pt>".
  for (const char* word : {"const ", "volatile ", "struct ", "class ", "union "})
    for (std::size_t at = type.find(word); at != std::string::npos; at = type.find(word))
      type.erase(at, std::string(word).size());
  return type;
}

}  // namespace

contents read(std::istream& in) {
  contents c;
  std::map<int, symbol> symbols;
  std::vector<std::pair<int, std::vector<int>>> referring;  // the addresses each entry takes
  int current = -1;
  std::string name;  // the current entry's
  bool function = false;
  bool first = false;  // the current function's first listing: its indirect calls are read there
  const std::string polymorphic = "   Polymorphic indirect call of type ", plain = "   Indirect call";
  for (std::string line; std::getline(in, line);) {
    int order = 0;
    if (read_header(line, name, order)) {
      current = order;
      symbols[order].name = name;
      function = false;
      first = !c.indirect.count(name);
      // Inserts an empty list at once, so that a function without indirect calls still counts as
      // seen and a later listing adds nothing; lists still empty are erased at the end.
      if (first) c.indirect[name];
      continue;
    }
    if (current < 0) continue;
    if (line.rfind("  Type: function", 0) == 0) {
      // The Visibility branch tests this flag, so the Type line has to precede it within an entry.
      symbols[current].function = function = true;
    } else if (line.rfind("  References:", 0) == 0) {
      std::vector<int> taken;
      for (const auto& [to, kind] : references_of(line.substr(13)))
        if (kind == "addr") taken.push_back(to);
      if (!taken.empty()) referring.emplace_back(current, std::move(taken));
    } else if (!name.empty() && function && line.rfind("  Visibility:", 0) == 0) {
      std::istringstream words(line.substr(13));
      for (std::string word; words >> word;)
        if (word == "artificial") c.artificial.push_back(name);
    } else if (!name.empty() && first && line.rfind(polymorphic, 0) == 0) {
      std::size_t token = line.find(" token:", polymorphic.size());
      if (token == std::string::npos) continue;
      // A line ending in "type const struct Shape token:2" gives {"Shape", 2}; the 7 skips "
      // token:".
      c.indirect[name].push_back(
          {type_named(line.substr(polymorphic.size(), token - polymorphic.size())), std::atoi(line.c_str() + token + 7)});
    } else if (!name.empty() && first && line.rfind(plain, 0) == 0) {
      c.indirect[name].push_back({});
    }
  }

  for (const auto& [from, list] : referring) {
    // Only references between two functions are kept: one from an entry of another type is
    // dropped, and so is one to an order number that has no entry.
    if (!symbols[from].function) continue;
    for (int to : list) {
      auto target = symbols.find(to);
      if (target == symbols.end() || !target->second.function) continue;
      reference r{symbols[from].name, target->second.name};
      if (std::find(c.references.begin(), c.references.end(), r) == c.references.end()) c.references.push_back(r);
    }
  }
  std::sort(c.artificial.begin(), c.artificial.end());
  c.artificial.erase(std::unique(c.artificial.begin(), c.artificial.end()), c.artificial.end());
  // GCC lists a function's indirect calls last made first.
  for (auto it = c.indirect.begin(); it != c.indirect.end();) {
    if (it->second.empty()) {
      it = c.indirect.erase(it);
      continue;
    }
    std::reverse(it->second.begin(), it->second.end());
    ++it;
  }
  return c;
}

namespace {

contents read_text(const std::string& dump) {
  std::istringstream in(dump);
  return read(in);
}

}  // namespace

// This and the two readers below each parse the whole dump anew, so a caller wanting more than one
// list does better with read.
std::vector<reference> address_references(const std::string& dump) { return read_text(dump).references; }

std::vector<std::string> artificial_functions(const std::string& dump) { return read_text(dump).artificial; }

std::map<std::string, std::vector<indirect_call>> indirect_calls(const std::string& dump) {
  return read_text(dump).indirect;
}

std::map<std::string, std::vector<std::string>> virtual_members(std::istream& in) {
  std::map<std::string, std::vector<std::string>> tables;
  const std::string heading = "Vtable for ", entry = "(int (*)(...))";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(heading, 0) != 0) continue;
    std::string type = line.substr(heading.size());
    if (tables.count(type)) continue;
    std::vector<std::string>& slots = tables[type];
    std::getline(in, line);  // "Shape::_ZTV5Shape: 6 entries"
    bool after_typeinfo = false;
    // "32    (int (*)(...))Shape::area": each entry's offset, then what it holds.
    while (std::getline(in, line) && !line.empty()) {
      std::size_t value = line.find_first_of(" \t");
      if (value == std::string::npos) break;
      value = line.find_first_not_of(" \t", value);
      if (value == std::string::npos) break;
      std::string what = line.substr(value);
      // The cast goes before the tests below, so that "(int (*)(...))(& _ZTI5Shape)" is seen as
      // the typeinfo row. A bare 0 is renamed here, or the offset test would end the table at it.
      if (what.rfind(entry, 0) == 0) what.erase(0, entry.size());
      else if (what == "0") what = "__cxa_pure_virtual";  // an abstract class's destructor
      if (what.rfind("(& _ZTI", 0) == 0) {
        // A second table (of a second base) starts with its own offset and type: the first is whole.
        if (after_typeinfo) break;
        after_typeinfo = true;
        continue;
      }
      // Rows above the typeinfo row are not members, so slot 0 is the first row after it.
      if (!after_typeinfo) continue;
      bool offset = !what.empty() && (std::isdigit(static_cast<unsigned char>(what[0])) || what[0] == '-');
      if (offset) break;
      // A pure virtual member leaves an empty string rather than nothing, so that later members
      // keep their slot numbers.
      slots.push_back(what == "__cxa_pure_virtual" ? std::string() : what);
    }
  }
  return tables;
}

std::map<std::string, std::vector<std::string>> virtual_members(const std::string& class_dump) {
  std::istringstream in(class_dump);
  return virtual_members(in);
}

}  // namespace gcc_ipa_dump
