// chkprobe's "view" verbs of the find in files and the message list
// (probe_view_lists.cpp), offscreen.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kzchk {
class CheckerApp;
}

namespace chkprobe {

struct ViewListsContext {
  kzchk::CheckerApp* app = nullptr;
  std::string root;  // the tool root (native, ending with '/')
  std::function<void()> need_qt;
};
// True when w is one of these verbs; ok false when it failed.
bool ViewListsVerb(const std::vector<std::string>& w, ViewListsContext& context, bool& ok);
// The windows go (the message list keeps its column widths).
void ViewListsShutdown();

}  // namespace chkprobe
