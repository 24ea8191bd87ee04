// Shows: calls made in the conditions of if, while and the ternary operator.
bool ready() { return true; }
bool more(int n) { return n < 3; }
int pick() { return 1; }
int other() { return 2; }
int main() {
  int n = 0;
  if (ready()) ++n;
  while (more(n)) ++n;
  return n > 2 ? pick() - 1 : other();
}
