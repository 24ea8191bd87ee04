// Shows: a generic lambda calling an overloaded function with two types.
int show(int) { return 1; }
int show(double) { return 2; }
int both() {
  auto f = [](auto x) { return show(x); };
  return f(1) + f(1.0);
}
int main() { return both() - 3; }
