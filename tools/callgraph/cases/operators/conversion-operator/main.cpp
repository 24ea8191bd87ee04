// Shows: a conversion operator called implicitly in a condition.
int check() { return 1; }
struct flag {
  explicit operator bool() const { return check() != 0; }
};
int test() { flag f; return f ? 1 : 0; }
int main() { return test() - 1; }
