#ifdef X
X is there
#else
X is absent
#endif
