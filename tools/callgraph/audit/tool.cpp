#include "audit/tool.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "model/call_structure.h"
#include "model/verdict.h"
#include "runs/processes.h"

namespace audit {

namespace fs = std::filesystem;

long own_peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define CALLGRAPH_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CALLGRAPH_SANITIZED_HEAP 1
#endif

void give_back_memory() {
  // A sanitizer's allocator owns the heap there; glibc's own, never used, would be set up by
  // the first trim, and two threads trimming at once race in that set-up.
#if defined(__GLIBC__) && !defined(CALLGRAPH_SANITIZED_HEAP)
  malloc_trim(0);
#endif
}

int fail(const std::string& why) {
  std::fprintf(stderr, "callgraph_report: %s\n", why.c_str());
  return 2;
}

fs::path data_folder() {
  // Installed: bin/callgraph_report beside share/zib/callgraph. Built: the sources it came from.
  std::error_code failed;
  fs::path program = fs::read_symlink("/proc/self/exe", failed);
  if (!failed && program.parent_path().filename() == fs::path(CALLGRAPH_INSTALLED_PROGRAMS).filename()) {
    fs::path installed = program.parent_path().parent_path() / CALLGRAPH_INSTALLED_DATA;
    if (fs::is_regular_file(installed / "configurations.txt", failed)) return installed;
  }
  return CALLGRAPH_SOURCE_DATA;
}

std::string own_program() {
  std::error_code failed;
  std::string program = fs::read_symlink("/proc/self/exe", failed).string();
  // Rebuilt while it runs, the file it started from is gone and the system says so after its
  // path: the scripts it writes run the program that is there now.
  constexpr std::string_view deleted = " (deleted)";
  if (program.ends_with(deleted)) program.erase(program.size() - deleted.size());
  return program;
}

const char no_generator[] =
    "needs doxygen and graphviz's dot on the path: apt-get install doxygen graphviz";

std::string generator_path(const std::string& given) {
  if (given.find('/') == std::string::npos) return processes::found_on_path(given);
  std::error_code failed;
  fs::path p = fs::absolute(given, failed);
  return access(p.c_str(), X_OK) == 0 ? p.string() : "";
}

bool has_zibs_structure(const truth::program& p) {
  std::set<std::string> routines;
  for (const truth::function& f : p.functions) routines.insert(verdict::routine_of(f.name));
  return std::all_of(call_structure::routines.begin(), call_structure::routines.end(),
                     [&](std::string_view r) { return routines.count(std::string(r)) > 0; });
}

}  // namespace audit
