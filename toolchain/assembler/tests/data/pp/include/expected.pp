;S>1
;M>1
;I>1,"sub/local.asm"
local line
;J>1
;M>1
;I>1,"incdir/local.asm"
local in incdir
;J>1
;M>1
;I>1,"sub/both.asm"
both in sub
;J>1
;M>1
;I>1,"incdir/both.asm"
both in incdir
;J>1
;M>1
;E>E,111,6,nothere.asm
;M>1
;E>E,110,7,
;M>1
;E>W,134,8,extra
;S>0
;I>1,"sub/local.asm"
local line
;J>1
done
