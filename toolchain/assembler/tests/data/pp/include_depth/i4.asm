depth 4
#include "i5.asm"
