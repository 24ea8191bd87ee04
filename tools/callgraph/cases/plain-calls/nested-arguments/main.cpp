// Shows: calls nested in the arguments of another call.
int inner(int x) { return x + 1; }
int middle(int x) { return x * 2; }
int outer(int a, int b) { return a - b; }
int main() { return outer(middle(inner(1)), inner(3)); }
