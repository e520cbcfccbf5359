_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   1
- ROM/RAM LISTING - ( cmod )

ADDRESS   NAME                 VALUE         KIND MEMORY

00001000  _main                              F    ROM
00004000  _count                     -2      L    RAM
00004004  _a                          1      L    RAM
0000401C  _s                                 T    RAM
00004028  _u                                 T    RAM
0000402C  _a_rather_long_array_name
                                    100      L    RAM
00004034  _bits                              T    RAM
00005000  _uninit                            L    RAM
00005004  _buf                               L    RAM
_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   2
- ARRAY LISTING - ( cmod )

ADDRESS   NAME                 VALUE

00004004  _a[0][0]                    1
00004008  _a[0][1]                    2
0000400C  _a[0][2]                    3
00004010  _a[1][0]                    4
00004014  _a[1][1]                    5
00004018  _a[1][2]                    6
0000401C  _s.inner.x                  7
00004020  _s.inner.y                 65
00004024  _s.z                        9
00004028  _u.i                       65
00004028  _u.c                        0
0000402C  _a_rather_long_array_name[0]
                                    100
00004030  _a_rather_long_array_name[1]
                                    200
00004034  _bits.hi                    1
00004034  _bits.mid                  35
00004034  _bits.low                  -8
00005004  _buf[0]                      
00005008  _buf[1]                      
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
