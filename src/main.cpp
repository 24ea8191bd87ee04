// Process entry: the run-time support first, then the main program. Arguments, standard input
// and the environment are not read.
#include "runtime.h"
#include "upper.h"

int main() {
  runtime::start();
  ZIB();
  return 0;
}
