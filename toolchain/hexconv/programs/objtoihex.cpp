// objtoihex: converts a KV-OMF load module to 16-bit Intel HEX.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::objtoihex, argc, argv); }
