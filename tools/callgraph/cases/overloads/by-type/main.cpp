// Shows: overloads told apart by the types of their parameters.
int describe(int) { return 1; }
int describe(const char*) { return 2; }
int number() { return describe(5); }
int text() { return describe("five"); }
int main() { return number() + text() - 3; }
