; Section and cross-reference entries: names longer than their fields go on
; to the next line; a section of 2^32 bytes shows MAX as its size.
	.SECTION A_SECTION_NAME_LONGER_THAN_32_CHARS,DATA,ALIGN=4
a_symbol_name_longer_than_28_chars:
	.DATA.W	1
lonely	.EQU	3
	.DATA.W	a_symbol_name_longer_than_28_chars,a_symbol_name_longer_than_28_chars
	.DATA.W	a_symbol_name_longer_than_28_chars
	.LIST	OFF
	.HEADING	Heading given where the listing is off
	.LIST	ON
	.SECTION BIG,DATA,ALIGN=4
	.RES.B	0x80000000
	.RES.B	0x80000000
	.END
