// Shows: a call made by a default argument, at each call site that leaves it out.
int fallback() { return 7; }
int scaled(int factor = fallback()) { return factor * 2; }
int main() { return scaled() - 14; }
