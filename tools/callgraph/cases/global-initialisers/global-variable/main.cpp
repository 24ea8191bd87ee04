// Shows: a call made by the initialiser of a global variable, before main.
int configure() { return 2; }
int setting = configure();
int main() { return setting - 2; }
