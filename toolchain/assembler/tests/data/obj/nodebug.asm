; -g with no symbol to describe: the debug part is still there, with an
; empty debug-name area, and the symbol index has no entry.
	.SECTION CODE,CODE,ALIGN=2
	NOP
	NOP
	.END
