; -g on a plain source: debug symbols of every kind (public, local and
; external labels, public and local absolute values of two sizes), none for
; what is defined under .DEBUG OFF or only declared as an import, and the
; line table of the instructions.
	.PROGRAM dbg
	.SECTION CODE,CODE,ALIGN=2
	.IMPORT ext,unused
	.EXPORT entry,limit
limit	.EQU 300
mask	.EQU 0x7F
entry:	LDI:8 #10,R1
again:	ADD #-1,R1
	.DEBUG OFF
hidden:	CALL ext
	.DEBUG ON
	BNE again
	.SECTION VARS,DATA,ALIGN=4
count:	.WORD 0
	.END entry
