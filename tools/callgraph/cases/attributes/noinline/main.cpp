// Shows: a call of a function marked [[gnu::noinline]].
[[gnu::noinline]] int kept() { return 0; }
int main() { return kept(); }
