// Templates, a lambda and overloads with a short result type.
struct A {
  int v;
};
A make(int v) { return A{v}; }
A make(double v) { return A{static_cast<int>(v)}; }
template <typename T> T twice(T v) { return v + v; }
template <typename T> class Box {
 public:
  T get() const { return v_; }
  template <typename U> U as() const { return static_cast<U>(v_); }

 private:
  T v_{};
};
int run() {
  Box<int> b;
  auto add = [](int x) { return make(x).v; };
  return add(1) + twice(2) + b.get() + b.as<int>() + make(1.5).v;
}
