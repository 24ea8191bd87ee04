// Shows: a free operator called by a comparison.
struct id { int n; };
bool operator==(const id& a, const id& b) { return a.n == b.n; }
int same() { return id{1} == id{1} ? 1 : 0; }
int main() { return same() - 1; }
