// srecadjust: re-writes S-record files over one address range.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::hx_main(kzhex::HxTool::srecadjust, argc, argv); }
