// anadrive: turns C/C++ sources into analysis databases.
#include <string>
#include <vector>

#include "kzana/anadrive.h"

int main(int argc, char** argv) { return kzana::anadrive_run(std::vector<std::string>(argv, argv + argc)); }
