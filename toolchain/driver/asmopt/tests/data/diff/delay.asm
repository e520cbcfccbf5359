;	compiler-style fixture: calls with and without a NOP slot, a callee
;	whose first store moves into its callers' slots, if/else arms that
;	begin alike, a branch over a BRA, returns and loops with delay slots
	.PROGRAM delay
	.SECTION P,CODE,ALIGN=2

;-------begin of function _main
_main:
	LDI:32	#H'9800, R15
	LDI:32	#H'9000, R14
	LDI:8	#3, R4
	CALL	_inc
	ST	R4, @(R14, 0)
	LDI:8	#10, R4
	CALL:D	_inc
	NOP
	ST	R4, @(R14, 4)
	LDI:8	#5, R8
	LDI:8	#0, R1
	LDI:8	#0, R2
L_1:
	MOV	R1, R3
	ADD	#1, R1
	ADD	R3, R2
	CMP	#6, R1
	BNE:D	L_1
	NOP
	CALL	_push
	ST	R2, @(R14, 12)
	LDI:8	#2, R9
	ADD	R8, R9
	ST	R9, @(R14, 8)
	LDI:8	#1, R5
	CMP	#1, R5
	BEQ	L_3
	MOV	R5, R6
	ADD	#4, R6
	BRA:D	L_4
	NOP
L_3:
	MOV	R5, R6
	ADD	#7, R6
L_4:
	ST	R6, @(R14, 16)
	CMP	#2, R5
	BNE	L_5
	BRA	L_6
L_5:
	ADD	#1, R6
L_6:
	ST	R6, @(R14, 20)
	LDI:8	#4, R7
	CMP	#4, R7
	BEQ	L_7
	LDI:8	#1, R10
	BRA	L_8
L_7:
	LDI:8	#2, R10
L_8:
	ST	R10, @(R14, 24)
	LDI:8	#0, R11
	CMP	#0, R7
	BEQ	L_9
	BRA	L_10
L_9:
	LDI:8	#9, R11
L_10:
	ST	R11, @(R14, 28)
	LDI:32	#_stop, R12
	CALL	@R12

;-------begin of function _inc
_inc:
	ADD	#1, R4
	RET

;-------begin of function _push
_push:
	ST	R1, @-R15
	LDI:8	#7, R1
	ADD	R1, R8
	LD	@R15+, R1
	RET:D
	NOP

	.SECTION E,CODE,ALIGN=2
_stop:
	NOP
	.END
