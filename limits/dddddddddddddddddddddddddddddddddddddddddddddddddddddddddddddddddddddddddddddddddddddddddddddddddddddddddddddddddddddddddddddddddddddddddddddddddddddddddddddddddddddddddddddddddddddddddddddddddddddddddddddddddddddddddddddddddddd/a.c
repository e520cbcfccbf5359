/* Holds just the type specifier int and declares no name. */
int
