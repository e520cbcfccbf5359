; Absolute and relocatable sections in one module: a fixup inside an
; absolute section, .ORG in an absolute section, the entry label in one.
	.PROGRAM absolute
	.SECTION P,CODE,ALIGN=4
rel:	.DATA.W kc
	.DATA.W ptr
	.SECTION KCONST,CONST,LOCATE=0x3000
kc:	.DATA.W 0x12345678
ptr:	.DATA.W ptr
	.DATA.W rel
	.ORG 0x3010
	.DATA.W 0xCAFEBABE
	.SECTION KCODE,CODE,LOCATE=0x4000
	NOP
start:	BRA start
	.END start
