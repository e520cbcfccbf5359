// objlib: the librarian program of the KZ tool chain.
#include "kzobjlib/objlib.h"
#include "kzsys/cmdline.h"

int main(int argc, char** argv) {
  kzsys::AcceptLongHelp(argc, argv);
  return kzobjlib::objlib_run(argc, argv);
}
