; Instructions of an included file make a chunk of their own that names the
; include file; with -g the line table groups the lines by file.
	.SECTION CODE,CODE,ALIGN=2
first:	NOP
#include "include_part.inc"
	NOP
	.END
