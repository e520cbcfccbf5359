#define WHAT problem
before
#error  a   WHAT /* kept */  here
after
