// A union's members are read as plain members.
union Value {
  int i;
  float f;
};
int get(Value v) { return v.i; }
