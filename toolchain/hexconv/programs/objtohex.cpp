// objtohex: converts a KV-OMF load module to Intel HEX in the address mode of its options.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::objtohex, argc, argv); }
