#include "reduce/part_cut.h"


#include <array>
#include <cstdio>
#include <numeric>
#include <optional>
#include <set>

#include "audit/tool.h"
#include "base/atomic_file.h"
#include "readers/file_text.h"
#include "reduce/declaration_cut.h"
#include "reduce/macros.h"
#include "runs/processes.h"
#include "runs/unit_sources.h"

namespace reduction {

namespace fs = std::filesystem;

namespace {

// What is left of the unit, each part tried away: its declarations, directives, #if groups and
// scopes, the outermost first and halves of them before one at a time, then the functions'
// bodies, then the #if and #endif lines of groups with no #else, then the statements a macro
// writes and those of the bodies left, then each macro written out where it is used, after which
// the parts are tried again. C-Vise would take
// out the same a line at a time, one check after another; here the checks run side by side on
// all the jobs, in the work folder's `folder`, where what is left stays. Stops starting checks
// after `seconds`; returns the lines of code left, 0 where nothing went. Of files apart, cuts
// `name`'s, the others beside it as they are.
class part_cutter {
 public:
  part_cutter(const context& x, example_work& c, double seconds, const std::string& folder, const std::string& name)
      : c_(c), shown_(x.shown), seconds_(seconds), name_(name), file_(c.work / "cut" / name), trials_(c.work / folder),
        what_(c.ex.name + (c.wanted.tree.empty() ? "" : " (" + name + ")")), jobs_(std::max(1, x.asked.jobs)),
        start_(audit::clock_type::now()) {}

  std::size_t run() {
    std::string text = file_text(file_.string());
    now_ = text;
    std::size_t before = unit_sources::lines_of_code(text);
    while (in_time()) {
      unit_.emplace(text);
      went_ = {};
      now_ = text_without({}, gone);
      leave_out_parts();
      bool macros_went = drop_spans(declaration_cut::macro_statements(now_));
      bool statements_went = in_time() && drop_spans(declaration_cut::unit(now_).body_statements());
      bool macros_written = in_time() && write_out_macros();
      if (!macros_went && !statements_went && !macros_written) {
        // What the instantiations emit needs no callers now: only then may they go.
        indices added;
        for (std::size_t p : unit_->parts_of(0))
          if (c_.instantiations.count(unit_->text_of(p))) added.push_back(p);
        if (now_ == text_without({}, gone)) leave_out(added, gone);
        break;
      }
      text = now_;
    }
    std::error_code failed;
    fs::remove_all(trials_, failed);
    fs::create_directories(trials_, failed);
    if (!atomic_file::write(trials_ / name_, now_)) return 0;  // to read beside the next cut
    std::size_t after = unit_sources::lines_of_code(now_);
    if (after >= before || !atomic_file::write(file_, now_)) return 0;
    return after;
  }

 private:
  using indices = std::vector<std::size_t>;
  // What went: whole parts, functions' bodies, #if groups' own lines.
  enum way { gone, bodiless, unwrapped };

  bool in_time() const { return audit::seconds_since(start_) < seconds_; }

  std::string text_without(const indices& parts, way w) const {
    std::array<std::set<std::size_t>, 3> more = went_;
    more[w].insert(parts.begin(), parts.end());
    return unit_->without(more[gone], more[bodiless], more[unwrapped]);
  }

  // Whether the fault still shows in each text, checked side by side, each in a trial folder
  // with the other files apart beside the one cut.
  std::vector<bool> shows(const std::vector<std::string>& texts) {
    std::vector<processes::command> commands;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      fs::path dir = trials_ / std::to_string(k);
      if (made_.insert(k).second && !with_the_others(c_, dir, name_)) {
        made_.erase(k);
        return std::vector<bool>(texts.size(), false);
      }
      if (!atomic_file::write(dir / name_, texts[k])) return std::vector<bool>(texts.size(), false);
      processes::command command{{audit::own_program(), "--reduce-check", (c_.work / "check.json").string()},
                                 dir.string(), (dir / "check.log").string(), "", {}};
      command.time_limit = 120;  // as C-Vise's own checks
      commands.push_back(command);
    }
    std::vector<processes::finished> done = processes::run_all(commands, jobs_);
    checks_ += texts.size();
    std::vector<bool> held;
    for (const processes::finished& f : done) held.push_back(f.ran);
    return held;
  }

  // Its lines of code now against the example's at first, the checks so far and the time left.
  void say(const std::string& doing) {
    char left[32];
    std::snprintf(left, sizeof left, "%.0f", std::max(0.0, seconds_ - audit::seconds_since(start_)));
    shown_.say(doing + what_ + ": " + std::to_string(unit_sources::lines_of_code(now_)) + " lines of code of " +
               std::to_string(c_.ex.lines_before) + " at first, " + std::to_string(checks_) + " checks, " + left +
               " s left");
  }

