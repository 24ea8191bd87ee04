// Shows: a member of a class template declared in the class and defined out of line.
#include "box.h"
int fill() { box<int> b; b.set(3); return b.value; }
int main() { return fill() - 3; }
