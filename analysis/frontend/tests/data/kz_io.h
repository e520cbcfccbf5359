/* The family's words in a header only. */
__io int port;
__interrupt void isr(void);
