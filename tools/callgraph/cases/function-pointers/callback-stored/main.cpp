// Shows: a callback stored in a struct and called later.
struct handler { int (*on_event)(int); };
int react(int n) { return n - 1; }
int fire(const handler& h) { return h.on_event(1); }
int main() { handler h{react}; return fire(h); }
