// Shows: a function-like macro used at file scope before a function, as libraries do to
// silence a compiler's warnings.
#define PUSH_WARNINGS(list)
int helper() { return 0; }
PUSH_WARNINGS(4251)
int user() { return helper(); }
int main() { return user(); }
