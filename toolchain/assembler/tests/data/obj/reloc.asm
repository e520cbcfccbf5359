; Relocation expressions: a constant next to a label or $ is folded into
; the offset, SIZEOF of a section is one term, a signed -1 is one byte, and
; entering the chunk's section again continues its text record.
	.SECTION CODE,CODE,ALIGN=4
	.IMPORT ext
top:	.DATA.L top+4,top-3,$+8
	.DATA.L SIZEOF CODE
	.SECTION CODE,CODE,ALIGN=4
	.DATA.L ext*(-1)
	.END
