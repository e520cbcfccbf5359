; The default listing: sections, data, a macro call, includes and a
; cross-reference.
	.PROGRAM demo
	.SECTION CODE1,CODE,ALIGN=4
	.EXPORT start
	.IMPORT ext
#macro MAC a
	NOP
	ADD	#a,R1
#endm
start:	NOP
	MAC	1
	.DATA.W	1,2,3,start,ext
#include "inc/part.asm"
#include "inc/part.asm"
	.ALIGN	8
	.SDATA	"abc","de"
	.RES.H	3
	.DATAB.H	2,0x1234
	.SDATAB	2,"xy"
	.SECTION	TABLE,DATA,LOCATE=0x8000
val	.EQU	5
	.DATA.B	val,-1
	.SKIP	2
	.ORG	0x8010
	.END	start
