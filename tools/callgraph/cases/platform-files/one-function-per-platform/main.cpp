// Shows: one function defined once per platform file, each calling its own helper.
#include "platform.h"
int main() { return open_device() - 1; }
