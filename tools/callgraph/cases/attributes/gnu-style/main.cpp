// Shows: a call of a function with a GNU __attribute__ between its return type and its name.
int __attribute__((noinline)) careful() { return 0; }
int main() { return careful(); }
