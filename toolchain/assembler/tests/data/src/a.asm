; A small KZ source for the driver tests.
        .SECTION CODE,CODE,ALIGN=2
start:  LDI:8   #1,R1
        .END
