// chkprobe's "view" verbs of the option dialogs (probe_view_options.cpp).
#pragma once

#include <string>
#include <vector>

namespace chkprobe {

// 1 done, 0 failed, -1 not a verb of the option dialogs. shots: the
// folder of --shots (a bare shot name goes there as NAME.png).
int ViewOptionsVerb(const std::vector<std::string>& words, const std::string& shots);

}  // namespace chkprobe
