// Shows: calls into and within an anonymous namespace.
namespace {
int hidden() { return 1; }
int also_hidden() { return hidden(); }
}
int main() { return also_hidden() - 1; }
