// Shows: members overloaded on & and &&, chosen by the object's value category.
struct buffer {
  int take() & { return 1; }
  int take() && { return 2; }
};
int from_lvalue() { buffer b; return b.take(); }
int from_rvalue() { return buffer{}.take(); }
int main() { return from_lvalue() + from_rvalue() - 3; }
