// Shows: a function called through a pointer; the code takes its address, the call is indirect.
int target() { return 0; }
int call_it(int (*f)()) { return f(); }
int main() { return call_it(&target); }
