#include "audit.h"
#include "modes/modes.h"

namespace modes {

int doxyfile(const options::options&) { return audit::fail("--doxyfile: not built yet"); }

}  // namespace modes
