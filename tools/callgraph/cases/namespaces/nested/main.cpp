// Shows: calls between functions of nested namespaces.
namespace outer::inner {
int deep() { return 1; }
}
namespace outer {
int shallow() { return inner::deep(); }
}
int main() { return outer::shallow() - 1; }
