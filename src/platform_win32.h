// Windows-only parts of the platform layer that a test must reach directly: the console control
// handler, which Wine cannot always be made to call by a real console event.
#pragma once

namespace platform {

// The routine registered with SetConsoleCtrlHandler. Handles control-C, control-BREAK and
// window-CLOSE by ending the process; returns 0 (not handled) for every other event.
int __stdcall console_control_handler(unsigned long event);

}  // namespace platform
