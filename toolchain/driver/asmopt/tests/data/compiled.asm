;	KZ Family VELTRIX C/C++ Compiler output of compiled.c
	.PROGRAM	compiled
	.SECTION	P,CODE,ALIGN=2
	.EXPORT	_sum
	.EXPORT	_pick
	.IMPORT	_ext

;-------begin of function _sum
_sum:
	LDI:8	#0, R4
L_1:
	LD	@R5+, R6		; a[i]
	ADDN	R6, R4
	ADD2	#-1, R7
	CMP	#0, R7
	BNE	L_1
	MOV	R4, R0
	RET

;-------begin of function _pick
_pick:
	ST	RP, @-R15
	ENTER	#8
;-------volatile access
	ST	R4, @(R14, -4)
	CALL	_ext
	LDI:32	#L_50001, R13
	LSL	#2, R4
	LD	@(R13, R4), R12
;-------table jump
	JMP	@R12
	.ALIGN	4
;-------begin of branch table
L_50001:
	.DATA.L	L_10
	.DATA.L	L_11
;-------end of branch table
L_10:
	LDI:8	#1, R4
	BRA	L_12
L_11:
;-------begin of asm block
	NOP		; from the source
	ANDCCR	#0xEF
;-------end of asm block
	LDI:8	#2, R4
L_12:
	MOV	R4, R0
	LEAVE
	LD	@R15+, RP
	RET:D
	NOP
	.END
