// Shows: a static member function of a class template.
template <typename T>
struct factory {
  static T make() { return T{}; }
};
int build() { return factory<int>::make(); }
int main() { return build(); }
