; The main module: calls a routine of the other module and keeps the
; address of its table.
	.PROGRAM main
	.SECTION P,CODE,ALIGN=2
	.IMPORT helper,table
	.EXPORT start
start:	CALL helper
	NOP
	.SECTION D,DATA,ALIGN=4
ptr:	.DATA.W table
	.END start
