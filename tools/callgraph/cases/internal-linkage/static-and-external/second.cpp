// Shows: a static function and an external one of the same name in two units.
int helper() { return 2; }
int second() { return helper(); }
