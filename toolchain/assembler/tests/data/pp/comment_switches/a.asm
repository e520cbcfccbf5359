        NOP ! dropped with -mnotop OFF
        ADD R1,R2 ; kept with -mmultiop ON
