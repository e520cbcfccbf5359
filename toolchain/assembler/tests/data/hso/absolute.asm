; Absolute sections: words count from each section's start.
	.SECTION ROM,CODE,LOCATE=0x1000
	NOP
	LDI:8 #1,R2
	.SECTION RAM,DATA,LOCATE=0x2000
	.BYTE 1
	.ORG 0x2006
	.BYTE 2,3
	.ALIGN 8
	.HALF 0x4455
	.SKIP 3
	.BYTE 9
	.RES.B 3
	.DATAB.H 2,0x7788
	.END
