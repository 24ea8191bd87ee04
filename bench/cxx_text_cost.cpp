// What reading a project's C++ text costs two ways: the audit's own tokenizer over every source
// its compile database compiles (the reading the scanners share), and libclang parsing each unit
// as the database compiles it, for its tokens and the preprocessor's skipped ranges (what a
// scanner would read from the compiler instead). Prints one line per way: units, seconds, tokens.
// Usage: cxx_text_cost COMPILE_COMMANDS_JSON
#include <clang-c/Index.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/source_tokens.h"

namespace {

struct entry {
  std::string directory, file;
  std::vector<std::string> arguments;
};

std::vector<entry> entries_of(const std::string& path) {
  std::ifstream in(path);
  nlohmann::json database = nlohmann::json::parse(in);
  std::vector<entry> entries;
  for (const nlohmann::json& e : database) {
    entry x{e.at("directory"), e.at("file"), {}};
    if (e.contains("arguments")) {
      for (const nlohmann::json& a : e["arguments"]) x.arguments.push_back(a);
    } else {
      std::istringstream words(e.at("command").get<std::string>());
      for (std::string w; words >> w;) x.arguments.push_back(w);
    }
    if (x.file.front() != '/') x.file = x.directory + "/" + x.file;
    entries.push_back(std::move(x));
  }
  return entries;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cxx_text_cost COMPILE_COMMANDS_JSON\n");
    return 2;
  }
  std::vector<entry> entries = entries_of(argv[1]);

  auto start = std::chrono::steady_clock::now();
  std::size_t tokens = 0, bytes = 0;
  for (const entry& e : entries) {
    std::ifstream in(e.file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes += text.size();
    tokens += source_tokens::tokens_of(text).size();
  }
  std::printf("source_tokens  %4zu units  %8.3f s  %9zu tokens  (%zu bytes of source)\n", entries.size(),
              seconds_since(start), tokens, bytes);

  start = std::chrono::steady_clock::now();
  tokens = 0;
  std::size_t skipped = 0, parsed = 0;
  CXIndex index = clang_createIndex(0, 0);
  for (const entry& e : entries) {
    // The entry's options, without the compiler, its output and its source.
    std::vector<const char*> options;
    for (std::size_t i = 1; i < e.arguments.size(); ++i) {
      const std::string& a = e.arguments[i];
      if (a == "-o" || a == "-c") {
        i += a == "-o";
        continue;
      }
      if (a == e.file || e.directory + "/" + a == e.file) continue;
      options.push_back(a.c_str());
    }
    options.push_back("-w");
    std::string here = "-working-directory=" + e.directory;
    options.push_back(here.c_str());
    CXTranslationUnit unit = nullptr;
    if (clang_parseTranslationUnit2(index, e.file.c_str(), options.data(), static_cast<int>(options.size()), nullptr,
                                    0, CXTranslationUnit_DetailedPreprocessingRecord, &unit) != CXError_Success)
      continue;
    ++parsed;
    CXFile file = clang_getFile(unit, e.file.c_str());
    std::ifstream in(e.file, std::ios::binary | std::ios::ate);
    CXSourceRange whole = clang_getRange(clang_getLocationForOffset(unit, file, 0),
                                         clang_getLocationForOffset(unit, file, static_cast<unsigned>(in.tellg())));
    CXToken* read = nullptr;
    unsigned count = 0;
    clang_tokenize(unit, whole, &read, &count);
    tokens += count;
    clang_disposeTokens(unit, read, count);
    CXSourceRangeList* ranges = clang_getSkippedRanges(unit, file);
    skipped += ranges->count;
    clang_disposeSourceRangeList(ranges);
    clang_disposeTranslationUnit(unit);
  }
  clang_disposeIndex(index);
  std::printf("libclang       %4zu units  %8.3f s  %9zu tokens  (%zu parsed, %zu skipped ranges)\n", entries.size(),
              seconds_since(start), tokens, parsed, skipped);
  return 0;
}
