#repeat 3
line __LINE__
#endm
#repeat 0
zero
#endm
#repeat 0-1
negative
#endm
#repeat 0xFFFFFFFF
#exitm
#endm
#repeat 2
#repeat 2
inner
#endm
outer
#endm
#repeat
#endm
#repeat 1
#if 1
#endm
#repeat 1
#endm
#repeat 2
never ends
