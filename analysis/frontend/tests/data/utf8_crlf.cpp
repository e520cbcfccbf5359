// UTF-8 names: 関数 has a form in code page 932, größe none.
#define TWICE(x) \
  ((x) * 2)
int größe(int n) { return TWICE(n); }
int 関数(int n) { return größe(n) + 1; }
int caller() { return 関数(1); }
