// Shows: a function template and its explicit specialisation, each called once.
template <typename T>
int kind(T) { return 1; }
template <>
int kind<char>(char) { return 2; }
int of_int() { return kind(3); }
int of_char() { return kind('c'); }
int main() { return of_int() + of_char() - 3; }
