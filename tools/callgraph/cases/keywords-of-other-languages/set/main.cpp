// Shows: a function named set, a keyword of another language the generator reads.
int set(int x) { return x; }
int store() { return set(1); }
int main() { return store() - 1; }
