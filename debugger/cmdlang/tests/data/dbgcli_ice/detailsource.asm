; Ten halfword instructions at 0x1000, every fourth a load: the code the
; fake's cycle trace runs through.
	.PROGRAM detailsource
	.SECTION P,CODE,ALIGN=2
	.EXPORT main
main:	NOP
	NOP
	NOP
	LD @(R13,R0),R0
next:	NOP
	NOP
	NOP
	LD @(R13,R0),R0
last:	NOP
	NOP
	.SECTION D,DATA,ALIGN=4
value:	.WORD 0
	.END main
