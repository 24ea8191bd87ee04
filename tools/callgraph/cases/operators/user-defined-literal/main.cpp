// Shows: a user-defined literal operator called by a literal.
constexpr long long operator""_km(unsigned long long v) { return static_cast<long long>(v) * 1000; }
long long distance() { return 3_km; }
int main() { return distance() == 3000 ? 0 : 1; }
