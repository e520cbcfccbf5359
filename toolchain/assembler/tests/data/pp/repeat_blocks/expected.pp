;M>3
;A>"MACROFILE"
line 3
line 3
line 3
;B>
;M>9
;A>"MACROFILE"
;B>
;M>6
;A>"MACROFILE"
inner
inner
outer
inner
inner
outer
;B>
;M>2
;E>E,102,19,
;M>3
;A>"MACROFILE"
;E>E,137,23,
;B>
;M>4
;E>E,138,27,for #repeat
