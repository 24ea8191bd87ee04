#include "audit/pictures.h"

#include <future>
#include <system_error>

#include "base/atomic_file.h"
#include "runs/graphviz_batches.h"
#include "writers/wrong_pictures.h"

namespace audit {

namespace fs = std::filesystem;

namespace {

// Enough to see what a configuration gets wrong; a page of thousands would not load.
constexpr std::size_t most_pictures = 60;

// The generator's page of `function` under the out folder, its anchor kept; empty where it has none.
std::string page_of(const report::row& row, const std::string& function) {
  auto page = row.calls.pages.find(function);
  if (page == row.calls.pages.end()) return "";
  std::size_t anchor = page->second.find('#');
  // Only the part before '#' is normalised, and the anchor is put back after it: "base", "html"
  // and "a.html#x" give "base/html/a.html#x". Without an anchor, substr up to npos takes the whole
  // text.
  fs::path file = (fs::path(row.configuration) / row.html_folder / page->second.substr(0, anchor)).lexically_normal();
  return file.generic_string() + (anchor == std::string::npos ? "" : page->second.substr(anchor));
}

}  // namespace

void draw_pictures(report::row& row, const fs::path& out, int jobs) {
  row.pictures.clear();
  if (!row.ran) return;
  std::vector<wrong_pictures::picture> pictures = wrong_pictures::pictures_of(row.calls, static_cast<std::size_t>(-1));
  row.graphs_wrong = pictures.size();
  if (pictures.size() > most_pictures) pictures.resize(most_pictures);
  if (pictures.empty()) return;
  fs::path folder = out / row.configuration / "pictures";
  std::error_code failed;
  fs::remove_all(folder, failed);
  fs::create_directories(folder, failed);
  std::vector<graphviz_batches::graph> graphs;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!atomic_file::write_unsynced(folder / std::to_string(i), pictures[i].source)) return;
    graphs.push_back({std::to_string(i), pictures[i].wrong + 1});
  }
  // Pictures are alike and small: a batch a job starts graphviz (its fonts) once a processor.
  if (!graphviz_batches::draw(folder, graphs, {"svg"}, jobs, 1)) return;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    fs::remove(folder / std::to_string(i), failed);
    row.pictures.push_back({row.configuration + "/pictures/" + std::to_string(i) + ".svg", pictures[i].function,
                            call_judge::text_of(pictures[i].cause), page_of(row, pictures[i].function),
                            pictures[i].kind, pictures[i].wrong});
  }
  for (const auto& entry : fs::directory_iterator(folder, failed))
    if (entry.path().extension() == ".log") fs::remove(entry.path(), failed);
}

step::status draw_pictures_while(report::report& r, const fs::path& out, int jobs,
                                 const std::function<step::status()>& meanwhile) {
  std::future<void> drawn = std::async(std::launch::async, [&] {
    for (report::row& row : r.rows) draw_pictures(row, out, jobs);
  });
  step::status done = meanwhile();
  drawn.get();
  return done;
}

}  // namespace audit
