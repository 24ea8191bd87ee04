// Shows: a member of a class template defined in the class body.
template <typename T>
struct box {
  T value{};
  T get() const { return value; }
};
int open() { box<int> b; return b.get(); }
int main() { return open(); }
