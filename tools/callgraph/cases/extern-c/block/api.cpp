// Shows: functions declared in an extern "C" block and defined in another unit.
#include "api.h"
extern "C" int api_open() { return api_close(); }
extern "C" int api_close() { return 0; }
