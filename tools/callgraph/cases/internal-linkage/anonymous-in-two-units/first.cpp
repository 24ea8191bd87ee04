// Shows: anonymous-namespace functions of the same name in two units.
namespace {
int helper() { return 1; }
}
int first() { return helper(); }
