// Starts the run-time support as zib does, writes one record, then hands the handler that
// SetConsoleCtrlHandler was given the event named on the command line. Nothing after it may run.
#include <windows.h>

#include <cstring>

#include "platform_win32.h"
#include "runtime.h"
#include "trace_output.h"

int main(int argc, char** argv) {
  runtime::start();
  write_list_directed("before the event");
  unsigned long event = CTRL_LOGOFF_EVENT;
  if (argc > 1 && std::strcmp(argv[1], "control-C") == 0) event = CTRL_C_EVENT;
  if (argc > 1 && std::strcmp(argv[1], "control-BREAK") == 0) event = CTRL_BREAK_EVENT;
  if (argc > 1 && std::strcmp(argv[1], "window-CLOSE") == 0) event = CTRL_CLOSE_EVENT;
  int handled = platform::console_control_handler(event);
  write_list_directed(handled ? "handled and went on" : "not handled, went on");
  return 0;
}
