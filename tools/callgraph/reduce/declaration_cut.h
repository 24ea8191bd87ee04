// A C++ source cut to the declarations some kept one names: a first cut of a large unit before
// C-Vise, which would take hours to find by trial what the names already tell. Declarations are
// found by their brackets and keywords, not by compiling, so a cut can fail to compile; the
// compiler's errors name what it missed, and `keep_also` puts that back.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace declaration_cut {

class unit {
 public:
  explicit unit(const std::string& text);
  ~unit();

  // The text without every declaration that no kept one names, starting from those that hold one
  // of `lines` (1-based) or declare one of `names` or `mended`, and without comments. Without
  // `bodies`, only the functions of `lines` and `names` keep their bodies, and what the others'
  // bodies alone name goes too. The classes of `whole_classes` keep all their members.
  // Preprocessor lines other than #define stay where what they hold does.
  std::string cut(const std::vector<int>& lines, const std::set<std::string>& names,
                  const std::set<std::string>& mended, bool bodies,
                  const std::set<std::string>& whole_classes = {});

  // Of `wanted`, the names that some declaration the last cut left out declares.
  std::set<std::string> declared_and_left_out(const std::set<std::string>& wanted) const;

  // The parts `without` can leave out, each with those it holds (part 0 is the file): its
  // declarations, directives, #if groups, scopes and classes, in the text's order.
  const std::vector<std::size_t>& parts_of(std::size_t part) const;
  std::string text_of(std::size_t part) const;  // as written, without the blanks around it
  bool has_body(std::size_t part) const;    // a function's, with its initializers
  bool can_unwrap(std::size_t part) const;  // an #if group with no #else: its lines can go alone

  // The text without the parts in `gone` and all they hold, with the bodies of those in
  // `bodiless` cut to `;`, the #if and #endif lines of those `unwrapped` gone, and without
  // comments.
  std::string without(const std::set<std::size_t>& gone, const std::set<std::size_t>& bodiless,
                      const std::set<std::size_t>& unwrapped = {}) const;

  // The statements of its functions' bodies, and of the blocks a statement opens in them, as
  // spans of its text in the text's order (a block's statement before those it holds), each with
  // the blanks after it to its line's end. A body with initializers is left whole.
  std::vector<std::pair<std::size_t, std::size_t>> body_statements() const;

  struct item;  // one declaration, directive or scope

 private:
  std::string text_;
  std::vector<item> items_;
};

// Whether a line of `text` is a #define.
bool defines_a_macro(const std::string& text);

// The statements of each #define continued over several lines, as spans of `text`: its lines
// after the first, up to one that ends a declaration or a statement (in ; { } or a label's :),
// and the last up to its last line, without that line's newline. A cut takes them out of what a
// macro writes, which stays one part otherwise.
std::vector<std::pair<std::size_t, std::size_t>> macro_statements(const std::string& text);

// The lines `first` to `last` (1-based) of `text`, a function's body as the generator gives it,
// and, where none of them names `word`, the first line after them that does: a generator that
// draws a call its caller does not make may have read the code after the body as part of it (a
// macro's use, say).
std::vector<int> lines_read_as_body(const std::string& text, int first, int last, const std::string& word);

// The names GCC's errors (and their notes) quote: "'Foo' was not declared in this scope" -> Foo;
// into `bodies` those whose errors need a function's body (a deduced type, a constant), into
// `classes` those whose errors need all of a class's members (an initializer by position).
std::set<std::string> names_in_errors(const std::string& diagnostics, std::set<std::string>& bodies,
                                      std::set<std::string>& classes);

}  // namespace declaration_cut
