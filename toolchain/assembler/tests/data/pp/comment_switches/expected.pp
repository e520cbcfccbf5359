 NOP  
 ADD R1,R2 ; kept with -mmultiop ON
