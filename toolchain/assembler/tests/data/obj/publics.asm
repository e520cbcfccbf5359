; Absolute publics of several sizes, no externals or libraries, no start
; address; text split at .ALIGN and a large .DATAB as one text record.
	.SECTION TABLE,CONST,LOCATE=0x4000
	.EXPORT small,mid,big,neg,first
small	.EQU 0x7F
mid	.EQU 300
big	.EQU 0x12345678
neg	.EQU -1
first:	.BYTE 1,2,3
	.ALIGN 4
	.HALF 0x1234
	.DATAB.B 600,0xAA
	.SDATA "ok\n"
	.END
