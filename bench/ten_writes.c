/* The floor zib is measured against: the same ten records in ten write(2) calls, and nothing
   else. */
#include <unistd.h>

static const char *const records[] = {
    " This FORTRAN90 program was designed to show a bug in the creation of call and c\r\n",
    " aller graphs in DOXYGEN.\r\n",
    " UPPER_ROUTINE called\r\n",
    " LOWER_ROUTINE called\r\n",
    " LEVEL2INLOWER called\r\n",
    " ANOTHERLEVEL2 called\r\n",
    " LEVEL2INLOWER called\r\n",
    " LEVEL2INUPPER called\r\n",
    " If you let DOXYGEN make a call/caller graph of the program ZIB, some calls are \r\n",
    " ignored.\r\n",
};

int main(void) {
  for (unsigned i = 0; i < sizeof records / sizeof records[0]; ++i) {
    const char *r = records[i];
    size_t length = 0;
    while (r[length]) ++length;
    if (write(1, r, length) != (ssize_t)length) return 1;
  }
  return 0;
}
