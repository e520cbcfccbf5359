// The recent-project list: the suite's recent-file list (the most recent
// project paths first, one profile key per entry, the numbered menu texts).
#pragma once
#include "kzsettings/recent.h"

namespace kzprjmod {

using CPrjRecentFileList = kzsettings::RecentFileList;
using kzsettings::AbbreviatePath;

}  // namespace kzprjmod
