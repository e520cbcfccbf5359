// chkdrive: the source checker's driver.
#include <string>
#include <vector>

#include "kzfront/chkdrive.h"

int main(int argc, char** argv) { return kzfront::RunChecker(std::vector<std::string>(argv + 1, argv + argc)); }
