/*
 * Turns mangled symbols, GCC signatures and declared parameter lists into plain strings that can
 * be compared with one another. A symbol is demangled first; generator_name falls back on the
 * signature when that fails, then strips tags, anonymous-namespace spellings and template
 * arguments. parameters_of and parameters_in_signature yield a list starting at its '(', the form
 * comparable_parameters and parameter_count work on. explicit_instantiations goes the other way,
 * from a symbol to C++ source text. The cutting rests on outside_brackets, whose callback gets
 * spans lying outside the given brackets, longer than one character for an operator's name, and
 * returns false to stop.
 */
#include "model/names.h"

#include <libiberty/demangle.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "base/source_tokens.h"

namespace names {

namespace {

// Yields an empty string where the demangler returns null, which callers use as their test for
// failure. The demangler's buffer comes from malloc, hence std::free as the deleter; the text is
// copied into the result before the buffer goes.
std::string demangled(const std::string& symbol, int options) {
  std::unique_ptr<char, void (*)(void*)> text(cplus_demangle(symbol.c_str(), options), std::free);
  return text ? text.get() : "";
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty, or the loop would never end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool name_character(char c) { return source_tokens::in_identifier(c); }

using name_brackets::closing_bracket;

}  // namespace



// Moves the start past each blank outside brackets until the parameters open: "std::map<int, int>
// ns::f(int a)" gives "ns::f(int a)", as the blank within <> is skipped and the '(' ends the walk
// before the one in "int a".
std::string without_return_type(const std::string& name) {
  std::size_t start = 0, after_operator = std::string::npos;
  outside_brackets(name, "<[", [&](std::size_t begin, std::size_t end) {
    if (end > begin + 1) after_operator = end;  // "operator< <int>": the blank is the name's
    else if (name[begin] == '(') return false;
    else if (name[begin] == ' ' && begin != after_operator) start = end;
    return true;
  });
  return name.substr(start);
}

std::string without_template_arguments(const std::string& name) {
  std::string out;
  outside_brackets(name, "<", [&](std::size_t begin, std::size_t end) {
    out.append(name, begin, end - begin);
    return true;
  });
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // Dropping an argument list can leave a blank stranded before a scope or at the end: "operator<
  // <int>" is "operator< " until trimmed.
  replace_all(out, " ::", "::");
  return out;
}

std::string without_parameters(const std::string& name) {
  std::size_t open = std::string::npos;
  outside_brackets(name, "<", [&](std::size_t begin, std::size_t end) {
    // Only a '(' that is a span by itself opens the parameters; those of "operator()" belong to a
    // longer span and stay in the name. With none found, `open` stays npos and the whole name is
    // returned.
    if (name[begin] != '(' || end != begin + 1) return true;
    open = begin;
    return false;
  });
  return name.substr(0, open);
}

// Keeps what follows the last "::" outside brackets: "a::b<c::d>::e" gives "e", and the "::"
// between c and d does not count.
std::string last_component(const std::string& name) {
  std::size_t start = 0;
  outside_brackets(name, "<([{", [&](std::size_t begin, std::size_t end) {
    if (end == begin + 1 && name.compare(begin, 2, "::") == 0) start = begin + 2;
    return true;
  });
  return name.substr(start);
}

std::string generator_name(const std::string& symbol, const std::string& signature,
                           const std::string& file) {
  // Without DMGL_PARAMS the text has neither parameters nor return type, so only the signature
  // path below has to remove them.
  std::string name = demangled(symbol, DMGL_ANSI);
  if (name.empty()) {
    if (symbol.rfind("_Z", 0) != 0) return symbol;  // a C function's symbol is its name
    // GCC's signature: drop "[with ...]", the parameters and the return type.
    name = signature;
    if (std::size_t with = name.find(" [with "); with != std::string::npos) name.erase(with);
    name = without_parameters(without_return_type(name));
  }
  // An ABI tag ("f[abi:cxx11]", on what returns a std::string) is no part of the name.
  for (std::size_t tag = name.find("[abi:"); tag != std::string::npos; tag = name.find("[abi:", tag)) {
    std::size_t end = name.find(']', tag);
    // A tag with no closing bracket takes the rest of the name with it, which also ends the loop.
    name.erase(tag, end == std::string::npos ? std::string::npos : end + 1 - tag);
  }
  // The file's name without its directories goes into the scope, so that functions of the same
  // name in the anonymous namespaces of a.cpp and b.cpp stay apart. The demangler and GCC's
  // signature spell that scope differently, hence two replacements.
  std::string anonymous =
      "anonymous_namespace{" + std::filesystem::path(file).filename().string() + "}";
  replace_all(name, "(anonymous namespace)", anonymous);
  replace_all(name, "{anonymous}", anonymous);
  return without_template_arguments(name);
}

std::string parameters_of(const std::string& symbol) {
  std::string bare = demangled(symbol, DMGL_ANSI);
  std::string full = demangled(symbol, DMGL_ANSI | DMGL_PARAMS);
  if (bare.empty() || full.empty()) return "";
  // The full form is [return type] bare-name params [qualifiers].
  std::size_t at = full.find(bare);
  return at == std::string::npos ? "" : full.substr(at + bare.size());
}

std::string parameters_in_signature(const std::string& signature) {
  // The "[with ...]" part goes first, since a type in it may hold a ')' that the search from the
  // end would take for the list's own. Qualifiers after the list are kept: "(int) const".
  std::string text = signature.substr(0, signature.find(" [with "));
  std::size_t open = source_tokens::opening_parenthesis(text, text.rfind(')'));
  return open == std::string::npos ? "" : text.substr(open);
}

// A parameter's integer types spelt as the compiler spells them: "unsigned" as "unsigned int",
// "long int" as "long", "signed" as "int"; the rest as it is.
std::string canonical_integers(const std::string& parameter) {
  static const std::set<std::string> specifiers = {"signed", "unsigned", "short", "long", "int", "char"};
  auto word_at = [&](std::size_t i) {
    std::size_t end = i;
    while (end < parameter.size() && name_character(parameter[end])) ++end;
    return parameter.substr(i, end - i);
  };
  std::string out;
  for (std::size_t i = 0; i < parameter.size();) {
    if (!name_character(parameter[i]) || (i > 0 && name_character(parameter[i - 1]))) {
      out += parameter[i++];
      continue;
    }
    std::string word = word_at(i);
    if (!specifiers.count(word)) {
      out += word;
      i += word.size();
      continue;
    }
    // A run of specifiers, blanks between them.
    int longs = 0;
    bool is_unsigned = false, is_signed = false, is_short = false, is_char = false;
    std::size_t end = i;
    // Word order within the run is of no matter: "long unsigned int" sets one long and the
    // unsigned flag, and comes out as "unsigned long". `end` stays behind the blanks that `at`
    // skips, so a blank after the run is still copied: "long int &" becomes "long &".
    for (std::size_t at = i; at < parameter.size();) {
      std::string w = word_at(at);
      if (!specifiers.count(w)) break;
      longs += w == "long";
      is_unsigned |= w == "unsigned";
      is_signed |= w == "signed";
      is_short |= w == "short";
      is_char |= w == "char";
      end = at + w.size();
      at = end;
      while (at < parameter.size() && parameter[at] == ' ') ++at;
    }
    // Plain, signed and unsigned char are three distinct types, so "signed" is kept for char and
    // dropped elsewhere. "long double" survives, as its "long" is a run of its own and "double" is
    // copied after it.
    std::string type = is_char ? (is_unsigned ? "unsigned char" : is_signed ? "signed char" : "char")
                       : is_short ? "short"
                       : longs >= 2 ? "long long"
                       : longs == 1 ? "long"
                                    : "int";
    out += !is_char && is_unsigned ? "unsigned " + type : type;
    i = end;
  }
  return out;
}

// Drops whatever may differ between two spellings of one list: "(const std::string& s, unsigned n
// = 0) const" becomes "(conststring&,unsignedint)const". Text that does not start with '(' comes
// back unchanged.
std::string comparable_parameters(const std::string& parameters) {
  if (parameters.empty() || parameters[0] != '(') return parameters;
  // The list's own parentheses, and what follows them.
  std::size_t close = closing_bracket(parameters, 0);
  if (close == std::string::npos) close = 0;
  std::vector<std::string> items;
  std::string inner = close > 0 ? parameters.substr(1, close - 1) : "";
  std::size_t item = 0;
  outside_brackets(inner, "<([", [&](std::size_t begin, std::size_t end) {
    if (end == begin + 1 && inner[begin] == ',') {
      items.push_back(inner.substr(item, begin - item));
      item = end;
    }
    return true;
  });
  // The last item has no comma after it. Nothing is added for "()", so an empty list has no items
  // rather than one empty one.
  if (item < inner.size() || !items.empty()) items.push_back(inner.substr(item));
  // Words that can end a type and so are not taken for a parameter's name: without them "unsigned
  // int" would lose its "int".
  static const std::set<std::string> type_words = {
      "int",   "char",   "long",   "short", "unsigned", "signed",   "double", "float",
      "bool",  "void",   "const",  "volatile", "wchar_t", "char8_t", "char16_t", "char32_t",
      "auto",  "struct", "class",  "enum",  "typename"};
  std::string out = "(";
  for (std::size_t n = 0; n < items.size(); ++n) {
    std::string p = items[n];
    // A default value.
    std::size_t value = std::string::npos;
    outside_brackets(p, "<([", [&](std::size_t begin, std::size_t end) {
      if (end == begin + 1 && p[begin] == '=') value = begin;
      return value == std::string::npos;
    });
    if (value != std::string::npos) p.erase(value);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    // The name of a pointer to function or to array: "void (*handler)(int)".
    for (std::size_t star = p.find("(*"); star != std::string::npos; star = p.find("(*", star + 2)) {
      std::size_t from = star + 2, to = from;
      while (to < p.size() && (name_character(p[to]) || p[to] == ' ')) ++to;
      // Erased only when name characters and blanks run right up to the ')': "(*handler)" becomes
      // "(*)", while "(*table[4])" is left alone.
      if (to < p.size() && p[to] == ')' && to > from) p.erase(from, to - from);
    }
    // A parameter's name: a last word after a type that has words of its own.
    std::size_t start = p.size();
    while (start > 0 && name_character(p[start - 1])) --start;
    std::string last = p.substr(start);
    std::string before = p.substr(0, start);
    bool typed_before = before.find_first_not_of(" ") != std::string::npos &&
                        before.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") !=
                            std::string::npos;
    // "int count" is cut to "int"; a lone "widget" has nothing before it and "ns::widget" has a
    // scope there, so both stay whole.
    if (!last.empty() && typed_before && !type_words.count(last) &&
        !(before.size() >= 2 && before.compare(before.size() - 2, 2, "::") == 0))
      p = before;
    // Has to come before the blanks go, for "unsignedlong" would no longer be read as two
    // specifiers.
    p = canonical_integers(p);
    // Scopes, then blanks.
    std::string unscoped;
    // Each "::" takes back the identifier just copied, so "std::vector<ns::item>" becomes
    // "vector<item>". Blanks must still be there to stop it: in "const std::string" they keep
    // "const" from going with "std".
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (p[i] == ':' && i + 1 < p.size() && p[i + 1] == ':') {
        while (!unscoped.empty() && name_character(unscoped.back())) unscoped.pop_back();
        ++i;
        continue;
      }
      unscoped += p[i];
    }
    std::string plain;
    for (char c : unscoped)
      if (c != ' ') plain += c;
    // "(void)" and "()" declare the same empty list.
    if (plain == "void" && items.size() == 1) plain.clear();
    out += (n ? "," : "") + plain;
  }
  out += ")";
  for (char c : parameters.substr(close + 1))
    if (c != ' ') out += c;
  return out;
}

// Commas outside brackets, plus one: "(std::map<int, int>, char)" gives 2. The result is -1 where
// there is no list at all and 0 where it is empty.
int parameter_count(const std::string& parameters) {
  if (parameters.empty() || parameters[0] != '(') return -1;
  std::size_t close = closing_bracket(parameters, 0);
  std::string_view inner = std::string_view(parameters).substr(1, close == std::string::npos ? close : close - 1);
  int count = 0;
  outside_brackets(inner, "<([", [&](std::size_t begin, std::size_t end) {
    count += end == begin + 1 && inner[begin] == ',';
    return true;
  });
  bool any = inner.find_first_not_of(", ") != std::string_view::npos;
  return any ? count + 1 : 0;
}

// Gives the declaration that would instantiate the symbol's template, or nothing if it comes from
// no template or its name cannot be written in source, as with lambdas, clones and anonymous
// namespaces.
std::vector<std::string> explicit_instantiations(const std::string& symbol) {
  std::string d = demangled(symbol, DMGL_ANSI | DMGL_PARAMS);
  if (d.empty() || d.find("(anonymous namespace)") != std::string::npos || d.find('{') != std::string::npos ||
      d.find("[clone") != std::string::npos)
    return {};
  for (std::size_t tag = d.find("[abi:"); tag != std::string::npos; tag = d.find("[abi:", tag))
    d.erase(tag, d.find(']', tag) + 1 - tag);
  // The parameter list's parenthesis, the last scope before it, and whether a return type (a
  // function template's) comes first, all outside template arguments, which are wherever a span
  // is skipped.
  bool templated = false;
  std::size_t scope = std::string::npos, blank = std::string::npos, open = std::string::npos, next = 0;
  outside_brackets(d, "<", [&](std::size_t begin, std::size_t end) {
    // A gap between the last span's end and this one's start means a <...> was skipped there.
    templated = templated || begin != next;
    next = end;
    if (end > begin + 1) {
      // A conversion's name runs on to its parameters.
      if (d.compare(begin, 9, "operator ") == 0) open = d.find('(', begin);
    } else if (d[begin] == '(') {
      open = begin;
    } else if (d[begin] == ' ') {
      blank = begin;
      // Scopes seen so far belonged to the return type, not to the function.
      scope = std::string::npos;
    } else if (d.compare(begin, 2, "::") == 0) {
      scope = begin;
    }
    return open == std::string::npos;
  });
  if (open == std::string::npos || !templated) return {};
  // "void ns::f<int>(int)" has a return type, so the function itself is named: "template void
  // ns::f<int>(int);".
  if (blank != std::string::npos) return {"template " + d + ";"};
  std::string owner = scope == std::string::npos ? "" : d.substr(0, scope);
  // "ns::box<int>::get()" has no return type, so its class is instantiated: "template class
  // ns::box<int>;". An owner without arguments is no template's class and gives nothing.
  if (owner.find('<') == std::string::npos) return {};
  return {"template class " + owner + ";"};
}

}  // namespace names
