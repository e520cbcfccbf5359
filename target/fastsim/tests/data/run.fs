# The specified decode examples, run: LDUB @(R14,-1),R3; LDI:8 #255,R0;
# LDI:20 #0x52345,R1; AND R0,R0; then the undefined word traps, and its
# push below SSP 0 stops the slice (guarded write, code 2).
init
map 0x10000 0x1FFFF 7
map 0x20000 0x2FFFF 3
write 0x200FF 5A
decode 0x10000 0x6FF3
decode 0x10002 0xCFF0
decode 0x10004 0x9B51 0x2345
decode 0x10008 0x8200
decode 0x1000A 0xB360
reg 14 0x20100
reg 23 0x10000
walk 3 0x20000 0x200
go
status
counters
slot 0x10004
slot 0x10006
slot 0x200FF
# A debugger write over the LDI:20's extension decodes it again.
write 0x10006 7777 2
reg 23 0x10004
step
reg 1
# Guarded accesses: a store to code 2, a load from an absent page.
map 0x30000 0x3FFFF 2
write 0x10100 3011 2
reg 14 0x30000
reg 23 0x10100
go
status
# An unmapped pc: nothing runs.
reg 23 0x90000
cleartimers
go
status
counters
# The hooks: logged with a wait; the plug-in hook refuses a store and
# answers a load.
write 0x10200 200130122012 2
write 0x10206 9FA0 2
hook 0x20000 0x20003 log 3
hook 0x20004 0x20007 answer 0x12345678 2
reg 14 0x20000
reg 23 0x10200
reg 2 0x55
cleartimers
slice 3
go
counters
reg 2
read 0x20004 4
unhook 0x20000 0x20007
# The trace: 3000 data records.
write 0x10300 2011E0FE 2
reg 23 0x10300
tracectl 0x10 0 0
slice 6000
go
tracestatus
tracectl 0x18 1 0
tracestatus
tracerec 0
# Breaks.
write 0x10400 9FA09FA0E0FD 2
reg 23 0x10400
break 0x10402 3
slice 1000
go
status
hits 0x10402
unbreak 0x10402
hits 0x10402
break 0x10402 2 nostop
slice 10
go
status
databreak 0x20000 0x10 0 0 1
write 0x10500 20019FA0 2
reg 23 0x10500
go
status
dhits 0x20000
undatabreak 0x20000
dhits 0x20000
# Failures: an unmapped read, an unknown register.
read 0x90000 4
reg 99
crc 0x20000 16
unmap all
read 0x1000 2
read 0x10000 2

