// objtoehex: converts a KV-OMF load module to Intel extended HEX.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::objtoehex, argc, argv); }
