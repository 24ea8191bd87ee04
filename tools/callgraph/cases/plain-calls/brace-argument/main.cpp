// Shows: a call made inside a brace-initialised argument.
struct point { int x, y; };
int width() { return 3; }
int area(point p) { return p.x * p.y; }
int main() { return area({width(), 0}); }
