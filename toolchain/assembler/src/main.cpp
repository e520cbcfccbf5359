// objasm: the KZ family assembler.
#include "kzasm/driver.h"

int main(int argc, char** argv) { kzasm::OBJASMmain(argc, argv); }
