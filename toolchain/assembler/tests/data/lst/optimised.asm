; Instructions the optimiser moved, filled and changed.
	.SECTION CODE1,CODE,LOCATE=0x1000
start:
	LD @R1,R2
	ADD R2,R3
	ADD R5,R6
	LD @R7,R8
	ADD R8,R9
	ADD R1,R4
	JMP:D @R3
	NOP
next:
	CMP R1,R2
	BEQ:D start
	NOP
	.END
