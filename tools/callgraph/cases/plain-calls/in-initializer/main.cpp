// Shows: calls made in the initializers of local variables.
int first() { return 1; }
int second() { return 2; }
int main() {
  int a = first();
  int b{second()};
  return a + b - 3;
}
