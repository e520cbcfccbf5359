// srectoehex: converts S-records to Intel extended HEX.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::srectoehex, argc, argv); }
