; A relocatable program with a start address, an import and an export.
	.PROGRAM main
	.SECTION CODE,CODE,ALIGN=2
	.IMPORT helper
	.EXPORT start
start:	LDI:8 #10,R1
loop:	ADD #-1,R1
	CALL helper
	BNE loop
	.SECTION VARS,DATA,ALIGN=4
count:	.WORD 0,count
	.RES.W 4
	.END start
