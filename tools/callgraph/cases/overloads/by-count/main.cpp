// Shows: overloads told apart by their number of parameters.
int sum(int a) { return a; }
int sum(int a, int b) { return a + b; }
int one() { return sum(1); }
int two() { return sum(1, 2); }
int main() { return one() + two() - 4; }
