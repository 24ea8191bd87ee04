// Shows: a function named function, a keyword of another language the generator reads.
int function() { return 1; }
int caller() { return function(); }
int main() { return caller() - 1; }
