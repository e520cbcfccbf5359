; main calls outer, which keeps RP in its frame and calls the leaf inner twice.
	.PROGRAM frames
	.SECTION P,CODE,ALIGN=2
	.EXPORT main,outer,inner,done,intr
main:	LDI:32 #stktop,R15
	MOV R15,R14
	LDI:8 #0,R4
	CALL outer
after:	LDI:8 #7,R5
done:	BRA done
outer:	ST RP,@-R15
	ENTER #8
	LDI:8 #1,R0
	CALL inner
back1:	LDI:8 #2,R0
	CALL inner
back2:	LEAVE
	LD @R15+,RP
	RET
inner:	ENTER #4
	ADD #1,R4
	LDI:8 #3,R1
	LEAVE
	RET
intr:	ADD #1,R6
	RETI
	.SECTION D,DATA,ALIGN=4
stack:	.RES.W 60
stktop:	.RES.W 4
	.END main
