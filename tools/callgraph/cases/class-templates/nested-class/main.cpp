// Shows: a member of a class nested in a class template.
template <typename T>
struct outer {
  struct inner {
    T poke() { return T{1}; }
  };
};
int reach() { outer<int>::inner i; return i.poke(); }
int main() { return reach() - 1; }
