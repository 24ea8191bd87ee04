// Unwinding and symbolising come from GCC's libbacktrace, which reads the executable's own
// DWARF (inlined frames and lines included) and falls back to its symbol table.
#include "traceback.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace {

constexpr int most_frames = 64;
constexpr char unknown[] = "Unknown";

struct frame {
  std::uintptr_t pc;
  char image[64];
  char routine[128];
  char source[128];
  int line;  // 0: unknown
};

struct traceback {
  backtrace_state* state;
  std::uintptr_t pcs[most_frames];
  int pc_count;
  frame frames[most_frames];
  int frame_count;
  std::uintptr_t current_pc;
};

traceback trace;  // failure path only: static, so a deep or broken stack costs nothing more

// Copies as much as fits: a long name is cut, never overflows.
void copy_text(char* to, std::size_t size, const char* from) {
  if (!from) from = unknown;
  std::size_t length = std::strlen(from);
  if (length >= size) length = size - 1;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

const char* base_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// "LOWER::LOWER_ROUTINE()" -> "LOWER_ROUTINE": the name as it stands at its definition.
void set_routine_name(frame& f, const char* symbol) {
  if (!symbol) {
    copy_text(f.routine, sizeof f.routine, nullptr);
    return;
  }
  int status = 0;
  char* demangled = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
  const char* name = status == 0 && demangled ? demangled : symbol;
  char buffer[sizeof f.routine];
  copy_text(buffer, sizeof buffer, name);
  std::free(demangled);

  std::size_t end = std::strlen(buffer);
  if (end > 0 && buffer[end - 1] == ')') {  // drop the parameter list
    int depth = 0;
    while (end > 0) {
      char c = buffer[--end];
      if (c == ')') ++depth;
      else if (c == '(' && --depth == 0) break;
    }
    buffer[end] = '\0';
  }
  const char* unqualified = buffer;
  for (const char* p = buffer; (p = std::strstr(p, "::")) != nullptr; p += 2) unqualified = p + 2;
  copy_text(f.routine, sizeof f.routine, *unqualified ? unqualified : buffer);
}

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
  if (search.found && search.name && *search.name) {
    copy_text(f.image, sizeof f.image, base_name(search.name));
    return;
  }
  if (!search.found) {
    copy_text(f.image, sizeof f.image, nullptr);
    return;
  }
  char path[256];  // the main program: name the executable file itself
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) {
    path[length] = '\0';
    copy_text(f.image, sizeof f.image, base_name(path));
  } else {
    copy_text(f.image, sizeof f.image, program_invocation_short_name);
  }
}

void ignore_error(void*, const char*, int) {}

int collect_pc(void*, std::uintptr_t pc) {
  if (pc == 0 || pc == ~std::uintptr_t{0}) return 0;  // the unwinder's end-of-stack marks
  trace.pcs[trace.pc_count++] = pc;
  return trace.pc_count == most_frames ? 1 : 0;
}

frame* new_frame(std::uintptr_t pc) {
  if (trace.frame_count == most_frames) return nullptr;
  frame& f = trace.frames[trace.frame_count++];
  f = frame{};
  f.pc = pc;
  set_image_name(f);
  copy_text(f.routine, sizeof f.routine, nullptr);
  copy_text(f.source, sizeof f.source, nullptr);
  return &f;
}

void take_symbol(void* data, std::uintptr_t, const char* symbol, std::uintptr_t, std::uintptr_t) {
  if (symbol) set_routine_name(*static_cast<frame*>(data), symbol);
}

// One call per routine at this pc: the inlined ones first, then the one that holds them.
int take_line_info(void*, std::uintptr_t pc, const char* file, int line, const char* function) {
  frame* f = new_frame(pc);
  if (!f) return 1;
  if (function) set_routine_name(*f, function);
  else backtrace_syminfo(trace.state, pc, take_symbol, ignore_error, f);
  if (file) {
    copy_text(f->source, sizeof f->source, base_name(file));
    f->line = line;
  }
  return 0;
}

int width_of(const char* text, int at_least) {
  int width = static_cast<int>(std::strlen(text));
  return width > at_least ? width : at_least;
}

}  // namespace

[[gnu::noinline]] void write_traceback(int skip) {
  trace.state = backtrace_create_state(nullptr, 0, ignore_error, nullptr);
  if (trace.state) backtrace_simple(trace.state, skip + 1, collect_pc, ignore_error, nullptr);

  for (int i = 0; i < trace.pc_count; ++i) {
    int before = trace.frame_count;
    backtrace_pcinfo(trace.state, trace.pcs[i], take_line_info, ignore_error, nullptr);
    if (trace.frame_count == before) {  // no line info and no callback: fall back to symbols
      frame* f = new_frame(trace.pcs[i]);
      if (f) backtrace_syminfo(trace.state, f->pc, take_symbol, ignore_error, f);
    }
  }

  int image_width = 5, routine_width = 7, line_width = 4;
  for (int i = 0; i < trace.frame_count; ++i) {
    const frame& f = trace.frames[i];
    image_width = width_of(f.image, image_width);
    routine_width = width_of(f.routine, routine_width);
    line_width = f.line > 0 ? line_width : width_of(unknown, line_width);
  }

  char row[512];
  std::snprintf(row, sizeof row, "%-*s  %-16s  %-*s  %*s  %s", image_width, "Image", "PC",
                routine_width, "Routine", line_width, "Line", "Source");
  platform::write_error_line(row);
  for (int i = 0; i < trace.frame_count; ++i) {
    const frame& f = trace.frames[i];
    char line[16];
    if (f.line > 0) std::snprintf(line, sizeof line, "%d", f.line);
    else copy_text(line, sizeof line, nullptr);
    std::snprintf(row, sizeof row, "%-*s  %016llx  %-*s  %*s  %s", image_width, f.image,
                  static_cast<unsigned long long>(f.pc), routine_width, f.routine, line_width,
                  line, f.source);
    platform::write_error_line(row);
  }
}
