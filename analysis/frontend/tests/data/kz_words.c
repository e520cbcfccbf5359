/* The family's words: an interrupt function, an I/O variable, pragmas and
   a memory word the parser does not know. */
#pragma inline f
#pragma section DATA=fast
__io int port;
__near int counter;

#ifdef __COMPILER_CCDRIVE__
int compiled_for_the_family = 1;
#endif

static int f(int x) { return x * 2; }

__interrupt void isr(void) {
  port = f(port);
  ++counter;
  reset_port();
}
