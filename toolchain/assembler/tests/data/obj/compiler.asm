; Compiler output with its own debug directives (-g): their records are the
; debug part, the debug-name area stands behind the start and unit records,
; and the external, static and global debug symbols make the symbol index.
; The unit header takes its tool tag, result level (W) and option byte
; (F and L) from ._LANGUAGE.
	._LANGUAGE C_VA20, W, L, F
	._FILE "m.c",1
	.SECTION P,CODE,ALIGN=2
	.EXPORT _main
	._SYMBOL "main",F,1,E,"_main",F
	._SYMBOL "helper",F,1,S,"_helper",F
	._SYMBOL "g",G,0,E
_main:
	._LINE 1,3
	NOP
	._LINE 1,4
	NOP
_helper:
	NOP
	.END
