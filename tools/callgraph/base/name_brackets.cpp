/*
 * Walks C++ function names while keeping operator spellings apart from real brackets, so that the
 * signs in "operator<" or "operator()" are not counted as nesting. The walk asks at each position
 * whether an operator name starts there and takes it as one piece; measuring a conversion operator
 * in turn skips its type's bracketed arguments whole. Nothing is kept between calls.
 */
#include "base/name_brackets.h"

#include <algorithm>
#include <string>

#include "base/source_tokens.h"

namespace name_brackets {

// `open` must be at a bracket. The three kinds share one depth, so kinds are not matched against
// each other; npos where the bracket is never closed.
std::size_t closing_bracket(std::string_view name, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < name.size(); ++i) {
    char c = name[i];
    if (c == '(' || c == '<' || c == '[') ++depth;
    else if ((c == ')' || c == '>' || c == ']') && --depth == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t operator_length(std::string_view name, std::size_t at) {
  static constexpr std::string_view word = "operator";
  if (name.compare(at, word.size(), word) != 0) return 0;
  if (at > 0 && source_tokens::in_identifier(name[at - 1])) return 0;
  std::size_t end = at + word.size();
  if (end < name.size() && source_tokens::in_identifier(name[end])) return 0;
  if (end < name.size() && name[end] == ' ' && end + 1 < name.size() &&
      (source_tokens::in_identifier(name[end + 1]) || name[end + 1] == '"')) {
    // A conversion ("operator bool"), new/delete, or a literal ("operator\"\" _km"): to the end
    // of that word or type, stopping at a scope or the parameters of the function itself.
    std::size_t i = end + 1;
    // Brackets are jumped over whole, so a "::" inside template arguments does not end the type;
    // an unclosed one runs to the end of the name.
    while (i < name.size() && name[i] != '(' && name.compare(i, 2, "::") != 0)
      i = name[i] == '<' || name[i] == '[' ? std::min(closing_bracket(name, i), name.size()) : i + 1;
    return i - at;
  }
  // The first match wins, so longer signs stand before their own beginnings: "operator<<=" gives 8
  // + 3 = 11, not 9.
  static const char* const symbols[] = {"<=>", "<<=", ">>=", "->*", "()", "[]", "<<", ">>", "<=",
                                        ">=", "==", "!=", "&&", "||", "++", "--", "+=", "-=",
                                        "*=", "/=", "%=", "&=", "|=", "^=", "->", "<", ">", "+",
                                        "-", "*", "/", "%", "&", "|", "^", "~", "!", "=", ","};
  std::size_t spaces = end;
  while (spaces < name.size() && name[spaces] == ' ') ++spaces;
  for (const char* sign : symbols)
    if (name.compare(spaces, std::char_traits<char>::length(sign), sign) == 0)
      return spaces + std::char_traits<char>::length(sign) - at;
  return 0;
}

// With `opening` "<", "f<int>::g" hands `each` f, both colons and g. The result is 0 where `each`
// stops the walk, else the brackets left open.
int outside_brackets(std::string_view name, std::string_view opening,
                      const std::function<bool(std::size_t begin, std::size_t end)>& each) {
  // `closing_of` and `all` pair by position.
  static constexpr std::string_view anonymous = "(anonymous namespace)", closing_of = ">)]}", all = "<([{";
  int depth = 0;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = operator_length(name, i);
    if (length == 0 && name.compare(i, anonymous.size(), anonymous) == 0) length = anonymous.size();
    if (length > 0) {
      if (depth == 0 && !each(i, i + length)) return depth;
      i += length;
      continue;
    }
    char c = name[i];
    if (all.find(c) != std::string_view::npos && opening.find(c) != std::string_view::npos) {
      ++depth;
    } else if (std::size_t closing = closing_of.find(c); closing != std::string_view::npos &&
                                                          opening.find(all[closing]) != std::string_view::npos &&
                                                          depth > 0) {
      --depth;
    } else if (depth == 0 && !each(i, i + 1)) {
      return depth;
    }
    ++i;
  }
  return depth;
}

}  // namespace name_brackets
