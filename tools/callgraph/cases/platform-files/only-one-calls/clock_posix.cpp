// Shows: one function per platform file, of which only one calls a shared function.
#include "clock.h"
int now() { return 0; }
