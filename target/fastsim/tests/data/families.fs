# Every family from outside: a call with a delayed return, a frame, a
# software interrupt whose handler ends in RETI, a push and pop of a
# register list, an unsigned step division, a byte operation; walked step
# by step with the registers and a CRC of the data after each.
init
map 0x10000 0x1FFFF 7
map 0x20000 0x2FFFF 3
map 0xF0000 0xFFFFF 3
# vector of INT #0x20 (0xFFFFC - 0x80) -> 0x10100
write 0xFFF7C 00010100 4
# main: LDI:8 #100,R1; CALL:D 0x10040; LDI:8 #7,R2; INT #0x20;
#       STM0 (R6,R7); LDM0 (R6,R7); BORL #3,@R14; BRA to itself
write 0x10000 C641D81EC0721F208E038CC0903EE0FF 2
# 0x10040: ENTER #4; MOV R1,MDL; DIV0U R2; DIV1 R2 x 32; LEAVE; RET:D; MOV MDL,R3
write 0x10040 0F01B3519752 2
write 0x10046 97629762976297629762976297629762976297629762976297629762976297629762976297629762976297629762976297629762976297629762976297629762 2
write 0x10086 9F909F20B753 2
# handler: ADD #1,R4; RETI
write 0x10100 A4149730 2
reg 22 0x000F0000
reg 15 0x21000
reg 14 0x20010
reg 23 0x10000
walk 48 0x20000 0x1000
status
counters
