/*
 * Turns kept graphviz sources into lists of caller and callee pairs. read_directory walks the HTML
 * folder, keeps the files whose names parse_file_name accepts, sorts them and hands each to
 * read_file, which takes kind and page from the file name and the calls from the parsed graph. The
 * first file that fails ends the whole reading. Graphviz is entered only inside read_file, under
 * one lock shared by all threads.
 */
#include "readers/dot_graph.h"

#include <graphviz/cgraph.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace dot_graph {

namespace {

struct graph_closer {
  void operator()(Agraph_t* g) const { agclose(g); }
};

std::string attribute(void* object, const char* name) {
  // agget gives null for an attribute the graph does not declare; that becomes an empty string
  // here, so an absent attribute and an empty one look alike to callers.
  const char* value = agget(object, const_cast<char*>(name));
  return value ? value : "";
}

struct graph_file_name {
  std::string page, anchor;
  bool caller_graph;
};

// The generator names a member's graphs after the page and the member's anchor on it:
// "<page>_<anchor>_cgraph.dot" and "..._icgraph.dot", the anchor "a" and 32 hex digits.
bool parse_file_name(const std::string& name, graph_file_name& parts) {
  constexpr std::string_view call_suffix = "_cgraph.dot", caller_suffix = "_icgraph.dot";
  constexpr std::size_t anchor_length = 33;
  std::string_view rest = name;
  parts.caller_graph = rest.ends_with(caller_suffix);
  if (parts.caller_graph) rest.remove_suffix(caller_suffix.size());
  else if (rest.ends_with(call_suffix)) rest.remove_suffix(call_suffix.size());
  else return false;
  // At least one character of page name, the underscore and the 33 of the anchor make 35. The
  // length is tested first because the index after it would wrap round on a shorter name.
  if (rest.size() < anchor_length + 2 || rest[rest.size() - anchor_length - 1] != '_') return false;
  std::string_view anchor = rest.substr(rest.size() - anchor_length);
  if (anchor[0] != 'a' || anchor.find_first_not_of("0123456789abcdef", 1) != std::string_view::npos)
    return false;
  parts.anchor = anchor;
  parts.page = rest.substr(0, rest.size() - anchor_length - 1);
  return true;
}

}  // namespace

std::string label_text(const std::string& label) {
  std::string text;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '\\' || i + 1 == label.size()) {
      text += label[i];
      continue;
    }
    char escaped = label[++i];
    if (escaped == 'l' || escaped == 'n' || escaped == 'r') continue;  // a line break
    text += escaped;
  }
  return text;
}

step::status read_file(const std::string& path, graph& into, const std::string& extension,
                          const std::string& folder) {
  graph_file_name parts;
  std::string file_name = std::filesystem::path(path).filename().string();
  if (!parse_file_name(file_name, parts)) {
    return step::status::failed(file_name + ": not a call or caller graph of the generator's");
  }
  // Clears what an earlier reading left, since calls are appended below. A refused file name
  // leaves `into` untouched; a later failure leaves it partly filled.
  into = graph{};
  into.kind = parts.caller_graph ? graph_kind::caller : graph_kind::call;
  into.page = folder + parts.page + extension + "#" + parts.anchor;

  // Graphviz's parser keeps its state in globals: one graph at a time, whatever the thread.
  static std::mutex graphviz;
  std::lock_guard<std::mutex> held(graphviz);
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
  if (!file) {
    return step::status::failed(path + ": cannot be read");
  }
  // Declared after the lock and the file, so it is destroyed before them: agclose still runs while
  // the lock is held.
  std::unique_ptr<Agraph_t, graph_closer> g(agread(file.get(), nullptr));
  if (!g) {
    return step::status::failed(path + ": graphviz cannot parse it");
  }

  // The generator numbers the graph's own routine Node1 and draws it filled grey.
  Agnode_t* root = agnode(g.get(), const_cast<char*>("Node1"), 0);
  // The 0 passed to agnode means look up without creating, so a graph lacking the node gives null
  // instead of gaining an empty one.
  if (!root) {
    return step::status::failed(path + ": has no Node1, the graph's own routine");
  }
  into.routine = label_text(attribute(root, "label"));
  into.truncated = attribute(root, "color") == "red";

  // Every node but the graph's own links the page that documents it, as "$page.html#anchor".
  auto page_of = [&](Agnode_t* n) {
    if (n == root) return into.page;
    std::string url = attribute(n, "URL");
    return url.empty() || url[0] != '$' ? url : url.substr(1);
  };
  for (Agnode_t* n = agfstnode(g.get()); n; n = agnxtnode(g.get(), n)) {
    // Walks outgoing edges only, so each edge is met once, at its tail.
    for (Agedge_t* e = agfstout(g.get(), n); e; e = agnxtout(g.get(), e)) {
      std::string from = label_text(attribute(agtail(e), "label"));
      std::string to = label_text(attribute(aghead(e), "label"));
      std::string from_page = page_of(agtail(e)), to_page = page_of(aghead(e));
      // A caller graph points its arrows back: the edge runs from the callee to its caller.
      if (attribute(e, "dir") == "back") into.calls.push_back({to, from, to_page, from_page});
      else into.calls.push_back({from, to, from_page, to_page});
    }
  }
  std::sort(into.calls.begin(), into.calls.end());
  return step::done();
}

step::result<directory> read_directory(const std::string& html_directory, const std::string& extension) {
  directory result;
  std::vector<std::pair<std::string, std::string>> paths;  // each graph and its page's folder
  std::error_code listing;
  namespace fs = std::filesystem;
  for (fs::recursive_directory_iterator it(html_directory, listing), end; !listing && it != end;
       it.increment(listing)) {
    graph_file_name parts;
    std::error_code kind;
    // The name is tested first, so the file type is asked only of candidates; a file whose type
    // cannot be told is passed over, not reported.
    if (!parse_file_name(it->path().filename().string(), parts) || !it->is_regular_file(kind)) continue;
    std::string folder = it->path().parent_path().lexically_relative(html_directory).generic_string();
    paths.emplace_back(it->path().string(), folder == "." ? "" : folder + "/");
  }
  // An error ends the loop just as the end of the walk does, so it is told apart here, before a
  // partial list passes for a whole one.
  if (listing) return step::status::failed(html_directory + ": " + listing.message());
  std::sort(paths.begin(), paths.end());
  for (const auto& [path, folder] : paths) {
    graph g;
    if (step::status read = read_file(path, g, extension, folder); !read) return read;
    result.graphs.push_back(std::move(g));
  }
  return result;
}

}  // namespace dot_graph
