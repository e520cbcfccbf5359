#macro M a, b
#local L
L: add a,b
  jmp L
#endm
 M 1, 2
 M <1,2>, 3
 M 1
 M 1,2,3
#macro DUP a, a
#endm
#macro M
#endm
#define D 1
#macro D
#endm
#macro
#macro 5
#macro N a b
#local
#endm
#macro EX x
first x
#if x
#exitm
#endif
second x
#endm
EX 1
EX 0
#macro LOC
#local A, B, A
#local B
#local 5
A B
#endm
LOC
#macro INNER
#macro NESTED
#endm
#endm
INNER
#local x
#exitm
#endm
#macro OPEN
#if 1
#endm
OPEN
#macro ARGS p, q
[p][q]
#endm
ARGS (1,2), <3,4> more
ARGS a /* comment */ b, "s,t"
ARGS x,
\ARGS y
#macro NOEND
never defined
