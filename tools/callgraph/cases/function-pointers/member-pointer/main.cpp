// Shows: a member function called through a pointer to member.
struct motor {
  int spin() { return 0; }
};
int drive(motor& m, int (motor::*action)()) { return (m.*action)(); }
int main() { motor m; return drive(m, &motor::spin); }
