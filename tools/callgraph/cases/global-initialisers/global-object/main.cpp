// Shows: a global object's constructor, called before main.
int announce() { return 0; }
struct registry {
  registry() { announce(); }
};
registry instance;
int main() { return 0; }
