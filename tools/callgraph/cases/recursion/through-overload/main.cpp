// Shows: an overload that calls another overload of its own name.
int depth(int n) { return n; }
int depth(int n, int extra) { return depth(n + extra); }
int main() { return depth(1, 2) - 3; }
