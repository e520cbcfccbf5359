depth 3
#include "i4.asm"
