// Every unit's call graph as read, held small until the units are put together: each symbol,
// signature and path once however many units name it, each node and call a few integers, and of
// a unit only what the truth is built from. A header's inline functions come up in every unit
// that includes it, so a project's units hold mostly the same names many times over.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/truth.h"

namespace truth {

class unit_store {
 public:
  using text = std::uint32_t;  // a string the store keeps once
  static constexpr text none = UINT32_MAX;

  // A node's title: "FILE:symbol" where the unit keeps the symbol local, the symbol alone else
  // (prefix none).
  struct title {
    text prefix = none, symbol = none;
    std::uint64_t key() const { return (static_cast<std::uint64_t>(prefix) << 32) | symbol; }
  };
  struct node {
    title name;
    text signature = none, file = none;  // file none: a built-in
    int line = 0, column = 0;
    bool defined = false;
  };
  struct edge {
    title source, target;
    text file = none;
    int line = 0, column = 0;
  };
  struct reference {
    text from, to;  // symbols
  };
  struct virtual_call {
    text caller;  // symbol
    std::size_t nth = 0;
    text member;
  };
  // What the truth is built from: the functions the unit defines under the root, those it
  // declares there, those they call, and the calls they make.
  struct unit {
    text directory = none;
    std::vector<node> nodes;
    std::vector<edge> edges;
    std::vector<reference> references;
    std::vector<text> artificial;  // symbols, sorted by their text's number
    std::vector<virtual_call> virtual_calls;
  };

  explicit unit_store(std::string source_root);
  ~unit_store();

  // Unit `index` as read, from any thread; build() takes the units in their indices' order, so
  // a function many units define is the first one's whatever order they end in.
  void add(std::size_t index, const unit_files& files);

  // What was added; for after the last add().
  const std::string& source_root() const;
  const std::vector<unit>& units() const;
  std::vector<unit>& units();
  const std::string& text_of(text t) const;
  std::string title_of(title t) const;
  text find(std::string_view s) const;  // none where no unit named it
  // Every unit's lines that hold code, merged: by absolute path.
  const preprocessed_lines::kept_lines& kept() const;
  std::size_t texts() const;  // how many strings it keeps

 private:
  struct state;
  std::unique_ptr<state> state_;
};

// The store's units are let go of as they are put together.
program build(unit_store&& units);

}  // namespace truth
