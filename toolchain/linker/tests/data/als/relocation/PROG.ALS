_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   1
- ASSEMBLE INFORMATION - ( prog )

|             Command line         :  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx |
|                                                                           |
|             Total errors         :    0                                   |
|             Total warnings       :    0                                   |
|                                       There were no errors.               |
|                                                                           |
|             Object file          :  prog.obj                              |
|             List file            :  prog.lst                              |
|                                                                           |
|                                                                           |
| NO NEST     SOURCE-FILE-NAME                     CREATE DATE/TIME         |
| -- -------- ------------------------------------ ------------------------ |
|  0          prog.asm                             0000-00-00 00:00:00      |
| -- -------- ------------------------------------ ------------------------ |
|                                                                           |
|                                                                           |
|             Current path         :  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx |
|             Include path         :  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx |
|             Work file path       :  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx |
|             Default Option file  :  xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx |
|___________________________________________________________________________|


_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   2
- SOURCE LISTING - ( prog )

SN LOC      OBJ                           LLINE           SOURCE

<prog.asm>                                ==========
                                                   1      ; relocation sample
MODULE NAME = prog                                 2              .PROGRAM prog
                                                   3              .IMPORT sub
            = 00000010                             4      K:      .EQU 16
P  00010000 -------------<P>-------------          5              .SECTION P,CODE,ALIGN=2
P  00010000 C044                                   6      start:  LDI:8 #4,R4
P  00010002 D003                      I            7              CALL sub
P  00010004 A5F4                                   8              ADD #-1,R4
P  00010006 9F4100010000                           9              LDI:32 #start,R1
P  0001000C E0FF                                  10      lab:    BRA lab
P  0001000E 9720                                  11              RET
D  00010100 -------------<D>-------------         12              .SECTION D,DATA,ALIGN=4
D  00010100 00010000                              13      tab:    .DATA.L start
D  00010104 0005                                  14              .DATA.W 5
D  00010108 - 00010106 [2] < [4]                  15              .ALIGN 4
D  00010108 00000007                              16      far:    .DATA.L 7
A  00002000 -------------<A>-------------         17              .SECTION A,CODE,LOCATE=H'2000
A  00002000 12345678                              18              .DATA.L H'12345678
            =>  00000000              R           19              .END start
_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   3
- SECTION LISTING - ( prog )

   NO SECTION-NAME                        SIZE   ATTRIBUTES

    0 P  . . . . . . . . . . . . . . .  00000010 CODE    REL ALIGN=2
    1 D  . . . . . . . . . . . . . . .  0000000C DATA    REL ALIGN=4
    2 A  . . . . . . . . . . . . . . .  00000004 CODE    ABS LOCATE=00002000
_____________________________________________________________________________
KZ/KZ80 Family VELTRIX Linker    V00L00R00 0000-00-00 00:00:00      Page:   4
- CROSSREFERENCE LISTING - ( prog )

 NAME                        ATTRIB.   VALUE   DEFINITION/REFERENCES

 A  . . . . . . . . . . . . . SECT/ABS 00002000         17 #
 D  . . . . . . . . . . . . . SECT/REL 00010100         12 #
 K  . . . . . . . . . . . . . ABS      00000010          4 #
 P  . . . . . . . . . . . . . SECT/REL 00010000          5 #
 far  . . . . . . . . . . . . REL      00000008     100000 #
 lab  . . . . . . . . . . . . REL      0001000C         10 #         10
 start  . . . . . . . . . . . REL/EXP  00010000          6 #          9         13         19
 sub  . . . . . . . . . . . . IMP                                     7
 tab  . . . . . . . . . . . . REL      00010100         13 #
