// Shows: an overloaded operator<< called in a chain.
struct sink { int total = 0; };
sink& operator<<(sink& s, int v) { s.total += v; return s; }
int pour() { sink s; s << 1 << 2; return s.total; }
int main() { return pour() - 3; }
