// A template's call that depends on its argument, members the compiler
// makes, destructors marked noexcept or not, an unnamed namespace and an
// alias of a namespace.
namespace outer {
namespace inner {
int twice(int v) { return v + v; }
int pick(int v) { return v; }
int pick(int v, int w) { return v + w; }
}  // namespace inner
namespace {
int hidden() { return 1; }
}  // namespace
namespace in = inner;
template <typename T> class Box {
 public:
  ~Box() {}
  T f() const { return inner::twice(v_) + in::pick(v_, v_); }
  T v_{};
};
class Made {
 public:
  Made() = default;
};
}  // namespace outer
int run() {
  outer::Box<int> b;
  outer::Box<int> c = b;
  outer::Made m;
  return b.f() + c.f() + outer::hidden();
}
#define KEEPS noexcept
struct Kept {
  ~Kept() KEEPS {}
};
void keep() { Kept k; }
