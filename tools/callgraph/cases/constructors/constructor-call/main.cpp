// Shows: a constructor called by a declaration, and the function it calls.
int prepare() { return 1; }
struct engine {
  int state;
  engine() : state(prepare()) {}
};
int main() { engine e; return e.state - 1; }
