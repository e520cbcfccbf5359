# The KZ80 core: the control bytes after page 0 is mapped, SRCH1 R2 on
# 0x00010000 (15), and the interrupt verbs: a repeating timed request, an
# immediate one, their list, and one withdrawn.
init
map 0x0 0xFFF 3
read 0x481 2
map 0x10000 0x1FFFF 7
write 0x10000 97D29FA0 2
reg 2 0x10000
reg 23 0x10000
step
reg 2
irq 17 10 100 repeat
irq 18 5 0 once
events
irqoff 17
events
