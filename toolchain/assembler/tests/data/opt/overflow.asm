; Data past the end of the address space, with no branch to resize.
	.SECTION CODE1,CODE,LOCATE=0xFFFFFFF0
	.DATAB.B 40,0
	.END
