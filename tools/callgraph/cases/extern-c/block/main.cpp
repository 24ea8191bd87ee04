// Shows: functions declared in an extern "C" block and defined in another unit.
#include "api.h"
int main() { return api_open(); }
