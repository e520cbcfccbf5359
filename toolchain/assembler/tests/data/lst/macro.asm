; Macro expansions: object code beside the call (EXPOBJ), then the
; expansion's own lines after .LIST EXP; -lexp decides instead when given.
	.SECTION CODE1,CODE,ALIGN=2
#macro TWICE a
	ADD	#a,R1
	ADD	#a,R2
#endm
#macro NOTHING
#endm
	TWICE	1
	NOTHING
	NOTHING
	TWICE	R3
	.LIST	EXP
	TWICE	2
	.LIST	NOEXP
	TWICE	3
	.END
