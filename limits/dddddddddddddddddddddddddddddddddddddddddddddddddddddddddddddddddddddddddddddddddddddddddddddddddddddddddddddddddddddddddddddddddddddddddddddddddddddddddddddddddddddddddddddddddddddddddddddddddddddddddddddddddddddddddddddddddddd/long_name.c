/* Consists of a lone int specifier, with no variable or function. */
int
