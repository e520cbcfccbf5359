// ilconv: the analyser's converter (phase 1 of anadrive).
#include <string>
#include <vector>

#include "kzfront/ilconv.h"

int main(int argc, char** argv) { return kzfront::RunConverter(std::vector<std::string>(argv + 1, argv + argc)); }
