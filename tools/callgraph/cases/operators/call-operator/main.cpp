// Shows: a function object's call operator, called like a function.
int step() { return 1; }
struct walker {
  int operator()() const { return step(); }
};
int walk() { walker w; return w(); }
int main() { return walk() - 1; }
