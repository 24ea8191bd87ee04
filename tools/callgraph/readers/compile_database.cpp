/*
 * Loads a compile database into entries with absolute paths and a split argument list. read checks
 * the path and hands the text to parse, which validates each entry and resolves its folder before
 * its file. One bad entry fails the whole database, so a result that is returned has a folder, a
 * file and at least one argument for every unit.
 */
#include "readers/compile_database.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/paths.h"

namespace compile_database {

namespace fs = std::filesystem;

std::vector<std::string> split_command(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (std::size_t i = 0; i < command.size(); ++i) {
    char c = command[i];
    if (quote == '\'') {
      if (c == '\'') quote = 0;
      else word += c;
    } else if (quote == '"') {
      // Between double quotes a backslash is dropped only before a quote, a backslash, $ or a
      // backtick; before other characters it stays in the word.
      if (c == '"') quote = 0;
      else if (c == '\\' && i + 1 < command.size() &&
               std::string("\"\\$`").find(command[i + 1]) != std::string::npos)
        word += command[++i];
      else word += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      // Marks a word as begun even if the quotes hold nothing, so "" comes out as an empty
      // argument instead of vanishing.
      in_word = true;
    } else if (c == '\\' && i + 1 < command.size()) {
      word += command[++i];
      in_word = true;
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // An unclosed quote is no error: what follows it, blanks included, ends up in this last word.
  if (in_word) words.push_back(word);
  return words;
}

step::result<database> parse(const std::string& text, const std::string& path) {
  database result;
  // The false turns exceptions off; malformed text comes back as a discarded value instead.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return step::status::failed(path + ": not JSON");
  if (!json.is_array()) return step::status::failed(path + ": not a compile database (a JSON array of entries)");
  std::size_t index = 0;
  for (const nlohmann::json& item : json) {
    ++index;
    auto text_of = [&](const char* key) {
      auto found = item.is_object() ? item.find(key) : item.end();
      return found != item.end() && found->is_string() ? found->get<std::string>() : "";
    };
    entry e;
    e.directory = text_of("directory");
    std::string file = text_of("file");
    // An arguments array wins over a command string and is taken as it stands, with no shell
    // splitting.
    if (item.is_object() && item.contains("arguments") && item["arguments"].is_array()) {
      for (const nlohmann::json& a : item["arguments"])
        if (a.is_string()) e.arguments.push_back(a.get<std::string>());
    } else {
      e.arguments = split_command(text_of("command"));
    }
    if (e.directory.empty() || file.empty() || e.arguments.empty())
      return step::status::failed(path + ": entry " + std::to_string(index) +
                                  " lacks its directory, its file or its command");
    // A relative folder is the database's own folder's, as a tool that moved it expects.
    std::error_code ignored;
    fs::path directory(e.directory);
    // With the database at /work/build/compile_commands.json, a directory of "obj" becomes
    // /work/build/obj.
    if (directory.is_relative()) directory = fs::absolute(fs::path(path), ignored).parent_path() / directory;
    e.directory = directory.lexically_normal().string();
    // Normalising keeps a trailing slash, so "/work/build/" loses it here; the size test spares
    // the root "/".
    if (e.directory.size() > 1 && e.directory.back() == '/') e.directory.pop_back();
    e.file = paths::absolute_in(file, e.directory);
    result.entries.push_back(std::move(e));
  }
  if (result.entries.empty()) return step::status::failed(path + ": the compile database holds no entry");
  return result;
}

step::result<database> read(const std::string& path) {
  std::error_code failed;
  if (!fs::exists(path, failed)) return step::status::failed(path + ": no such file");
  if (fs::is_directory(path, failed)) return step::status::failed(path + ": a folder, not a compile database");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  if (in) all << in.rdbuf();
  // An empty file gets past this test and is refused by parse as not JSON.
  if (!in) return step::status::failed(path + ": cannot be read");
  return parse(all.str(), path);
}

}  // namespace compile_database
