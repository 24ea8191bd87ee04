// Shows: a call of a function marked [[nodiscard]].
[[nodiscard]] int result() { return 0; }
int main() { return result(); }
