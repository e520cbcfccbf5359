


 .SECTION CODE,CODE,ALIGN=2  


start: LDI:8 #4,R1  



 LDI:8 #8,R2

 .DATA.L 1, \
 2, \
 3
#difine not_a_directive
 CMP R1,R2 ! "!" is an operator here

 .END
