; Stores 0x10, 0x20 and 0x30 as words at table, then runs on past mark.
	.PROGRAM prog
	.SECTION P,CODE,ALIGN=2
	.EXPORT main,mark,table
main:	LDI:32 #table,R1
	LDI:8 #16,R0
	ST R0,@R1
	LDI:8 #32,R2
	ADD #4,R1
	ST R2,@R1
	LDI:8 #48,R3
	ADD #4,R1
	ST R3,@R1
	NOP
	NOP
	NOP
	NOP
	NOP
mark:	LDI:8 #1,R4
	LDI:8 #2,R5
done:	BRA done
	.SECTION D,DATA,ALIGN=4
table:	.WORD 0,0,0,0
	.END main
