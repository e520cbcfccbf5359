// chkprobe's "frame" verbs: chkview's real window, offscreen.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace chkprobe {

struct FrameProbeOptions {
  std::string root;  // the tool root (empty: the installed one)
  unsigned short lang = 0;
  std::string shots;  // --shots DIR
  std::deque<std::string>* answers = nullptr;
};
// False when the verb failed.
bool FrameVerb(const std::vector<std::string>& words, FrameProbeOptions& options);
// The window goes (at the end of the script).
void FrameShutdown();
// Every modal dialog of the run is watched from the moment the application
// exists (WatchModals, after its QApplication is made): one that no step
// answers is closed after the limit (ms, 0 none; before the first watch) and
// named by TakeUnanswered, which fails the script line.
void SetModalLimit(int ms);
void WatchModals();
std::string TakeUnanswered();

}  // namespace chkprobe
