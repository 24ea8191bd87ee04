// Shows: functions declared in an extern "C" block and defined in another unit.
#pragma once
extern "C" {
int api_open();
int api_close();
}
