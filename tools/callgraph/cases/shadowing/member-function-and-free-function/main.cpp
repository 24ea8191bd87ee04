// Shows: a member function and a free function of the same name; the member calls the free one.
int reset() { return 1; }
struct device {
  int reset() { return ::reset() + 1; }
};
int main() { device d; return d.reset() - 2; }
