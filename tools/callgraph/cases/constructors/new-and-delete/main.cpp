// Shows: a constructor and a destructor called by new and delete.
int opened() { return 1; }
int closed() { return 0; }
struct file {
  file() { opened(); }
  ~file() { closed(); }
};
int main() {
  file* f = new file;
  delete f;
  return 0;
}
