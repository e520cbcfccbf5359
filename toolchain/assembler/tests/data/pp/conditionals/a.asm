#if 0
false branch
#else
else branch
#endif
#if 1
taken
#elif 1 +* 2
not taken
#else
not taken either
#endif
#ifdef
#endif
#ifndef UNDEFINED
#if UNDEFINED_NAME
no
#elif 2 > 1
elif taken
#endif
#endif
#else
#elif 1
#if 1
#include "inner.asm"
#endif
#if
#endif
#if (1
#endif
#if 1 2
#endif
#if 1 = 2
#endif
#if 0
#if 1
nested
#endif
#endif
#endif junk is ignored
#if 1
open at the end
