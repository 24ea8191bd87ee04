// Module LOWER: the lower half of the program's call structure. LEVEL2INLOWER is reached from two
// callers, directly from LOWER_ROUTINE and through ANOTHERLEVEL2.
#pragma once

namespace LOWER {

// The module's entry, the one routine the main program calls. Writes four records.
void LOWER_ROUTINE();
void LEVEL2INLOWER();
void ANOTHERLEVEL2();

}  // namespace LOWER
