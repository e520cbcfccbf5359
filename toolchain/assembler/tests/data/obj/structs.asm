; Structures: a definition with data and a reserved area, instances that
; give all, some or none of the values, and a member of an instance.
	.PROGRAM structs
	.LIBRARY "kzrt.lib"
	.SECTION VARS,DATA,ALIGN=4
POINT	.STRUCT
X:	.DATA.H 1
Y:	.DATA.H 2
	.RES.B 2
TAG:	.DATA.W H'11223344
POINT	.ENDS
p1:	POINT <5,6>
p2:	POINT <7>
	POINT <,8,,9>
	POINT <1,2,3>		; a value for the reserved area
size:	.DATA.W SIZEOF POINT,p2.Y
	.LIBRARY "lib\new.lib"	; kept as written, no escapes
	.DEBUG OFF
	.DEBUG ON
	.END
