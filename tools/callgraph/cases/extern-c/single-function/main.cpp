// Shows: a call of an extern "C" function defined in C++.
extern "C" int c_entry() { return 0; }
int main() { return c_entry(); }
