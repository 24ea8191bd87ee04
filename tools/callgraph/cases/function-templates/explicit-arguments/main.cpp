// Shows: a function template called with explicit template arguments.
template <int N>
int times(int x) { return N * x; }
int three() { return times<3>(1); }
int main() { return three() - 3; }
