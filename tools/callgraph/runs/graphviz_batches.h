// Many small graphs drawn by graphviz: a batch of them to one run of `dot`, the batches as even
// as their sizes allow, so many at once. A run of its own for each graph costs more in starting
// than in drawing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/step.h"

namespace graphviz_batches {

struct graph {
  std::string source;       // its file's name in the work folder, with no extension
  std::size_t weight = 1;   // what drawing it costs, in nodes and edges
};

// Draws each graph into "<source>.<format>" beside its source, in each format ("svg", "png",
// "cmapx"), at most `jobs` runs at once, in `batches_per_job` batches a job; why not, with
// graphviz's words. PNG files are written by quick_png() where there is one: the same pixels,
// encoded faster.
step::status draw(const std::filesystem::path& work, const std::vector<graph>& graphs,
                  const std::vector<std::string>& formats, int jobs, std::size_t batches_per_job = 4);

// The library preloaded into dot that writes its PNG files quickly (callgraph_quick_png.so),
// installed or built; empty where there is none, or CALLGRAPH_QUICK_PNG=off asks for none.
std::string quick_png();

}  // namespace graphviz_batches
