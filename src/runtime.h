// Run-time support around the program: what must be in place before ZIB runs, and the one fatal
// path for a write that failed. Kept apart so the routines themselves test and report nothing.
#pragma once

#include "platform.h"

namespace runtime {

// Sets up console-event handling before the program proper starts. Costs a few system calls and
// nothing else: the traceback machinery is not touched until a failure.
void start();

// Reports a failed write of the default output unit on standard error (the system's text, the
// severe (38) line, a traceback of the caller's call chain) and ends the process with 0xC0000026.
[[noreturn]] void fail_write(platform::error_code error);

}  // namespace runtime
