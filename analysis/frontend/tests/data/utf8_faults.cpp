// 日本語のコメント: a class with faults
#include <vector>
class Counter {
 public:
  int get(int i) const {
    int a[4] = {0, 1, 2, 3};
    return a[i + 4 * (i == 0)];
  }
  int bad() const {
    int* p = nullptr;
    return *p;
  }
};
int 関数() { int x; return x; }
int arr() { int b[3]; b[3] = 1; return b[0]; }
