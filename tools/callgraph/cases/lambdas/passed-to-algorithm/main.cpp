// Shows: a lambda handed to a standard algorithm, calling a function for each element.
#include <algorithm>
#include <vector>
int weigh(int x) { return x; }
int total() {
  std::vector<int> v{1, 2, 3};
  int sum = 0;
  std::for_each(v.begin(), v.end(), [&](int x) { sum += weigh(x); });
  return sum;
}
int main() { return total() - 6; }
