// Opening a source at a line: in the selected outside editor, started from
// an argument vector (never through a shell), or in the internal editor.
// The outside editor's command line is a template: split into words, and in
// each word "%f" (the file), "%%" (a "%"), "%l" (the line) and "%x" (the
// project folder, else the tool root) replaced, in the order of the
// analyser's rule, so "%%l" is the bare line and "%%f" the file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/state.h"

namespace kzanalyser {

inline constexpr int kMsgFileMissing = 2187;
inline constexpr int kMsgTestOutsideEditor = 2180, kMsgTestOutsideFailed = 2181, kMsgTestInternalEditor = 2182,
                     kMsgTestNewDocument = 2188;

// Test mode: each opening is also shown in the message window (its texts
// by id; show gets whole lines).
struct AnaTestView {
  std::function<std::string(int)> text;
  std::function<void(const std::string&)> show;
};

struct ExternalEditor {
  std::string name, path, dir, command_line;  // Windows texts
};

// The boxes of the analyser: kind 0x10 error, 0x30 warning, 0x40
// information, 0x20 question (Yes 6 / No 7); the answer.
class AnaPrompts {
 public:
  virtual ~AnaPrompts() = default;
  virtual int Box(int kind, int id, const std::string& text) = 0;
};

// Starts a child: argv, its working folder ("" ours). False when it could
// not be started.
class AnaLauncher {
 public:
  virtual ~AnaLauncher() = default;
  virtual bool Start(const std::vector<std::string>& argv, const std::string& cwd);
};

// The internal editor (the view layer fills it).
class AnaEditorOpener {
 public:
  virtual ~AnaEditorOpener() = default;
  virtual void Open(const std::optional<std::string>& file, int32_t line) = 0;
};

// The arguments of one template word.
std::string ExpandEditorWord(std::string word, const std::string& file, int32_t line, const std::string& folder);
// The argument vector: the program, then (with a file) each word of the
// template ("%f" when empty) expanded. Words are split at blanks; "..."
// groups blanks into a word.
std::vector<std::string> BuildEditorArguments(const std::string& program, const std::string& command_line,
                                              const std::optional<std::string>& file, int32_t line,
                                              const std::string& folder);

// The whole operation. A missing file shows box 2187 (warning): its text
// (from text, the program's strings) with the path in double quotes for its
// "%s", and opens nothing. Paths given are Windows texts and go native for
// the child.
void OpenFileAtLine(const AnaState& state, bool use_external, const ExternalEditor& editor,
                    const std::optional<std::string>& file, int32_t line, AnaPrompts& prompts,
                    AnaLauncher& launcher, AnaEditorOpener& internal, const AnaTestView* test_view,
                    const std::function<std::string(int)>& text);

}  // namespace kzanalyser
