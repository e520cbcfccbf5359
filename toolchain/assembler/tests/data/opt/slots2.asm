; Delay slots behind a label, a jump register written first, hazards.
	.SECTION CODE1,CODE,LOCATE=0x1000
	ADD R1,R2
start:
	BRA:D start
	NOP
	ADD R1,R3
	JMP:D @R3
	NOP
	ANDCCR #0xFE
	BEQ start
	LD @R1,R2
	ADD R2,R4
	.END
