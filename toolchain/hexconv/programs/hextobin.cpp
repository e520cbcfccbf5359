// hextobin: converts Intel HEX files to binary images.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::hx_main(kzhex::HxTool::hextobin, argc, argv); }
