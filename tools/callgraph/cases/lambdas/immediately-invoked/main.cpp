// Shows: a lambda invoked immediately to initialise a constant.
int seed() { return 5; }
int main() {
  const int value = [] { return seed() * 2; }();
  return value - 10;
}
