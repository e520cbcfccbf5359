; Floating data: literals, a hexadecimal image and a repeated value.
	.SECTION K,CONST
	.FLOAT 1.5,0x3FC00000
	.DOUBLE 2.0
	.FDATAB 2,1.0
	.END
