	.PROGRAM sub
	.SECTION D,DATA,ALIGN=4
	.EXPORT _count
_count:	.RES.W 1
	.END
