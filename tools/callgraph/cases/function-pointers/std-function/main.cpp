// Shows: a function held in a std::function and called through it.
#include <functional>
int task() { return 0; }
int run(const std::function<int()>& f) { return f(); }
int main() { return run(task); }
