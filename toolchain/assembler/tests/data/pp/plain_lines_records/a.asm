; A plain source: comments, blank lines, directives and continuations.


        .SECTION CODE,CODE,ALIGN=2   ; a comment after a statement
#define COUNT 4
#  Define WIDTH 8
start:  LDI:8   #COUNT,R1   // the count
#if 0
        LDI:8   #0,R2
#else
        LDI:8   #WIDTH,R2
#endif
        .DATA.L 1, \
                2, \
                3
#difine not_a_directive
        CMP     R1,R2       ! "!" is an operator here
#
        .END
