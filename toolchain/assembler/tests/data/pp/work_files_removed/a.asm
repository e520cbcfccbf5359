#macro M
m
#endm
 M
#repeat 2
r
#endm
