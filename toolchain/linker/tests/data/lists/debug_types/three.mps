Local Symbol List                               0000-00-00 00:00:00  Page:     1

Module(s)
   1. main                                                                      
   2. sub                                                                       
   3. data                                                                      
Local Symbol List                               0000-00-00 00:00:00  Page:     2

 === Module No. 1 (main) ===
 --- symbol ---                   -- kind --   --- val ---     --- type ---    C
 _main                               Func.   g 0x00000000      int
   argc                              arg.    a 0x00000008      int
   i                                 loc.    a 0x00000004      unsigned short in
                                                               t
   r                                 loc.      R5-------       int
   st                                loc.    s 0x0000001A      char
 _count_mirror                       Var.    g 0x00000018      unsigned short in
                                                               t
 _sp                                 Var.    g 0x0000001C      struct S *
 LIMIT                               EQU       0x00001234      int
 L1                                  Addr.   s 0x00000006
 L2                                  Addr.   s 0x00000006
 L3                                  Addr.   s 0x00000006

 === Module No. 3 (data) ===
 --- symbol ---                   -- kind --   --- val ---     --- type ---    C
 _count                              Var.    g 0x00000020      int
 _missing_in_list                    Var.    g 0x00000022      int
