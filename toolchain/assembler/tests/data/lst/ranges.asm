; Targets out of reach: one 541 per expression, whichever phases encode it.
	.SECTION P,CODE,LOCATE=0x1000
	BRA 0x1200
	BEQ:D 0x1400
	NOP
	CALL 0x100000
	LDI:8 #300,R1
	.END
