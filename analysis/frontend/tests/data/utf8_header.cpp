// The source is ASCII; its header is not.
#include "utf8_header.h"
int use() {
  int x;
  return x + deref();
}
