// Shows: a member operator called by an expression.
struct vec {
  int x;
  vec operator+(const vec& o) const { return {x + o.x}; }
};
int add() { vec a{1}, b{2}; return (a + b).x; }
int main() { return add() - 3; }
