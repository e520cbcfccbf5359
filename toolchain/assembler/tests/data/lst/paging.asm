; Pages: .SPACE stops at the end of a page; a .PAGE right after a page
; heading does nothing.
	.SECTION CODE1,CODE,ALIGN=2
	NOP
	.SPACE	70
	NOP
	NOP
	.PAGE
	.PAGE
	NOP
	.END
