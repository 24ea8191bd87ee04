// Shows: a call of a function marked [[deprecated]].
[[deprecated("use another")]] int old_way() { return 0; }
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int main() { return old_way(); }
