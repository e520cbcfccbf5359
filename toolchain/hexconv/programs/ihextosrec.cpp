// ihextosrec: converts 16-bit Intel HEX to S-records.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::ihextosrec, argc, argv); }