  // Of `parts`, those the fault does not need go: halves of them, then quarters, down to one.
  // `without` gives the text without some more of them, `take` keeps those gone.
  void drop(indices parts, const std::function<std::string(const indices&)>& without,
            const std::function<void(const indices&)>& take) {
    for (std::size_t size = std::max<std::size_t>(1, parts.size() / 2); !parts.empty() && in_time(); size = size / 2) {
      std::vector<indices> chunks;
      for (std::size_t i = 0; i < parts.size(); i += size)
        chunks.emplace_back(parts.begin() + static_cast<std::ptrdiff_t>(i),
                            parts.begin() + static_cast<std::ptrdiff_t>(std::min(parts.size(), i + size)));
      std::set<std::size_t> taken_here;
      for (std::size_t at = 0; at < chunks.size() && in_time(); at += static_cast<std::size_t>(jobs_))
        drop_batch(chunks, at, without, take, taken_here);
      std::erase_if(parts, [&](std::size_t p) { return taken_here.count(p) > 0; });
      if (size == 1) break;
    }
  }

  // One batch of chunks, from `at`, checked side by side.
  void drop_batch(const std::vector<indices>& chunks, std::size_t at,
                  const std::function<std::string(const indices&)>& without,
                  const std::function<void(const indices&)>& take, std::set<std::size_t>& taken_here) {
    std::vector<indices> batch;
    std::vector<std::string> texts;
    for (std::size_t k = at; k < std::min(chunks.size(), at + static_cast<std::size_t>(jobs_)); ++k) {
      std::string text = without(chunks[k]);
      if (text == now_) continue;
      batch.push_back(chunks[k]);
      texts.push_back(std::move(text));
    }
    std::vector<bool> held = shows(texts);
    indices taken, first;
    for (std::size_t k = 0; k < batch.size(); ++k)
      if (held[k]) {
        if (first.empty()) first = batch[k];
        taken.insert(taken.end(), batch[k].begin(), batch[k].end());
      }
    if (first.empty()) return;
    // Parts that go one by one may not go together: then only the first does.
    if (taken.size() > first.size() && !shows({without(taken)}).front()) taken = first;
    take(taken);
    taken_here.insert(taken.begin(), taken.end());
    now_ = without({});
    say("leaving out parts of ");
  }

  void leave_out(indices parts, way w) {
    std::erase_if(parts, [&](std::size_t p) { return went_[gone].count(p) || went_[w].count(p); });
    drop(parts, [&](const indices& more) { return text_without(more, w); },
         [&](const indices& taken) { went_[w].insert(taken.begin(), taken.end()); });
  }

  std::size_t went_in_all() const { return went_[gone].size() + went_[bodiless].size() + went_[unwrapped].size(); }

  // The parts, outermost first, then the bodies and the #if groups' lines; again while any went,
  // since what a part's going leaves unnamed may go in the next round.
  void leave_out_parts() {
    for (std::size_t count = 0, round = 0; (round == 0 || count != went_in_all()) && in_time(); ++round) {
      count = went_in_all();
      indices level = unit_->parts_of(0), with_bodies, groups;
      std::erase_if(level, [&](std::size_t p) { return c_.instantiations.count(unit_->text_of(p)) > 0; });
      while (!level.empty() && in_time()) {
        leave_out(level, gone);
        indices inner;
        for (std::size_t p : level) {
          if (went_[gone].count(p)) continue;
          if (unit_->has_body(p)) with_bodies.push_back(p);
          if (unit_->can_unwrap(p)) groups.push_back(p);
          inner.insert(inner.end(), unit_->parts_of(p).begin(), unit_->parts_of(p).end());
        }
        level = std::move(inner);
      }
      leave_out(with_bodies, bodiless);
      leave_out(groups, unwrapped);
    }
  }

  // Spans of the text that go alone: the statements a macro writes (a macro is one part, kept
  // whole while anything it writes is needed) and those of the bodies that stay. What they alone
  // named goes in the next turn.
  bool drop_spans(const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    const std::string written = now_;
    std::set<std::size_t> spans_went;
    auto without_spans = [&](const indices& more) {
      std::set<std::size_t> all = spans_went;
      all.insert(more.begin(), more.end());
      std::string out;
      std::size_t at = 0;
      for (std::size_t k : all) {
        if (spans[k].first < at) continue;  // within one that went
        out.append(written, at, spans[k].first - at);
        at = spans[k].second;
      }
      return out.append(written, at, std::string::npos);
    };
    indices every(spans.size());
    std::iota(every.begin(), every.end(), std::size_t{0});
    drop(every, without_spans, [&](const indices& taken) { spans_went.insert(taken.begin(), taken.end()); });
    return !spans_went.empty();
  }

