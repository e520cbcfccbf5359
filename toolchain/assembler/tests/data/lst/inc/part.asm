; Included twice from prog.asm.
	NOP
	ADD	#1,R1
