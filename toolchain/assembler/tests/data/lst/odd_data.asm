; A byte before an instruction: an inserted fill aligns the code (error 654).
	.SECTION P,CODE,ALIGN=2
	.BYTE 1
	NOP
	.END
