// ehextosrec: converts Intel extended HEX to S-records.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::ehextosrec, argc, argv); }
