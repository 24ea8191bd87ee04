// Shows: a function that calls itself.
int factorial(int n) { return n <= 1 ? 1 : n * factorial(n - 1); }
int main() { return factorial(3) - 6; }
