; Structure and module directive errors: no object is written.
	.STRUCT
S	.STRUCT
A:	.BYTE 1
	NOP
	.ALIGN 4
	.END
T	.ENDS
S	.STRUCT
	.SECTION C,CODE
	S <1,2>
	S <1
	S 1>
	.ENDS
Z	.ENDS
	NOP
	.LIBRARY
	.LIBRARY lib
	.DEBUG
	.DEBUG MAYBE
	.DEBUG ON OFF
	.DATA.X 1
	.FLOAT.D 1.0
	.DATA. 1
	.ALIGN 0
	.END
