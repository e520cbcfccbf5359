;	compiler-style fixture: loads used at once, an if/else whose arms end
;	alike and begin alike, calls to a function of the same file
	.PROGRAM schedule
	.SECTION P,CODE,ALIGN=2

;-------begin of function _main
_main:
	LDI:32	#H'9800, R15
	LDI:32	#H'9000, R14
	LDI:8	#21, R1
	ST	R1, @(R14, 0)
	LDI:8	#4, R1
	ST	R1, @(R14, 4)
	MOV	R14, R2
	LD	@R2, R1
	ADD	R1, R3
	LDI:8	#4, R5
	LD	@(R14, 4), R6
	ADD	R6, R3
	LDI:8	#17, R7
	MOV	R3, R4
	CALL	_twice
	MOV	R4, R9
	LDI:8	#1, R4
	CMP	#3, R4
	BEQ	L_10
	MOV	R5, R10
	ADD	#1, R10
	ST	R10, @(R14, 8)
	BRA	L_11
L_10:
	MOV	R5, R10
	ADD	#2, R10
	ST	R10, @(R14, 8)
L_11:
	LD	@(R14, 8), R11
	LDI:8	#3, R4
	CALL	_twice
	MOV	R4, R8
	LDI:32	#_stop, R12
	CALL	@R12

;-------begin of function _twice
_twice:
	ST	RP, @-R15
	LDI:8	#1, R6
	LSL	R6, R4
	LD	@R15+, RP
	RET

	.SECTION E,CODE,ALIGN=2
_stop:
	NOP
	.END
