// Shows: a call made as a statement of its own.
void step() {}
int main() {
  step();
  return 0;
}
