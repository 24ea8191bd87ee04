// Shows: a lambda that calls a function, called where it is made.
int work() { return 0; }
int run() {
  auto f = [] { return work(); };
  return f();
}
int main() { return run(); }
