// Shows: a template no one instantiates, beside an ordinary call.
int used() { return 0; }
template <typename T>
T unused(T x) { return x + used(); }
int main() { return used(); }
