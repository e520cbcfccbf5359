; main loops counting in R4; the handler of interrupt 16 counts its entries in R6.
	.PROGRAM irq
	.SECTION P,CODE,ALIGN=2
	.EXPORT main,loop,handler,vectors
main:	LDI:32 #stktop,R15
	LDI:8 #0,R4
	LDI:8 #0,R6
loop:	ADD #1,R4
	BRA loop
handler:	ADD #1,R6
	RETI
	.SECTION D,DATA,ALIGN=4
vectors:	.RES.B 1024
stack:	.RES.W 60
stktop:	.RES.W 4
	.END main
