// A header with a name in UTF-8 before its fault.
inline int 値() { return 1; }
inline int deref() {
  int* p = nullptr;
  return *p;
}
