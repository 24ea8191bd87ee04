// Shows: a call of a function in an inline namespace, named without it.
namespace lib {
inline namespace v2 {
int version() { return 2; }
}
}
int main() { return lib::version() - 2; }
