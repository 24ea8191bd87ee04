// The call-stack traceback of a fatal error: one row per frame, from the code that failed out to
// the process entry, with the image, program counter, routine, line and source file of each.
#pragma once

// Writes the traceback to standard error. `skip` frames above the caller are left out, so a
// reporting routine can start the rows at the code it reports on. All of its cost (reading the
// executable's symbols and debug information) falls on this call; nothing runs at start-up.
// Not async-signal-safe.
void write_traceback(int skip);
