// Frames come from the system's own unwinder (the x64 unwind tables every function carries);
// names and lines from its symbol services, which resolve what the image's symbols or debug
// information hold.
#include <windows.h>
#include <dbghelp.h>

#include <cstdint>

#include "traceback_frames.h"

namespace traceback_frames {

namespace {

void set_image_name(frame& f) {
  HMODULE module = nullptr;
  char path[MAX_PATH];
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(f.pc), &module) &&
      GetModuleFileNameA(module, path, sizeof path) > 0)
    set_text(f.image, base_name(path));
}

}  // namespace

[[gnu::noinline]] int collect(int skip, frame* frames, int most) {
  void* return_addresses[most_frames];
  int pcs = CaptureStackBackTrace(static_cast<DWORD>(skip + 1), most_frames, return_addresses,
                                  nullptr);

  HANDLE process = GetCurrentProcess();
  SymSetOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES | SYMOPT_DEFERRED_LOADS);
  bool symbols = SymInitialize(process, nullptr, TRUE);

  int count = 0;
  for (int i = 0; i < pcs; ++i) {
    if (!return_addresses[i]) break;  // past the thread's first frame
    // A return address points past the call: look up the call itself.
    auto pc = reinterpret_cast<std::uintptr_t>(return_addresses[i]) - 1;
    frame* f = new_frame(frames, count, most, pc);
    if (!f) break;
    set_image_name(*f);
    if (!symbols) continue;

    alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 256];
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 256;
    DWORD64 displacement = 0;
    if (SymFromAddr(process, pc, &displacement, symbol)) set_routine_name(*f, symbol->Name);

    IMAGEHLP_LINE64 line{};
    line.SizeOfStruct = sizeof line;
    DWORD column = 0;
    if (SymGetLineFromAddr64(process, pc, &column, &line)) {
      set_text(f->source, base_name(line.FileName));
      f->line = static_cast<int>(line.LineNumber);
    }
  }
  if (symbols) SymCleanup(process);
  return count;
}

}  // namespace traceback_frames
