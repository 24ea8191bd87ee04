// Shows: a virtual function called on an object, which the compiler binds directly.
struct shape {
  virtual ~shape() = default;
  virtual int sides() const { return 3; }
};
int count() { shape s; return s.sides(); }
int main() { return count() - 3; }
