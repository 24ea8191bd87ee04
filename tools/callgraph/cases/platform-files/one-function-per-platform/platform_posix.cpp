// Shows: one function defined once per platform file, each calling its own helper.
#include "platform.h"
static int posix_call() { return 1; }
int open_device() { return posix_call(); }
