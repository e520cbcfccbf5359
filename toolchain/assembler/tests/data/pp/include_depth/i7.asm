depth 7
#include "i8.asm"
