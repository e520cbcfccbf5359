; The SLINE column: expansion statements stand at the call's last line,
; a joined call counts both lines, #line renumbers the lines after it;
; the start address of .END is its offset in a relocatable section.
	.SECTION P,CODE,ALIGN=4
#macro M a
	NOP
	.DATA.W a
#endm
	NOP
START:
	M 5
	M \
	  6
#line 100 "other.c"
	NOP
	.DATA.W 1, \
	  2
	.END START
