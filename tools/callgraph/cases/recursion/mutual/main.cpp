// Shows: two functions that call each other.
bool is_odd(int n);
bool is_even(int n) { return n == 0 ? true : is_odd(n - 1); }
bool is_odd(int n) { return n == 0 ? false : is_even(n - 1); }
int main() { return is_even(4) ? 0 : 1; }
