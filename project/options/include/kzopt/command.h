// Command-line texts into argument vectors: the one splitter lives in
// platform/sys (kzsys/cmdline.h); this name stays for the option model.
#pragma once
#include "kzsys/cmdline.h"

namespace kzopt {

using kzsys::SplitCommandLine;

}  // namespace kzopt
