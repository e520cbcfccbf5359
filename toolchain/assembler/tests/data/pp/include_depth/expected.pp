;M>1
;I>1,"i1.asm"
depth 1
;M>1
;I>2,"i2.asm"
depth 2
;M>1
;I>3,"i3.asm"
depth 3
;M>1
;I>4,"i4.asm"
depth 4
;M>1
;I>5,"i5.asm"
depth 5
;M>1
;I>6,"i6.asm"
depth 6
;M>1
;I>7,"i7.asm"
depth 7
;M>1
;I>8,"i8.asm"
depth 8
;M>1
;E>E,112,2,
;J>8
;J>7
;J>6
;J>5
;J>4
;J>3
;J>2
;J>1
back at the top
