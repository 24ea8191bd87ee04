#include "model/names.h"

#include <libiberty/demangle.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace names {

namespace {

std::string demangled(const std::string& symbol, int options) {
  std::unique_ptr<char, void (*)(void*)> text(cplus_demangle(symbol.c_str(), options), std::free);
  return text ? text.get() : "";
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

bool name_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Where the word "operator" that starts an operator's name begins at `at`, how long the whole
// operator name is: "operator<<" 10, "operator()" 10, "operator bool" 13; 0 where it is not one.
std::size_t operator_length(const std::string& name, std::size_t at) {
  static const std::string word = "operator";
  if (name.compare(at, word.size(), word) != 0) return 0;
  if (at > 0 && name_character(name[at - 1])) return 0;
  std::size_t end = at + word.size();
  if (end < name.size() && name_character(name[end])) return 0;
  if (end < name.size() && name[end] == ' ' && end + 1 < name.size() &&
      (name_character(name[end + 1]) || name[end + 1] == '"')) {
    // A conversion ("operator bool"), new/delete, or a literal ("operator\"\" _km"): to the end
    // of that word or type, stopping at a scope or a template list of the function itself.
    std::size_t i = end + 1;
    int depth = 0;
    for (; i < name.size(); ++i) {
      char c = name[i];
      if (c == '<' || c == '(' || c == '[') ++depth;
      else if ((c == '>' || c == ')' || c == ']') && depth > 0) --depth;
      else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') break;
    }
    return i - at;
  }
  static const char* const symbols[] = {"<=>", "<<=", ">>=", "->*", "()", "[]", "<<", ">>", "<=",
                                        ">=", "==", "!=", "&&", "||", "++", "--", "+=", "-=",
                                        "*=", "/=", "%=", "&=", "|=", "^=", "->", "<", ">", "+",
                                        "-", "*", "/", "%", "&", "|", "^", "~", "!", "=", ","};
  std::size_t spaces = end;
  while (spaces < name.size() && name[spaces] == ' ') ++spaces;
  for (const char* s : symbols)
    if (name.compare(spaces, std::char_traits<char>::length(s), s) == 0)
      return spaces + std::char_traits<char>::length(s) - at;
  return 0;
}

}  // namespace

std::string without_template_arguments(const std::string& name) {
  std::string out;
  int depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (depth == 0) {
      if (std::size_t length = operator_length(name, i); length > 0) {
        out += name.substr(i, length);
        i += length - 1;
        continue;
      }
    }
    char c = name[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  replace_all(out, " ::", "::");
  return out;
}

std::string last_component(const std::string& name) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (depth == 0) {
      if (std::size_t length = operator_length(name, i); length > 0) {
        i += length - 1;
        continue;
      }
    }
    char c = name[i];
    if (c == '{' || c == '<' || c == '(' || c == '[') ++depth;
    else if ((c == '}' || c == '>' || c == ')' || c == ']') && depth > 0) --depth;
    else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') start = i + 2, ++i;
  }
  return name.substr(start);
}

std::string generator_name(const std::string& symbol, const std::string& signature,
                           const std::string& file) {
  std::string name = demangled(symbol, DMGL_ANSI);
  if (name.empty()) {
    if (symbol.rfind("_Z", 0) != 0) return symbol;  // a C function's symbol is its name
    // GCC's signature: drop "[with ...]", the parameters and the return type.
    name = signature;
    if (std::size_t with = name.find(" [with "); with != std::string::npos) name.erase(with);
    int depth = 0;
    std::size_t open = std::string::npos, start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char c = name[i];
      if (c == '(' && depth == 0) open = i;
      if (c == '(' || c == '<') ++depth;
      else if ((c == ')' || c == '>') && depth > 0) --depth;
      else if (c == ' ' && depth == 0 && open == std::string::npos) start = i + 1;
    }
    name = name.substr(start, open == std::string::npos ? std::string::npos : open - start);
  }
  // An ABI tag ("f[abi:cxx11]", on what returns a std::string) is no part of the name.
  for (std::size_t tag = name.find("[abi:"); tag != std::string::npos; tag = name.find("[abi:", tag)) {
    std::size_t end = name.find(']', tag);
    name.erase(tag, end == std::string::npos ? std::string::npos : end + 1 - tag);
  }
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
  std::string text = signature.substr(0, signature.find(" [with "));
  std::size_t close = text.rfind(')');
  if (close == std::string::npos) return "";
  int depth = 0;
  for (std::size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    else if (text[i] == '(' && --depth == 0) return text.substr(i);
  }
  return "";
}

int parameter_count(const std::string& parameters) {
  if (parameters.empty() || parameters[0] != '(') return -1;
  int depth = 0, count = 0;
  bool any = false;
  for (char c : parameters) {
    if (c == '(' || c == '<' || c == '[') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == '>' || c == ']') {
      if (--depth == 0) break;
    } else if (depth == 1 && c == ',') {
      ++count;
      continue;
    }
    if (depth >= 1 && c != ' ') any = true;
  }
  return any ? count + 1 : 0;
}

}  // namespace names
