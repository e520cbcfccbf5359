// -DX -DX=2 -DY -UY -DZ=zz
X Y Z
#define A A
A
#define B C
#define C B
B C
#define L 1+L
L and more L
#define S(x) #x
S(5)
#define P(x) [x]
P( a ) P((1,2)) P(  a  b  )
#define J(x,y) x##y
J(ab,cd)
#define Q(x,y) x y
Q(1) Q(1,2,3)
before P after
P(,1)
P(1
#define E() empty
E() E( )
#define K k_body
\K \P(1) \NOTAMACRO
__FILE__
#line 7 "src\a.asm"
__FILE__
H'FF
#define H nope
H'FF h'10 b'1 Q'7 D'9 F'1.0 H
defined X defined(X) defined((X)) defined NOPE defined
defined(
#if defined(X) && !defined(Y)
X is there
#endif
#define N1 1
#define N2 N1+N1
N2
#define MULTI line \
  continued
MULTI
#define ARGS(a) <a>
ARGS(first \
 second)
after the joint
#define T "•\" X‚`‚a
T X‚` "•\" X
#if ‚ 
#endif
