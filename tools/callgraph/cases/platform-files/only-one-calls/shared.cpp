// Shows: one function per platform file, of which only one calls a shared function.
#include "clock.h"
int shared_tick() { return 1; }
