// ccdrive program: the compiler driver's entry.
#include <string>
#include <vector>

#include "kzdrv/ccdrive.h"

int main(int argc, char** argv) {
  return kzdrv::ccdrive_main(std::vector<std::string>(argv, argv + argc));
}
