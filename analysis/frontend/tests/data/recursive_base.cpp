// A template whose base names the template itself.
template <int N> struct Count : Count<N - 1> {
  int n = N;
};
template <> struct Count<0> {};
int three() { return Count<3>().n; }
