// Shows: a destructor called where an object's scope ends, never written as a call.
int release() { return 0; }
struct guard {
  ~guard() { release(); }
};
int scope() {
  guard g;
  return 0;
}
int main() { return scope(); }
