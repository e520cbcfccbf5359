; The helper module: a routine and a table that the main module uses.
	.PROGRAM helper
	.SECTION P,CODE,ALIGN=2
	.EXPORT helper,table
helper:	RET
	.SECTION C,CONST,ALIGN=4
table:	.DATA.W H'11223344
	.END
