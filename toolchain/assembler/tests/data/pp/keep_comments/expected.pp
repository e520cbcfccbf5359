; kept
/* a block
   comment */
        NOP     // trailing

        ADD 1 , B   ; end
