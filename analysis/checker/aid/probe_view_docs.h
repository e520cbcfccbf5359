// chkprobe's "view" verbs: the source documents in chkview's frame.
#pragma once

#include <string>
#include <vector>

namespace kzchk {
class CheckerApp;
}
namespace kzchkui {
struct StartOptions;
}

namespace chkprobe {

// The frame's next start gets the source documents, on the fake editor
// module (an absolute path) or on the tool root's real one.
void SetFakeEditor(const std::string& module);
void EnableViews();
// Called by the frame's start: the documents fill the frame's seams.
void ViewsAtStart(kzchk::CheckerApp& app, kzchkui::StartOptions& options);
// After the frame went.
void ViewsShutdown();
// False when the verb failed.
bool ViewVerb(const std::vector<std::string>& words);

}  // namespace chkprobe
