// objlib: the librarian program of the KZ tool chain.
#include "kzobjlib/objlib.h"

int main(int argc, char** argv) { return kzobjlib::objlib_run(argc, argv); }
