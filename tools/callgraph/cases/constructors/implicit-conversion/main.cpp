// Shows: a converting constructor called implicitly to pass an argument.
struct meters {
  int value;
  meters(int v) : value(v) {}
};
int length(meters m) { return m.value; }
int main() { return length(3) - 3; }
