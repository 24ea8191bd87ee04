// Shows: an extern "C" function calling a C++ function.
int cpp_helper() { return 0; }
extern "C" int bridge() { return cpp_helper(); }
int main() { return bridge(); }
