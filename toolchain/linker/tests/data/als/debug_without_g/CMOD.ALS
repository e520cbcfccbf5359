_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   1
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
