// Shows: a function named interface, a keyword of another language the generator reads.
int interface() { return 1; }
int use() { return interface(); }
int main() { return use() - 1; }
