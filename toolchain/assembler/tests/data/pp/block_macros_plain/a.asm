#macro M a
m a
#endm
before
 M 1
after
#repeat 2
r
#endm
end
