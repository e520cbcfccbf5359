depth 6
#include "i7.asm"
