// Shows: a macro that defines functions, and calls of them.
#define DEFINE_GETTER(name, value) \
  int name() { return value; }
DEFINE_GETTER(width, 3)
DEFINE_GETTER(height, 4)
int area() { return width() * height(); }
int main() { return area() - 12; }
