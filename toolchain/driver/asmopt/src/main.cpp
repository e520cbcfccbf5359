// asmopt: the assembly-level optimiser of the KZ tool chain.
#include "kzasmopt/asmopt.h"

int main(int argc, char** argv) { return kzasmopt::asmopt_main(argc, argv); }
