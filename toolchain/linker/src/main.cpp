// objlink: the linker of the KZ tool chain.
#include "kzlink/driver.h"

int main(int argc, char** argv) { return kzlink::link_main(argc, argv); }
