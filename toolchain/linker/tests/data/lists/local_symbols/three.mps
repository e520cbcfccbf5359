Local Symbol List                               0000-00-00 00:00:00  Page:     1

Module(s)
   1. main                                                                      
   2. sub                                                                       
   3. data                                                                      
Local Symbol List                               0000-00-00 00:00:00  Page:     2

 === Module No. 1 (main) ===
 --- symbol ---                   -- kind --   --- val ---                     C
 _main                               Func.   g 0x00000000
   st                                loc.    s 0x0000001A
 _count_mirror                       Var.    g 0x00000018
 _sp                                 Var.    g 0x0000001C
 LIMIT                               EQU       0x00001234
 L1                                  Addr.   s 0x00000006
 L2                                  Addr.   s 0x00000006
 L3                                  Addr.   s 0x00000006

 === Module No. 3 (data) ===
 --- symbol ---                   -- kind --   --- val ---                     C
 _count                              Var.    g 0x00000020
 _missing_in_list                    Var.    g 0x00000022
