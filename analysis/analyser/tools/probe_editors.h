// anaprobe's "opt" verbs of the editor side: the outside editor dialog and
// list, previews, the opener, the report list, the internal editor's sheet,
// settings, views and control, the compile's stop notice.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace kzanalyser {
class CMainFrame;
}

namespace anaprobe {

// The aid's own dialog steps (ok, cancel, click, type, value, sub ID:, ...)
// on one step, echoed ">> STEP"; a queued dialog prints "dialog ID TITLE"
// and, as it closes, "closed ID RESULT".
using StepRunner = std::function<std::string(QDialog*, const std::vector<std::string>&)>;
using Printer = std::function<void(const std::vector<std::string>&)>;

// w: the words after "opt". taken is false when w names none of these
// verbs; the result is "" when the line ran, else its error.
std::string EditorOptVerb(kzanalyser::CMainFrame* frame, const std::vector<std::string>& w, const StepRunner& base,
                          const Printer& out, bool& taken);

// Answers the next folder chooser with the path ("-" cancels).
void QueueFolderAnswer(const std::string& path, const Printer& out);

}  // namespace anaprobe
