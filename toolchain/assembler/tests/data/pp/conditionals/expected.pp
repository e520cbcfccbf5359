;M>1
;X>1
;M>1
else branch
;M>2
taken
;M>1
;X>3
;M>2
;E>E,109,13,
;M>1
;E>E,135,14,#endif
;M>2
;X>1
;M>1
elif taken
;M>3
;E>E,135,22,#else
;M>1
;E>E,135,23,#elif
;M>2
;I>1,"inner.asm"
;M>1
;E>E,135,1,#endif
inner line
;J>1
;M>2
;E>E,102,27,
;M>2
;E>E,106,29,')'
;M>2
;E>E,107,31,2
;M>2
;E>E,105,33,=
;E>W,134,33,2
;M>2
;X>3
;M>2
;E>E,135,40,#endif
;M>1
open at the end
;E>E,137,42,
