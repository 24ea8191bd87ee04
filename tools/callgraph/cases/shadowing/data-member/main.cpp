// Shows: a data member named like a free function.
int size() { return 3; }
struct list {
  int size = 0;
  int count() const { return size; }
};
int main() { list l; return l.count() + size() - 3; }
