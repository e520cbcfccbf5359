// srectoihex: converts S-records to 16-bit Intel HEX.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::srectoihex, argc, argv); }
