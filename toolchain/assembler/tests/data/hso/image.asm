; Code and data of relocatable sections for the hard-simulator images.
	.SECTION CODE,CODE,ALIGN=4
	.IMPORT far
start:	LDI:8 #10,R1
	NOP
	ADD #-1,R1
	.ORG 0x100
	NOP
	.SECTION VARS,DATA,ALIGN=4
	.ORG 0x200
	.BYTE 0x12
	.BYTE 0x34
	.WORD far,start
	.HALF 0x5566
	.FLOAT 1.5
	.DOUBLE 2.0
	.SDATA "hi!"
	.SECTION K,CONST
	.FDATAB 2,1.0
	.DATAB.B 3,0xAB
	.END
