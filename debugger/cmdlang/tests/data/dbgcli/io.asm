; The program sets an interrupt control register and the standby control
; register, which lie in the chip's on-chip I/O area.
	.PROGRAM io
	.SECTION P,CODE,ALIGN=2
main:	LDI:20 #0x401,R1
	LDI:8 #0x12,R0
	STB R0,@R1
	LDI:20 #0x481,R1
	LDI:8 #0x10,R0
	STB R0,@R1
done:	BRA done
	.SECTION D,DATA,ALIGN=4
spare:	.RES.W 1
	.END main
