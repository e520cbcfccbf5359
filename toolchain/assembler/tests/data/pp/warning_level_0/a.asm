#define A 1 extra_is_fine
#undef A extra
#if 7/0
#endif
