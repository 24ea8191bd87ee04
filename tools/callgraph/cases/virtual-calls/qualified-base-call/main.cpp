// Shows: an override calling the base version by its qualified name.
struct base {
  virtual ~base() = default;
  virtual int value() const { return 1; }
};
struct derived : base {
  int value() const override { return base::value() + 1; }
};
int main() { derived d; return d.value() - 2; }
