// Shows: two functions of one name in two namespaces, each called from its own.
namespace a {
int run() { return 1; }
int start() { return run(); }
}
namespace b {
int run() { return 2; }
int start() { return run(); }
}
int main() { return a::start() + b::start() - 3; }
