// Shows: a function named signal, a keyword of another language the generator reads.
int signal() { return 1; }
int raise_it() { return signal(); }
int main() { return raise_it() - 1; }
