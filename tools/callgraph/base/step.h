// What a step that can fail hands back: nothing where it did its job, else why not, in words fit
// for "callgraph_report: WHY". [[nodiscard]], so that the compiler finds a failure dropped.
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

}  // namespace step
