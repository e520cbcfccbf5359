; A repeating interrupt 16: loop counts in R4, mloop clears the I flag
; around three of its instructions; handler and slow (longer than the
; shortest periods) count their entries in R6.
	.PROGRAM repeat
	.EXPORT main,loop,masked,mloop,handler,slow,vectors
	.SECTION D,DATA,ALIGN=4
vectors:	.RES.B 1024
	.RES.W 64
stktop:	.RES.W 4
	.SECTION P,CODE,ALIGN=2
main:	LDI:32 #stktop,R15
	LDI:8 #0,R4
	LDI:8 #0,R6
loop:	ADD #1,R4
	BRA loop
masked:	LDI:32 #stktop,R15
	LDI:8 #0,R4
	LDI:8 #0,R6
mloop:	ANDCCR #0xEF
	ADD #1,R4
	ADD #2,R4
	ADD #3,R4
	ORCCR #0x10
	BRA mloop
handler:	ADD #1,R6
	RETI
slow:	ADD #1,R6
	ADD #1,R7
	ADD #1,R7
	ADD #1,R7
	ADD #1,R7
	ADD #1,R7
	NOP
	NOP
	RETI
	.END main
