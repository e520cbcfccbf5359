#include "i1.asm"
back at the top
