; The blocks of the fake's branch trace: at 0x1000 + 16k a load, two NOPs
; and a branch to the next block (the rest of the block is not run).
	.PROGRAM detailbranchsource
	.SECTION P,CODE,ALIGN=2
	.EXPORT main
main:	LD @(R13,R0),R0
	NOP
	NOP
	BRA b1
	NOP
	NOP
	NOP
	NOP
b1:	LD @(R13,R0),R0
	NOP
	NOP
	BRA b2
	NOP
	NOP
	NOP
	NOP
b2:	LD @(R13,R0),R0
	NOP
	NOP
	BRA main
	.SECTION D,DATA,ALIGN=4
value:	.WORD 0
	.END main
