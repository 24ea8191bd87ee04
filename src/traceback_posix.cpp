// Unwinding and symbolising come from GCC's libbacktrace, which reads the executable's own
// DWARF (inlined frames and lines included) and falls back to its symbol table.
#include <backtrace.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "traceback_frames.h"

namespace traceback_frames {

namespace {

struct collection {
  backtrace_state* state;
  std::uintptr_t pcs[most_frames];
  int pc_count;
  frame* frames;
  int count;
  int most;
};

struct image_search {
  std::uintptr_t pc;
  const char* name;
  bool found;
};

int find_image(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<image_search*>(data);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->pc >= start && search->pc < start + segment.p_memsz) {
      search->name = info->dlpi_name;
      search->found = true;
      return 1;
    }
  }
  return 0;
}

void set_image_name(frame& f) {
  image_search search{f.pc, nullptr, false};
  dl_iterate_phdr(find_image, &search);
  if (!search.found) return;
  if (search.name && *search.name) {
    set_text(f.image, base_name(search.name));
    return;
  }
  char path[256];  // the main program: name the executable file itself
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
    set_text(f.image, base_name(path));
  } else {
    set_text(f.image, program_invocation_short_name);
  }
}

void ignore_error(void*, const char*, int) {}

int take_pc(void* data, std::uintptr_t pc) {
  auto* c = static_cast<collection*>(data);
  if (pc == 0 || pc == ~std::uintptr_t{0}) return 0;  // the unwinder's end-of-stack marks
  c->pcs[c->pc_count++] = pc;
  return c->pc_count == most_frames ? 1 : 0;
}

frame* add_frame(collection& c, std::uintptr_t pc) {
  frame* f = new_frame(c.frames, c.count, c.most, pc);
  if (f) set_image_name(*f);
  return f;
}

void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
  if (symbol) set_routine_name(*static_cast<frame*>(data), symbol);
}

// One call per routine at this pc: the inlined ones first, then the one that holds them.
int take_line_info(void* data, std::uintptr_t pc, const char* file, int line,
                   const char* function) {
  auto* c = static_cast<collection*>(data);
  frame* f = add_frame(*c, pc);
  if (!f) return 1;
  if (function) set_routine_name(*f, function);
  else backtrace_syminfo(c->state, pc, take_symbol, ignore_error, f);
  if (file) {
    set_text(f->source, base_name(file));
    f->line = line;
  }
  return 0;
}

}  // namespace

[[gnu::noinline]] int collect(int skip, frame* frames, int most) {
  static collection c;  // failure path only
  c = collection{};
  c.frames = frames;
  c.most = most;
  c.state = backtrace_create_state(nullptr, 0, ignore_error, nullptr);
  if (!c.state) return 0;
  backtrace_simple(c.state, skip + 1, take_pc, ignore_error, &c);

  for (int i = 0; i < c.pc_count; ++i) {
    int before = c.count;
    backtrace_pcinfo(c.state, c.pcs[i], take_line_info, ignore_error, &c);
    if (c.count == before) {  // no line info and no callback: fall back to symbols
      frame* f = add_frame(c, c.pcs[i]);
      if (f) backtrace_syminfo(c.state, f->pc, take_symbol, ignore_error, f);
    }
  }
  return c.count;
}

}  // namespace traceback_frames
