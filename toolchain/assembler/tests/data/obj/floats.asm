; Floating data: literals, hexadecimal images (a double's read as a 64-bit
; constant) and a repeated value.
	.SECTION K,CONST
	.FLOAT 1.5,0x3FC00000
	.DOUBLE 2.0,H'3FF0000000000001
	.FDATAB 2,1.0
	.END