  // Macros written out where they are used, in other macros' definitions or everywhere: a
  // chain of them comes down to the one the fault needs. Of those that hold alone, all go
  // where they hold together, else the first.
  bool write_out_macros() {
    bool any = false;
    while (in_time()) {
      std::vector<std::pair<std::string, bool>> ways;
      std::vector<std::string> texts;
      for (const std::string& name : macros::defined_once(now_))
        for (bool in_code : {true, false})
          if (std::string text = macros::written_out(now_, name, in_code);
              !text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) {
            ways.emplace_back(name, in_code);
            texts.push_back(std::move(text));
          }
      std::vector<bool> held = shows(texts);
      std::string first, together = now_;
      std::set<std::string> written;
      for (std::size_t k = 0; k < texts.size(); ++k) {
        if (!held[k] || !written.insert(ways[k].first).second) continue;
        if (first.empty()) first = texts[k];
        if (std::string text = macros::written_out(together, ways[k].first, ways[k].second); !text.empty())
          together = std::move(text);
      }
      if (first.empty()) break;
      now_ = written.size() > 1 && shows({together}).front() ? together : first;
      any = true;
      say("writing out the macros of ");
    }
    return any;
  }

  example_work& c_;
  audit::progress& shown_;
  double seconds_;
  std::string name_;
  fs::path file_, trials_;
  std::string what_;
  int jobs_;
  audit::clock_type::time_point start_;
  std::string now_;                            // the text as cut so far
  std::optional<declaration_cut::unit> unit_;  // of the text this turn started from
  std::array<std::set<std::size_t>, 3> went_;
  std::size_t checks_ = 0;
  std::set<std::size_t> made_;  // trial folders made
};

// The files apart that the cuts left without code, gone with the #include lines that name them,
// where the fault still shows so; true where they went.
bool drop_empty_files(example_work& c) {
  fs::path cut = c.work / "cut", trial = c.work / "files";
  std::vector<std::string> empty, kept;
  for (const std::string& name : files_in(c.wanted, cut))
    (name != c.name && lines_in(cut / name) == 0 ? empty : kept).push_back(name);
  if (empty.empty()) return false;
  std::error_code failed;
  fs::remove_all(trial, failed);
  fs::create_directories(trial, failed);
  for (const std::string& name : kept) {
    std::string text = file_text((cut / name).string());
    for (const std::string& gone : empty) text = unit_sources::without_includes_of(text, c.wanted.tree.at(gone));
    if (!atomic_file::write(trial / name, text)) return false;
  }
  if (!check(c.wanted, trial).shows) return false;
  for (const std::string& name : empty) fs::remove(cut / name, failed);
  for (const std::string& name : kept) fs::copy_file(trial / name, cut / name, fs::copy_options::overwrite_existing, failed);
  return true;
}

}  // namespace

std::size_t cut_parts(const context& x, example_work& c, double seconds, const std::string& folder,
                      const std::string& name) {
  return part_cutter(x, c, seconds, folder, name).run();
}

// Files apart, each cut part by part, the largest first, in turns while any went (what one file
// needed of another may then go) and there is time; after each turn the files left empty go.
// Returns the lines of code left, 0 where nothing went.
std::size_t cut_apart(const context& x, example_work& c, const std::function<double()>& time_left,
                      const std::string& folder) {
  fs::path cut = c.work / "cut";
  std::size_t before = lines_in(c.wanted, cut);
  for (bool went = true; went && time_left() > 0;) {
    went = false;
    std::vector<std::pair<std::size_t, std::string>> sizes;
    for (const std::string& name : files_in(c.wanted, cut))
      if (std::size_t lines = lines_in(cut / name)) sizes.emplace_back(lines, name);
    std::sort(sizes.rbegin(), sizes.rend());
    for (const auto& [lines, name] : sizes) {
      if (time_left() <= 0) break;
      std::string was = file_text((cut / name).string());
      cut_parts(x, c, time_left(), folder, name);
      went = went || file_text((cut / name).string()) != was;
    }
    went = drop_empty_files(c) || went;
  }
  std::size_t after = lines_in(c.wanted, cut);
  return after < before ? after : 0;
}

}  // namespace reduction
