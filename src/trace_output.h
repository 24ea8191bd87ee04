// The one way the program writes: each message becomes one list-directed output statement on the
// default output unit, which is standard output. Every record reaches the system the moment it is
// complete, so a run's output is its call trace up to the very last routine entered.
#pragma once

#include <string_view>

// Writes `text` as records of a blank, up to 79 of its characters and CR LF, one write each.
// Does not return when the system refuses a record: the run ends with a report on standard error
// and exit status 38.
void write_list_directed(std::string_view text);
