// objtosrec: converts a KV-OMF load module to Motorola S-records.
#include "kzhex/hexconv.h"

int main(int argc, char** argv) { return kzhex::cv_main(kzhex::CvTool::objtosrec, argc, argv); }
