; The stack in the chip's internal RAM: a push and a pop.
	.PROGRAM ram
	.SECTION P,CODE,ALIGN=2
main:	LDI:32 #0x403FF0,R15
	LDI:8 #5,R0
	ST R0,@-R15
	LD @R15+,R1
done:	BRA done
	.SECTION D,DATA,ALIGN=4
value:	.RES.W 1
	.END main
