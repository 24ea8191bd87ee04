// Shows: a parameter named like a function.
int limit() { return 10; }
int clamp(int limit) { return limit > 5 ? 5 : limit; }
int main() { return clamp(limit()) - 5; }
