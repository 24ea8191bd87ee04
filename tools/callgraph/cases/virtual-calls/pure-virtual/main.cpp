// Shows: a pure virtual function called through its interface.
struct source {
  virtual ~source() = default;
  virtual int next() = 0;
};
struct counter : source {
  int n = 0;
  int next() override { return ++n; }
};
int pull(source& s) { return s.next(); }
int main() { counter c; return pull(c) - 1; }
