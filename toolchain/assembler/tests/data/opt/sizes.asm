; Sizes the branch optimiser gives, one case per section.
; Branches back within reach and out of it.
	.SECTION CODE1,CODE,LOCATE=0x1000
back:
	.DATAB.B 200,0
	BRA20 back,R1
	BEQ20 back,R2
	CALL20 back,R3
	.DATAB.B 300,0
	BRA20 back,R1
; Two branches that each fit only while the other is short.
	.SECTION CODE2,CODE,LOCATE=0x2000
pair:
	BRA20 over,R1
	.DATAB.B 250,0
	BRA20 pair,R2
	.DATAB.B 2,0
over:
	NOP
; An alignment between a branch and its target.
	.SECTION CODE3,CODE,LOCATE=0x3000
	BRA20 aligned,R1
	ADD R1,R2
	.ALIGN 8
aligned:
	ADD R1,R2
; A word of data, with its label, behind a branch that shrinks.
	.SECTION CODE4,CODE,LOCATE=0x4000
	BRA20 word,R1
word:
	.DATA.W 0x11223344
	LDI #word,R3
; Address loads of 8 and 32 bits, and of a data label defined later.
	.SECTION LOW,CODE,LOCATE=0x80
low:
	LDI #low,R3
	LDI #low_end,R4
low_end:
	.SECTION HIGH,CODE,LOCATE=0x123456
high:
	LDI #high,R3
	LDI #table,R5
	.SECTION TBL,DATA,LOCATE=0xC0
table:
	.DATA.W 1
	.END
