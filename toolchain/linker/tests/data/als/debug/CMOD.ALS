_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   1
- ROM/RAM LISTING - ( cmod )

NAME                 ADDRESS   VALUE         KIND MEMORY

_a                   00004004         1      L    RAM
_a_rather_long_array_name
                     0000402C       100      L    RAM
_bits                00004034                T    RAM
_buf                 00005004                L    RAM
_count               00004000        -2      L    RAM
_main                00001000                F    ROM
_s                   0000401C                T    RAM
_u                   00004028                T    RAM
_uninit              00005000                L    RAM
_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   2
- ARRAY LISTING - ( cmod )

NAME                 ADDRESS   VALUE

_a[0][0]             00004004         1
_a[0][1]             00004008         2
_a[0][2]             0000400C         3
_a[1][0]             00004010         4
_a[1][1]             00004014         5
_a[1][2]             00004018         6
_a_rather_long_array_name[0]
                     0000402C       100
_a_rather_long_array_name[1]
                     00004030       200
_bits.hi             00004034         1
_bits.mid            00004034        35
_bits.low            00004034        -8
_buf[0]              00005004          
_buf[1]              00005008          
_s.inner.x           0000401C         7
_s.inner.y           00004020        65
_s.z                 00004024         9
_u.i                 00004028        65
_u.c                 00004028         0
_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   3
- SOURCE LISTING - ( cmod )

SN LOC      OBJ                           LLINE           SOURCE

<cmod.asm>                                ==========
MODULE NAME = cmod                                 1              .PROGRAM cmod
P  00001000 -------------<P>-------------          2              .SECTION P,CODE,ALIGN=2
P  00001000 9720                                   3      _main:  RET
D  00004000 -------------<D>-------------          4              .SECTION D,DATA,ALIGN=4
D  00004000 FFFFFFFE                               5      _count: .DATA.L -2
D  00004004 00000001  00000002  00000003           6      _a:     .DATA.L 1,2,3,4,5,6
D  00004010 00000004  00000005  00000006
            ==                                     7              .END
