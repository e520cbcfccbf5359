; .EQU values from labels: in an absolute section the symbol is the label's
; address plus the offset (0x106), in a relocatable one a label at an
; offset in the section (a fixup on P + 6); constants stay constants, and
; a negative one keeps its sign (the signed comparison gives 1).
neg	.EQU -1
	.SECTION A,DATA,LOCATE=0x100
lab:	.WORD 1
	.WORD (neg < 0)
x	.EQU lab+6
	.SECTION P,CODE,ALIGN=2
here:	NOP
y	.EQU here+6
n	.EQU 4
m	.EQU n*2
	LDI:32 #x,R1
	LDI:32 #y,R2
	LDI:8 #m,R3
	.END
