; The same statements over again: at an odd location behind a string,
; where the alignment error and fill come each time; with a constant out
; of range, warned each time; in another section; and as a memory operand.
	.SECTION CODE,CODE,ALIGN=4
	.SECTION OTHER,CODE,ALIGN=4
	.SECTION CODE
	MOV R1,R6
	ADD #-1,R1
	LD @R14,R7
	LSL #40,R3
	.SDATA "a"
	MOV R1,R6
	ADD #-1,R1
	LD @R14,R7
	LSL #40,R3
	.SECTION OTHER
	MOV R1,R6
	ADD #-1,R1
	.SECTION CODE
	MOV R1,R6
	.SDATA "b"
	LD @R14,R7
	.SDATA "c"
	LSL #40,R3
	MOV R1,R6
	.END
