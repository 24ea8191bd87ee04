#include "runs/truth_compile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "readers/file_text.h"
#include "runs/processes.h"

namespace truth_compile {

namespace {

namespace fs = std::filesystem;

bool is_c(const compile_database::entry& e) {
  for (std::size_t i = 0; i + 1 < e.arguments.size(); ++i)
    if (e.arguments[i] == "-x") return e.arguments[i + 1] == "c";
  return fs::path(e.file).extension() == ".c";
}

bool is_gcc(const std::string& compiler) {
  std::string name = fs::path(compiler).filename().string();
  return name.find("clang") == std::string::npos &&
         (name.find("g++") != std::string::npos || name.find("gcc") != std::string::npos);
}

// The compiler's first error lines, or its last words where it names no error.
std::string first_errors(const std::string& output) {
  std::istringstream in(output);
  std::string errors, last;
  int kept = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) last = line;
    if (kept < 3 && line.find("error") != std::string::npos) {
      errors += (errors.empty() ? "" : "\n") + line;
      ++kept;
    }
  }
  return errors.empty() ? last : errors;
}

}  // namespace

std::vector<std::string> source_arguments(const compile_database::entry& e) {
  std::vector<std::string> out;
  // Options that take their value as the next argument where it is not joined on.
  static const char* const with_value[] = {"-I", "-isystem", "-iquote", "-idirafter", "-D",
                                           "-U", "-include", "-imacros", "-x"};
  for (std::size_t i = 1; i < e.arguments.size(); ++i) {
    const std::string& a = e.arguments[i];
    bool kept = false;
    for (const char* option : with_value) {
      if (a == option && i + 1 < e.arguments.size()) {
        out.push_back(a);
        out.push_back(e.arguments[++i]);
        kept = true;
        break;
      }
      if (a.rfind(option, 0) == 0 && a.size() > std::char_traits<char>::length(option)) {
        out.push_back(a);
        kept = true;
        break;
      }
    }
    if (!kept && (a.rfind("-std=", 0) == 0 || a.rfind("--std=", 0) == 0 || a == "-pthread"))
      out.push_back(a);
  }
  return out;
}

bool is_c_unit(const compile_database::entry& e) { return is_c(e); }

std::vector<std::string> arguments_for(const compile_database::entry& e,
                                       const std::string& output_directory) {
  std::vector<std::string> out;
  const std::string& own = e.arguments.front();
  out.push_back(is_gcc(own) ? own : is_c(e) ? "gcc" : "g++");
  for (std::string& a : source_arguments(e)) out.push_back(std::move(a));
  for (const char* flag : {"-O0", "-fcallgraph-info", "-fdump-ipa-cgraph", "-w",
                           "-fdiagnostics-color=never", "-c"})
    out.push_back(flag);
  out.push_back(e.file);
  out.push_back("-o");
  out.push_back((fs::path(output_directory) / "unit.o").string());
  out.push_back("-dumpdir");
  out.push_back(output_directory + "/");
  return out;
}

std::vector<unit> compile(const std::vector<compile_database::entry>& entries,
                          const std::string& truth_directory, int jobs,
                          const std::function<void(std::size_t)>& progress) {
  std::vector<unit> units;
  std::vector<processes::command> commands;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    fs::path directory = fs::path(truth_directory) / std::to_string(i + 1);
    std::error_code failed;
    fs::remove_all(directory, failed);
    fs::create_directories(directory, failed);
    units.push_back({entries[i].file, entries[i].directory, false, "", "", "", 0});
    commands.push_back({arguments_for(entries[i], directory.string()), entries[i].directory,
                        (directory / "compiler.log").string(), "", {}});
  }
  std::vector<processes::finished> finished = processes::run_all(commands, jobs, progress);
  for (std::size_t i = 0; i < units.size(); ++i) {
    fs::path directory = fs::path(truth_directory) / std::to_string(i + 1);
    units[i].peak_memory_kib = finished[i].peak_memory_kib;
    std::error_code listing;
    for (const auto& file : fs::directory_iterator(directory, listing)) {
      std::string name = file.path().filename().string();
      if (file.path().extension() == ".ci") units[i].callgraph = file.path().string();
      else if (name.size() > 12 && name.ends_with(".000i.cgraph")) units[i].dump = file.path().string();
    }
    units[i].compiled = finished[i].ran && !units[i].callgraph.empty();
    if (!units[i].compiled) {
      std::string log = file_text((directory / "compiler.log").string());
      units[i].errors = first_errors(log);
      if (units[i].errors.empty()) units[i].errors = "the compiler " + finished[i].why;
    }
  }
  return units;
}

}  // namespace truth_compile
