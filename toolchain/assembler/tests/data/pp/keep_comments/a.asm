; kept
/* a block
   comment */
        NOP     // trailing
#define A 1 /* in a directive */
        ADD A, B   ; end
