// Shows: one function defined once per platform file, each calling its own helper.
#pragma once
int open_device();
