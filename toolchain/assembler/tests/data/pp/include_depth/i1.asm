depth 1
#include "i2.asm"
