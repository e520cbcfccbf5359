Local Symbol List                               0000-00-00 00:00:00  Page:     1

Module(s)
   1. main                                                                      
   2. sub                                                                       
   3. data                                                                      
Local Symbol List                               0000-00-00 00:00:00  Page:     2
