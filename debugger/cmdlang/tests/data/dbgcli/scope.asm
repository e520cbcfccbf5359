; main calls leaf of the second module, which keeps RP in its frame.
	.PROGRAM scope
	.SECTION P,CODE,ALIGN=2
	.IMPORT leaf
	.EXPORT main
main:	LDI:32 #stktop,R15
	MOV R15,R14
	CALL leaf
done:	BRA done
	.SECTION D,DATA,ALIGN=4
stack:	.RES.W 16
stktop:	.RES.W 4
	.END main
