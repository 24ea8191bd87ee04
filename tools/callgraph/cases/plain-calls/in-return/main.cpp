// Shows: a call made in a return statement.
int value() { return 4; }
int twice() { return value() * 2; }
int main() { return twice() - 8; }
