; Branches that leave the section: to an import and to labels of other sections.
	.IMPORT ext
	.SECTION CODE0,CODE,LOCATE=0x0F80
before:
	NOP
	.SECTION CODE1,CODE,LOCATE=0x1000
start:
	BRA20 ext,R1
	BRA20 start,R1
	BRA20 after,R2
	BRA20 before,R3
	.SECTION CODE2,CODE,LOCATE=0x1100
after:
	NOP
	.END
