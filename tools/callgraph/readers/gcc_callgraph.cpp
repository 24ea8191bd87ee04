/*
 * Reads a unit's graph in two layers: the tokens class cuts the text into keys, strings, words and
 * braces, and read walks the blocks these form. The fields of a node or an edge are gathered into
 * a map first, so their order does not matter, and become a record at the closing brace.
 * Graph-level values other than the title, and blocks of other kinds, are read and dropped. Once
 * the graph's own brace closes, nothing after it is looked at.
 */
#include "readers/gcc_callgraph.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace gcc_callgraph {

namespace {

// VCG as GCC writes it: "key: value" pairs, values quoted strings or bare words, blocks in braces.
struct token {
  enum kind { key, string, word, open, close, end } kind;
  std::string text;
};

// Holds only a reference to the text, which must outlive it. Past the end, next gives an end token
// each time, so callers may keep asking.
class tokens {
 public:
  explicit tokens(const std::string& text) : text_(text) {}

  token next() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (at_ >= text_.size()) return {token::end, ""};
    char c = text_[at_];
    if (c == '{') return ++at_, token{token::open, "{"};
    if (c == '}') return ++at_, token{token::close, "}"};
    if (c == '"') return {token::string, quoted()};
    std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) &&
           text_[at_] != ':' && text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '"')
      ++at_;
    std::string word = text_.substr(start, at_ - start);
    // A word is a key only if a colon follows, with at most blanks between: title: "a.c" gives the
    // key title, then the string a.c.
    std::size_t after = at_;
    while (after < text_.size() && text_[after] == ' ') ++after;
    if (after < text_.size() && text_[after] == ':') {
      at_ = after + 1;
      return {token::key, word};
    }
    if (word.empty()) return ++at_, token{token::word, std::string(1, c)};
    return {token::word, word};
  }

 private:
  std::string quoted() {
    std::string value;
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
        char escaped = text_[++at_];
        value += escaped == 'n' ? '\n' : escaped;
      } else {
        value += text_[at_];
      }
    }
    // A string cut off by the end of the text still comes back as an ordinary token, so the flag
    // records it for read to test.
    if (at_ < text_.size()) ++at_;
    else unclosed_ = true;
    return value;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  bool unclosed_ = false;

 public:
  // Whether the text ended inside a string.
  bool unclosed() const { return unclosed_; }
};

// "FILE:LINE:COLUMN", or "FILE:LINE", or "<built-in>".
void split_position(const std::string& position, std::string& file, int& line, int& column) {
  file.clear();
  line = column = 0;
  std::size_t last = position.rfind(':');
  if (last == std::string::npos) return;
  std::size_t before = position.rfind(':', last - 1);
  std::string line_text = position.substr(before == std::string::npos ? 0 : before + 1,
                                          last - (before == std::string::npos ? 0 : before + 1));
  // For "box.cpp:12:5" the middle part is 12, so the line is 12 and the column 5. For
  // "C:/box.cpp:12" it is "/box.cpp", not a number, so the first colon stays in the file name and
  // the column stays 0.
  bool with_column = before != std::string::npos &&
                     line_text.find_first_not_of("0123456789") == std::string::npos &&
                     !line_text.empty();
  if (with_column) {
    file = position.substr(0, before);
    line = std::atoi(line_text.c_str());
    column = std::atoi(position.c_str() + last + 1);
  } else {
    file = position.substr(0, last);
    line = std::atoi(position.c_str() + last + 1);
  }
}

}  // namespace

std::string symbol_of(const std::string& title) {
  // The last colon counts: "box.cpp:helper" gives "helper", and a title without one is returned
  // whole.
  std::size_t colon = title.rfind(':');
  return colon == std::string::npos ? title : title.substr(colon + 1);
}

step::status read(const std::string& text, unit& into) {
  // Emptied first. After a failure it can hold the nodes and edges read up to there, so its
  // contents count only on success.
  into = unit{};
  tokens in(text);
  token t = in.next();
  if (t.kind != token::key || t.text != "graph" || in.next().kind != token::open) {
    return step::status::failed("not a call-graph file: it does not begin with \"graph: {\"");
  }
  for (;;) {
    t = in.next();
    if (t.kind == token::close) break;
    // GCC ends every file with the graph's brace: one that ends before it was cut short.
    if (t.kind == token::end || in.unclosed()) return step::status::failed("it ends before its graph does: cut short");
    if (t.kind != token::key) {
      return step::status::failed("unexpected \"" + t.text + "\"");
    }
    std::string block = t.text;
    t = in.next();
    if (t.kind != token::open) {
      if (block == "title") into.source_file = t.text;
      continue;
    }
    std::map<std::string, std::string> fields;
    for (;;) {
      token key = in.next();
      if (key.kind == token::close) break;
      if (key.kind == token::end || in.unclosed()) return step::status::failed("it ends before its graph does: cut short");
      if (key.kind != token::key) {
        return step::status::failed("unexpected \"" + key.text + "\" in a " + block);
      }
      fields[key.text] = in.next().text;
    }
    if (block == "node") {
      node n;
      n.title = fields["title"];
      const std::string& label = fields["label"];
      // A label of "int f()", a line break and "box.cpp:3:5" splits at its last break into
      // signature and position; without a break the whole label is the signature and the position
      // stays empty.
      std::size_t line_break = label.rfind('\n');
      n.signature = label.substr(0, line_break);
      if (line_break != std::string::npos) split_position(label.substr(line_break + 1), n.file, n.line, n.column);
      if (n.file == "<built-in>") n.file.clear();
      // Only the presence of a shape counts, not its value.
      n.defined = fields.count("shape") == 0;
      into.nodes.push_back(std::move(n));
    } else if (block == "edge") {
      edge e;
      e.source = fields["sourcename"];
      e.target = fields["targetname"];
      split_position(fields["label"], e.file, e.line, e.column);
      into.edges.push_back(std::move(e));
    }
  }
  if (into.source_file.empty()) {
    return step::status::failed("the graph has no title");
  }
  return step::done();
}

}  // namespace gcc_callgraph
