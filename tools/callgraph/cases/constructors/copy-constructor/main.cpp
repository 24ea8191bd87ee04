// Shows: a user-written copy constructor called by passing an object by value.
int count_copy() { return 1; }
struct token {
  token() = default;
  token(const token&) { count_copy(); }
};
int keep(token) { return 0; }
int main() { token t; return keep(t); }
