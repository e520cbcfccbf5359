; The BNE32 shrinks by 8 in front of an .ALIGN 16 whose fill is 14: the
; fill point falls by 16, which only mode 1 follows. The BRA20 across the
; alignment then reaches L1 short in mode 1 and stays long in mode 0.
	.SECTION CODE1,CODE,LOCATE=0x1000
	BNE32 L2,R1
L2:
	ADD R1,R2
	BRA20 L1,R1
	.ALIGN 16
	.DATAB.B 240,0x5A
L1:
	ADD R1,R2
	.END
