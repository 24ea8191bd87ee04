// Shows: a const and a non-const member of one name; a const member calls the const one.
struct store {
  int value = 0;
  int& get() { return value; }
  const int& get() const { return value; }
  int read() const { return get(); }
  void write() { get() = 1; }
};
int main() {
  store s;
  s.write();
  return s.read() - 1;
}
