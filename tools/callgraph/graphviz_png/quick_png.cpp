// Preloaded into graphviz's `dot` where the audit draws graphs of its own: the pixels cairo
// draws, written at zlib's quickest level with no row filters. Graphviz leaves both at libpng's
// defaults, whose search for each row's best filter and deflate at level 6 take four fifths of
// drawing a large call graph; on such graphs the files come out a few percent larger.
//
// LD_PRELOAD=callgraph_quick_png.so dot -Tpng ...
#include <dlfcn.h>
#include <png.h>

extern "C" void png_write_info(png_structrp png, png_const_inforp info) {
  using write_info = void (*)(png_structrp, png_const_inforp);
  static const write_info next = reinterpret_cast<write_info>(dlsym(RTLD_NEXT, "png_write_info"));
  if (!next) png_error(png, "callgraph_quick_png: no png_write_info after this library");
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  next(png, info);
}
