// Shows: a call of a function marked [[maybe_unused]].
[[maybe_unused]] static int spare() { return 0; }
int main() { return spare(); }
