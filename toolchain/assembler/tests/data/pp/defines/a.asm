#define A 1
#define A 1
#define A 2
A
#define A(x) x
A
#define F(x) [x]
#define F [y]
F(q)
#undef A
#undef A
#undef __LINE__
__LINE__
#undef
#define
#define (x)
#define G(a,a) a
G(1)
#define H(a, 1) a
#define I(a
#set N 2-3
#set U 3-2
#set M 0xFFFFFFFF
N U M
#set N N*10
N
#set 5 1
#line 100 "other.asm"
__LINE__ __FILE__
#line 200
__LINE__ __FILE__
#line x
#line 300 "third.asm" more
__LINE__
#pragma anything at all
#purge
N __LINE__
__DATE__ __TIME__ __OBJASM__ __CPU_QC44010__ __CPU_KZ__
#define CM 1 /* a comment
 over two lines */
CM
#if CM /* again
 still open */
CM in if
#endif
