// Shows: one function per platform file, of which only one calls a shared function.
#pragma once
int now();
int shared_tick();
