// Shows: a member of a class template declared in the class and defined out of line.
#pragma once
template <typename T>
struct box {
  T value{};
  void set(T v);
};
template <typename T>
void box<T>::set(T v) {
  value = v;
}
