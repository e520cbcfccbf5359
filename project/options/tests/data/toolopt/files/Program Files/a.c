/* Defines one global int, which starts as zero without an initialiser. */
int a;
