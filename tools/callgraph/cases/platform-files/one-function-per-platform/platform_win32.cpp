// Shows: one function defined once per platform file, each calling its own helper.
#include "platform.h"
static int win32_call() { return 2; }
int open_device() { return win32_call(); }
