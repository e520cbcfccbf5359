// flowscan: the logic analyser that anadrive runs in logic mode.
#include <string>
#include <vector>

#include "kzana/flowscan.h"

int main(int argc, char** argv) { return kzana::flowscan_run(std::vector<std::string>(argv + 1, argv + argc)); }
