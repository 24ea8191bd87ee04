// Shows: a virtual function called through a base reference, overridden in a derived class.
struct shape {
  virtual ~shape() = default;
  virtual int sides() const { return 0; }
};
struct square : shape {
  int sides() const override { return 4; }
};
int count(const shape& s) { return s.sides(); }
int main() { square q; return count(q) - 4; }
