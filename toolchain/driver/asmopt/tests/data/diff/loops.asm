;	compiler-style fixture: nested counting loops over a table in memory,
;	long branches and a long call
	.PROGRAM loops
	.SECTION P,CODE,ALIGN=2

;-------begin of function _main
_main:
	LDI:32	#H'9800, R15
	LDI:32	#H'9000, R14
	LDI:8	#0, R8
	LDI:8	#0, R1
L_20:
	MOV	R1, R2
	LSL	#2, R2
	ADD	R14, R2
	ST	R1, @R2
	ADD	#1, R1
	CMP	#8, R1
	BLT20	L_20, R12
	LDI:8	#0, R9
	LDI:8	#3, R3
L_21:
	LDI:8	#0, R1
	MOV	R14, R2
L_22:
	LD	@R2, R4
	ADD	#4, R2
	ADD	R4, R9
	ADD	#1, R1
	CMP	#8, R1
	BNE	L_22
	ADD	#-1, R3
	CMP	#0, R3
	BNE20	L_21, R12
	CALL20	_add3, R12
	MOV	R9, R10
	LD	@(R14, 28), R11
	CMP	#0, R11
	BEQ20	L_23, R12
	ADD	#5, R10
L_23:
	BRA20	L_24, R12
	LDI:8	#77, R10
L_24:
	LDI:32	#_stop, R12
	CALL	@R12

;-------begin of function _add3
_add3:
	ADD	#3, R8
	RET

	.SECTION E,CODE,ALIGN=2
_stop:
	NOP
	.END
