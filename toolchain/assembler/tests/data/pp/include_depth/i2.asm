depth 2
#include "i3.asm"
