// Shows: a function named get, a keyword of another language the generator reads.
int get() { return 1; }
int fetch() { return get(); }
int main() { return fetch() - 1; }
