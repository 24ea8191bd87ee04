// Shows: a macro named like a function, used where the function is not called.
int limit() { return 4; }
#define limit 9
int bound() { return limit; }
#undef limit
int main() { return bound() - 9 + limit() - 4; }
