// Shows: a call of a function brought in by a using-declaration.
namespace tools {
int measure() { return 0; }
}
using tools::measure;
int main() { return measure(); }
