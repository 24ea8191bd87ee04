// Shows: a static function and an external one of the same name in two units.
static int helper() { return 1; }
int first() { return helper(); }
