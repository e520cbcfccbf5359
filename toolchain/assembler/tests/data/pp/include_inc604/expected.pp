;M>1
;I>1,"env/envinc.asm"
from INC604
;J>1
