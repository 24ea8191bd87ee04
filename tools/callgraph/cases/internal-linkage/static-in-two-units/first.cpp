// Shows: static functions of the same name in two units, each called in its own.
static int helper() { return 1; }
int first() { return helper(); }
