// Shows: a function named in, a keyword of another language the generator reads.
int in() { return 1; }
int enter() { return in(); }
int main() { return enter() - 1; }
