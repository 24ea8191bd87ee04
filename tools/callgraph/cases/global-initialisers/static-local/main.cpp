// Shows: a call made by the initialiser of a static local variable, once.
int compute() { return 3; }
int cached() {
  static int value = compute();
  return value;
}
int main() { return cached() - 3; }
