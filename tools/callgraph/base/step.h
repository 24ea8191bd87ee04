// What a step that can fail hands back: nothing where it did its job (a value, for a result),
// else why not, in words fit for "callgraph_report: WHY". [[nodiscard]], so that the compiler
// finds a failure dropped.
#pragma once

#include <string>
#include <utility>

namespace step {

class [[nodiscard]] status {
 public:
  status() = default;
  // A failure; `why` is never empty.
  static status failed(std::string why) {
    status s;
    s.why_ = why.empty() ? std::string("failed") : std::move(why);
    return s;
  }
  bool ok() const { return why_.empty(); }
  explicit operator bool() const { return ok(); }
  const std::string& why() const { return why_; }

 private:
  std::string why_;
};

inline status done() { return {}; }

// A value, or why there is none: what a reader hands back.
template <typename T>
class [[nodiscard]] result {
 public:
  result(T value) : value_(std::move(value)) {}
  // A failure; a status that is not one would be a value lost.
  result(status failed) : status_(failed ? status::failed("no value") : std::move(failed)) {}
  bool ok() const { return status_.ok(); }
  explicit operator bool() const { return ok(); }
  const status& state() const { return status_; }
  const std::string& why() const { return status_.why(); }
  // The value; an empty one where it failed.
  T& value() { return value_; }
  const T& value() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }

 private:
  T value_{};
  status status_;
};

}  // namespace step
