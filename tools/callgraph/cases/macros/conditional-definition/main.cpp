// Shows: a function defined twice under a preprocessor condition; one body is compiled.
int fast() { return 1; }
int slow() { return 2; }
#if defined(__GNUC__)
int choose() { return fast(); }
#else
int choose() { return slow(); }
#endif
int main() { return choose() - 1; }
