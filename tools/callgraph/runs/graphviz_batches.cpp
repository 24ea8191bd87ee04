/*
 * Spreads graphs over runs of `dot` and waits for them all. draw() sorts the graphs by weight,
 * sets up the same command line for every batch, hands each graph to a batch, then gives the
 * batches to processes::run_all. Where PNG is asked for, quick_png() may add a preloaded library
 * to each run's environment.
 */
#include "runs/graphviz_batches.h"

#include <algorithm>
#include <cstdlib>

#include "base/paths.h"

#include "readers/file_text.h"
#include "runs/processes.h"

namespace graphviz_batches {

std::string quick_png() {
  const char* asked = std::getenv("CALLGRAPH_QUICK_PNG");
  if (asked && std::string(asked) == "off") return "";
  return paths::own_library(CALLGRAPH_INSTALLED_QUICK_PNG, CALLGRAPH_QUICK_PNG);
}

step::status draw(const std::filesystem::path& work, const std::vector<graph>& graphs,
                  const std::vector<std::string>& formats, int jobs, std::size_t batches_per_job) {
  std::vector<std::size_t> order(graphs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // The heaviest first, each to the lightest batch so far.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return graphs[a].weight > graphs[b].weight; });
  std::size_t per_job = std::max<std::size_t>(1, batches_per_job);
  // Never more batches than graphs: with 2 jobs of 4 batches, 10 graphs make 8 batches and 3
  // graphs make 3. No graphs make none, and the call succeeds at once.
  std::size_t batches = std::min(order.size(), static_cast<std::size_t>(std::max(1, jobs)) * per_job);
  std::vector<processes::command> runs(batches);
  std::vector<std::string> environment;
  std::string quick = std::find(formats.begin(), formats.end(), "png") != formats.end() ? quick_png() : "";
  // The loader splits its list at spaces and colons.
  if (!quick.empty() && quick.find_first_of(" :") == std::string::npos) {
    const char* preloaded = std::getenv("LD_PRELOAD");
    // This setting replaces the inherited one in the child, so a library already preloaded is
    // carried along behind it.
    environment.push_back("LD_PRELOAD=" + quick + (preloaded && *preloaded ? std::string(":") + preloaded : ""));
  }
  std::vector<std::size_t> load(batches, 0);
  for (std::size_t b = 0; b < batches; ++b) {
    runs[b].arguments = {"dot"};
    for (const std::string& format : formats) runs[b].arguments.push_back("-T" + format);
    runs[b].arguments.push_back("-O");
    runs[b].directory = work.string();
    runs[b].output = (work / ("batch" + std::to_string(b) + ".log")).string();
    runs[b].environment = environment;
  }
  for (std::size_t i : order) {
    // Weights 5, 4, 3, 2 over two batches go to the first, second, second and first: 7 each.
    std::size_t lightest = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[lightest] += graphs[i].weight;
    runs[lightest].arguments.push_back(graphs[i].source);
  }
  std::vector<processes::finished> finished = processes::run_all(runs, std::max(1, jobs));
  // The first failed batch, by position, gives the reason.
  for (std::size_t b = 0; b < finished.size(); ++b)
    if (!finished[b].ran)
      return step::status::failed("graphviz could not draw the graphs: " + finished[b].why + " (" +
                                  file_text(runs[b].output) + ")");
  return step::done();
}

}  // namespace graphviz_batches
