// Shows: a local variable named like a function in another namespace.
namespace engine {
int start() { return 1; }
}
int run() {
  int start = 2;
  return start;
}
int main() { return run() + engine::start() - 3; }
