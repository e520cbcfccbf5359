; Directive errors: no object is written.
	.SECTION C,CODE
	.SECTION C,DATA
	.DATA.Q 1
	.BYTE.W 2
	.BYTE 256
	.ALIGN 3
	.EXPORT nowhere		; an export the object cannot carry
