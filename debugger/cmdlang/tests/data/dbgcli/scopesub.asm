; The callee of scope.asm, in a module of its own.
	.PROGRAM scopesub
	.SECTION P,CODE,ALIGN=2
	.EXPORT leaf,inleaf
leaf:	ST RP,@-R15
	ENTER #4
inleaf:	LDI:8 #3,R0
	LEAVE
	LD @R15+,RP
	RET
	.END
