#include "audit.h"
#include "modes/modes.h"

namespace modes {

int reduce(const options::options&) { return audit::fail("--reduce: not built yet"); }

}  // namespace modes
