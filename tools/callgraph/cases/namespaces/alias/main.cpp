// Shows: a call through a namespace alias.
namespace long_library_name {
int work() { return 0; }
}
namespace lib = long_library_name;
int main() { return lib::work(); }
