#include "runs/graphviz_batches.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "readers/file_text.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgba;
  std::string error;
};

picture pixels_of(const fs::path& file) {
  picture p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {0, 0, {}, image.message};
  image.format = PNG_FORMAT_RGBA;
  p.width = image.width;
  p.height = image.height;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) p.error = image.message;
  return p;
}

// The second byte of the first IDAT's zlib stream, whose top two bits say how hard deflate
// worked: 0 for its quickest level, 2 for its default.
int deflate_level_of(const std::string& png) {
  for (std::size_t at = 8; at + 12 <= png.size();) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) length = length << 8 | static_cast<unsigned char>(png[at + i]);
    if (png.compare(at + 4, 4, "IDAT") == 0 && length >= 2) return static_cast<unsigned char>(png[at + 9]) >> 6;
    at += 12 + length;
  }
  return -1;
}

// A call graph large enough that its picture is mostly what the encoder writes: a root calling
// thirty functions, each calling the next.
std::string wide_graph(int width) {
  std::string dot = "digraph g {\n  rankdir=LR;\n  node [fontname=\"Helvetica\",fontsize=10,shape=box];\n";
  for (int i = 1; i <= width; ++i) {
    std::string n = "f" + std::to_string(i);
    dot += "  root -> " + n + ";\n  " + n + " [label=\"a_rather_long::function_name_" + std::to_string(i) + "()\"];\n";
    if (i < width) dot += "  " + n + " -> f" + std::to_string(i + 1) + ";\n";
  }
  return dot + "}\n";
}

// Graphviz's PNG files written through the preloaded library hold the pixels dot draws without
// it, at deflate's quickest level; the image maps, which never pass through it, are the same.
TEST(GraphvizBatches, QuickPngFilesHoldGraphvizsOwnPixels) {
  if (graphviz_batches::quick_png().empty()) GTEST_SKIP() << "callgraph_quick_png.so was not built (libpng-dev)";
  fs::path folder = test_support::temporary_path("quick-png");
  std::vector<graphviz_batches::graph> graphs = {{"wide", 60}, {"small", 6}};
  std::map<std::string, std::map<std::string, std::string>> drawn;  // by way, by file
  for (const char* way : {"quick", "off"}) {
    fs::remove_all(folder / way);
    fs::create_directories(folder / way);
    std::ofstream(folder / way / "wide") << wide_graph(30);
    std::ofstream(folder / way / "small") << wide_graph(3);
    if (std::string(way) == "off") setenv("CALLGRAPH_QUICK_PNG", "off", 1);
    step::status done = graphviz_batches::draw(folder / way, graphs, {"png", "cmapx"}, 2);
    unsetenv("CALLGRAPH_QUICK_PNG");
    ASSERT_TRUE(done) << done.why();
    for (const char* file : {"wide.png", "small.png", "wide.cmapx", "small.cmapx"})
      drawn[way][file] = file_text((folder / way / file).string());
  }
  for (const char* graph : {"wide", "small"}) {
    SCOPED_TRACE(graph);
    std::string png = std::string(graph) + ".png";
    EXPECT_EQ(deflate_level_of(drawn["quick"][png]), 0);
    EXPECT_EQ(deflate_level_of(drawn["off"][png]), 2);
    picture quick = pixels_of(folder / "quick" / png), own = pixels_of(folder / "off" / png);
    ASSERT_EQ(quick.error, "");
    ASSERT_EQ(own.error, "");
    EXPECT_GT(own.width * own.height, 0u);
    EXPECT_EQ(quick.width, own.width);
    EXPECT_EQ(quick.height, own.height);
    EXPECT_TRUE(quick.rgba == own.rgba) << "the pixels differ";
    EXPECT_EQ(drawn["quick"][std::string(graph) + ".cmapx"], drawn["off"][std::string(graph) + ".cmapx"]);
  }
}

}  // namespace
