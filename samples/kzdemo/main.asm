; Sample KZ program, module 1 of 2: counts a table down in a loop and calls
; the checksum routine of the other module for every entry.
	.PROGRAM main
	.SECTION P,CODE,ALIGN=2
	.IMPORT checksum
	.EXPORT start,table
start:	LDI:8 #4,R4		; entries to go
loop:	CALL checksum
	ADD #-1,R4
	BNE loop
done:	BRA done
	.SECTION D,DATA,ALIGN=4
table:	.WORD 1,2,3,4
	.END start
