// The source names none of the family's words itself.
#include "kz_io.h"
void isr(void) { port = port + 1; }
