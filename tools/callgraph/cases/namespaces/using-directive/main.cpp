// Shows: a call of a function found through a using-directive.
namespace tools {
int measure() { return 0; }
}
using namespace tools;
int main() { return measure(); }
