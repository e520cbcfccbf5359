; Sample KZ program, start-up module: the reset vector, which holds the
; address of the program's entry point. ccdrive links it first (-startup).
	.PROGRAM vect
	.SECTION VECT,CONST,ALIGN=4
	.IMPORT start
	.WORD start
	.END
