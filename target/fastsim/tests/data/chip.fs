# The chip verb: the ICR of interrupt n at ICRBASE + n, so that a raised
# vector takes the level of its own ICR (17 and 18: interrupts 1 and 2).
init
chip 0x440 48 0x430 63
map 0x0 0xFFF 3
write 0x441 12
write 0x442 1F
write 0x443 05
raise 17 18
events
irqoff 17
raise 18 19
events
