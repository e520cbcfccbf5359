	.TITLE	"Listing \"directives\""
	.TITLE	Again
	.FORM	LIN=30,COL=90
	.SECTION	CODE1,CODE,ALIGN=2
	NOP
	.LIST	OFF
	NOP
	FOO	R1
	.LIST
	.LIST	ON,OFF
	.LIST	ON
	.HEADING	A heading of seventy characters, of which the listing keeps sixty only
	NOP
	.PAGE
	.SPACE	2
	.DEBUG	OFF
	.DEBUG	ON
	NOP
	.FORM	LIN=10
	.SUBHEADING	sub
	.END
