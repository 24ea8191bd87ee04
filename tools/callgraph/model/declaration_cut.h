// A C++ source cut to the declarations some kept one names: a first cut of a large unit before
// C-Vise, which would take hours to find by trial what the names already tell. Declarations are
// found by their brackets and keywords, not by compiling, so a cut can fail to compile; the
// compiler's errors name what it missed, and `keep_also` puts that back.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace declaration_cut {

class unit {
 public:
  explicit unit(const std::string& text);
  ~unit();

  // The text without every declaration that no kept one names, starting from those that hold one
  // of `lines` (1-based) or declare one of `names` or `mended`, and without comments. Without
  // `bodies`, only the functions of `lines` and `names` keep their bodies, and what the others'
  // bodies alone name goes too. Preprocessor lines other than #define stay where what they hold
  // does.
  std::string cut(const std::vector<int>& lines, const std::set<std::string>& names,
                  const std::set<std::string>& mended, bool bodies);

  // Of `wanted`, the names that some declaration the last cut left out declares.
  std::set<std::string> declared_and_left_out(const std::set<std::string>& wanted) const;

  struct item;  // one declaration, directive or scope

 private:
  std::string text_;
  std::vector<item> items_;
};

// The names GCC's errors (and their notes) quote: "'Foo' was not declared in this scope" -> Foo;
// into `bodies` those whose errors need a function's body (a deduced type, a constant).
std::set<std::string> names_in_errors(const std::string& diagnostics, std::set<std::string>& bodies);

}  // namespace declaration_cut
