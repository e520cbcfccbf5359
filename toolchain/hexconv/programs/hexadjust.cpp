// hexadjust: re-writes Intel HEX files over one address range.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::hx_main(kzhex::HxTool::hexadjust, argc, argv); }
