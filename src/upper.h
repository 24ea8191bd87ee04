// The main program ZIB. Its internal routines UPPER_ROUTINE and LEVEL2INUPPER live in upper.cpp
// and nothing outside it can call them.
#pragma once

// Writes the opening message, runs the whole call structure, and returns when the trace is out.
void ZIB();
