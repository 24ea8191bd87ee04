// Shows: anonymous-namespace functions of the same name in two units.
namespace {
int helper() { return 2; }
}
int second() { return helper(); }
