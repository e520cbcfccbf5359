; Sample KZ program, module 2 of 2: the checksum routine, which counts its
; calls and stores the count in result.
	.PROGRAM sum
	.SECTION P,CODE,ALIGN=2
	.EXPORT checksum
	.IMPORT table
checksum:
	ADD #1,R5
	LDI:32 #result,R6
	ST R5,@R6
	RET
	.SECTION B,DATA,ALIGN=4
result:	.RES.W 1
ref:	.WORD table
	.END
