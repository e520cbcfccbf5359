/* Consists of one bare identifier and declares no type or function. */
x
