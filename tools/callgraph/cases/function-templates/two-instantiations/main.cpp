// Shows: one function template called with two types; the two instances are one function.
template <typename T>
T twice(T x) { return x + x; }
int whole() { return twice(2); }
double half() { return twice(0.25); }
int main() { return whole() + static_cast<int>(half() * 2) - 5; }
