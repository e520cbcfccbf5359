depth 8
#include "i9.asm"
