; Data lines of constants alone and data lines with symbols, locations and
; folded expressions, in a structure and outside; values out of range.
	.PROGRAM datavals
	.IMPORT ext
	.SECTION DATA,DATA,ALIGN=4
lab:	.DATA.B 1,2,3,255,256,-1,-129
	.DATA.H H'1234,65535,65536,-32769,2+3
	.DATA.W 1,lab,ext,lab+4,H'FFFFFFFF,7*9
	.DATA.L 5,6
	.DATA 9
X	.EQU 5
	.DATA.W X,X+1
S	.STRUCT
a:	.DATA.W 1
b:	.DATA.B 2,3
	.ENDS
	.DATA.W 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30
	.SECTION CODE,CODE,ALIGN=2
	LDI:32 #lab,R1
	.DATA.H 1,2
	.DATA.B 7
	.END
