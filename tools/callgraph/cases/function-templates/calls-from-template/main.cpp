// Shows: a function template whose body calls an ordinary function.
int helper() { return 1; }
template <typename T>
T wrapped(T x) { return x + helper(); }
int main() { return wrapped(1) - 2; }
