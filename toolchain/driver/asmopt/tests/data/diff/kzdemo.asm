; The bundled sample's two modules in one source, ending at _stop: counts a
; table down in a loop and calls the checksum routine for every entry.
	.PROGRAM kzdemo
	.SECTION P,CODE,ALIGN=2
	.EXPORT start,table
start:	LDI:8 #4,R4		; entries to go
loop:	CALL checksum
	ADD #-1,R4
	BNE loop
	LDI:32 #_stop,R12
	CALL @R12
checksum:
	ADD #1,R5
	RET
	.SECTION D,DATA,ALIGN=4
table:	.WORD 1,2,3,4
	.SECTION E,CODE,ALIGN=2
_stop:	NOP
	.END start
