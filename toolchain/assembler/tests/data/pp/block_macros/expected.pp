;M>5
;C>1
;A>"MACROFILE"
__0000000001L: add 1, 2
 jmp __0000000001L
;B>
;C>1
;A>"MACROFILE"
__0000000002L: add 1,2, 3
 jmp __0000000002L
;B>
;C>1
;A>"MACROFILE"
__0000000003L: add 1,
 jmp __0000000003L
;B>
;C>1
;E>W,120,9,M
;A>"MACROFILE"
__0000000004L: add 1,2
 jmp __0000000004L
;B>
;M>2
;E>W,118,10,a
;M>2
;E>E,117,13,M
;M>3
;E>E,117,16,D
;M>1
;E>E,109,17,
;M>1
;E>E,107,18,5
;M>1
;E>E,107,19,b
;M>1
;E>E,140,20,#local
;M>1
;E>E,140,21,#endm
;M>7
;C>1
;A>"MACROFILE"
first 1
;B>
;C>1
;A>"MACROFILE"
first 0
second 0
;B>
;M>6
;C>1
;A>"MACROFILE"

;E>W,119,37,A

;E>W,119,37,B

;E>E,107,37,5
__0000000007A __0000000007B
;B>
;M>4
;C>1
;A>"MACROFILE"

;E>E,140,42,#macro

;E>E,140,42,#endm
;B>
;M>1
;E>E,140,43,#local
;M>1
;E>E,140,44,#exitm
;M>1
;E>E,140,45,#endm
;M>3
;C>1
;A>"MACROFILE"
;E>E,137,49,
;B>
;M>3
;C>1
;A>"MACROFILE"
[(1,2)][ 3,4 more]
;B>
;C>1
;A>"MACROFILE"
[a b][ "s,t"]
;B>
;C>1
;A>"MACROFILE"
[x][]
;B>
;C>1
;A>"MACROFILE"
[y][]
;B>
;M>2
;E>E,138,58,for #macro
