;	compiler-style fixture: compares with zero, repeated transfers and
;	definitions, a register copy, bit operations and chained branches; a
;	label that code falls into after a merged block
	.PROGRAM peephole
	.SECTION P,CODE,ALIGN=2

;-------begin of function _main
_main:
	LDI:32	#H'9800, R15
	LDI:32	#H'9000, R14
	LDI:8	#5, R2
	LDI:8	#3, R3
	ADDN	R2, R3
	CMP	#0, R3
	BEQ	L_1
	LDI:8	#1, R0
L_1:
	LDI:8	#12, R4
	AND	R4, R5
	CMP	#0, R5
	BNC	L_2
	LDI:8	#9, R0
L_2:
	LD	@(R14, 4), R1
	ST	R1, @(R14, 4)
	ST	R3, @(R14, 8)
	LD	@(R14, 8), R3
	LDI	#5, R6
	LDI	#6, R6
	ST	R6, @(R14, 12)
	LDI	#6, R6
	ST	R6, @(R14, 16)
	LDI:8	#7, R7
	ADD	#2, R7
	MOV	R7, R9
	LDI:8	#0, R7
	ST	R7, @(R14, 20)
	LDI:8	#H'FF, R1
	STB	R1, @(R14, 24)
	MOV	R14, R5
	ADD	#12, R5
	ADD	#12, R5
	BAND	#H'F0, @R5
	BAND	#H'3F, @R5
	BOR	#H'01, @R5
	BOR	#H'08, @R5
	LDI:8	#4, R10
	CMP	#4, R10
	BEQ	L_3
	LDI:8	#99, R10
L_3:
	BNE	L_4
	ADD	#1, R10
	BRA	L_5
L_4:
	ADD	#3, R10
L_5:
	CMP	#1, R2
	BEQ	L_6
	ADD	#1, R0
L_7:
	ADD	#2, R0
L_6:
	LD	@(R14, 4), R8
	LD	@(R14, 12), R11
	LDUB	@(R14, 24), R13
	LDI:32	#_stop, R12
	CALL	@R12

	.SECTION E,CODE,ALIGN=2
_stop:
	NOP
	.END
