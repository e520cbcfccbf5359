depth 5
#include "i6.asm"
