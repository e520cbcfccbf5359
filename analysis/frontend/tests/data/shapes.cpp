// A namespace, an abstract base, a derived class and overloads.
#if __cplusplus < 201103L
#error a C++11 parser is needed
#endif

namespace geo {

class Shape {
 public:
  virtual ~Shape() {}
  virtual double area() const = 0;
  int id() const { return id_; }

 protected:
  int id_ = 0;
};

class Square : public Shape {
 public:
  explicit Square(double s) : side_(s) {}
  double area() const override { return side_ * side_; }

 private:
  double side_;
};

int f(int x) { return x + 1; }
int f(char c) { return c; }

}  // namespace geo

int main() {
  geo::Square s(2.0);
  return geo::f(1) + geo::f('a') + static_cast<int>(s.area());
}
