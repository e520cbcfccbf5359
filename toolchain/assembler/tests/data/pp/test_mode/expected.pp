; A plain source: comments, blank lines, directives and continuations.
;S>2
 .SECTION CODE,CODE,ALIGN=2 ; a comment after a statement
;M>2
start: LDI:8 #4,R1  
;M>1
;X>1
;M>1
 LDI:8 #8,R2
;M>1
 .DATA.L 1, \
 2, \
 3
#difine not_a_directive
 CMP R1,R2 ! "!" is an operator here
;S>1
 .END
