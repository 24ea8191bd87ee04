// Shows: a macro whose expansion calls a function.
int log_line(int n) { return n; }
#define LOG(n) log_line(n)
int report() { return LOG(0); }
int main() { return report(); }
