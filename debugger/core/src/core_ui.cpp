// The headless and the recording user interfaces of the core, and the one
// in force.
#include "kzdbg/core_ui.h"

#include "kzdbg/error_sink.h"

namespace {

HeadlessCoreUi g_headless;
// Null selects the headless interface. The object is borrowed and never deleted here, so it must
// outlive its time in force.
DebCoreUi* g_ui = nullptr;

// Turns a button set into an answer without asking: an OK box has one possible answer, OK/Cancel
// takes okCancel, and other sets take yes.
int boxAnswerOf(DebBoxButtons buttons, int yes, int okCancel) {
  switch (buttons) {
    case kBoxOk: return kAnswerOk;
    case kBoxOkCancel: return okCancel;
    default: return yes;
  }
}

}  // namespace

DebCoreUi& CoreUi() { return g_ui ? *g_ui : g_headless; }
void SetCoreUi(DebCoreUi* ui) { g_ui = ui; }

int HeadlessCoreUi::commandLine(const std::string& text) {
  if (out_) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fputc('\n', out_);
  }
  return 0;
}

int HeadlessCoreUi::commandText(const std::string& text) {
  if (out_) std::fwrite(text.data(), 1, text.size(), out_);
  return 0;
}

void HeadlessCoreUi::flush() {
  if (out_) std::fflush(out_);
}

// Nobody is asked: the text goes to the output and the answer comes from the object's preset
// members. The flush makes the question visible before the program goes on.
int HeadlessCoreUi::messageBox(const std::string& text, DebBoxButtons buttons, uint32_t) {
  commandLine(text);
  flush();
  return boxAnswerOf(buttons, yesAnswer, okCancelAnswer);
}

bool HeadlessCoreUi::consoleInput(bool binary, ConsoleEntry* entry) {
  // Pending output, such as a prompt, must appear before the read below can block.
  flush();
  if (!in_) return false;
  for (;;) {
    std::string line;
    // An int, because a char could not tell EOF from a data byte of 0xFF.
    int c;
    while ((c = std::fgetc(in_)) != EOF && c != '\n') line += static_cast<char>(c);
    // A last line without a newline still counts: "12" at the end of the input is delivered, and
    // the next call returns false. An empty line that ends in a newline is a valid entry in text
    // mode.
    if (c == EOF && line.empty()) return false;
    *entry = ConsoleEntry{};
    if (!binary) {
      entry->ascii = line;
      return true;
    }
    if (ConsoleParseValues(line, &entry->values) == 0) return true;
    ErrorsShow();  // a line that is no value list: the next one is read
  }
}

int RecordingCoreUi::commandLine(const std::string& text) {
  // Output is kept twice: lines holds the bare text, log places it in order among boxes, dialogs
  // and progress events.
  lines.push_back(text);
  log.push_back("line: " + text);
  return 0;
}

int RecordingCoreUi::commandText(const std::string& text) {
  lines.push_back(text);
  log.push_back("text: " + text);
  return 0;
}

void RecordingCoreUi::echoLine(const std::string& text) { log.push_back("echo: " + text); }

// Queued answers are used up first, whatever the buttons. With none left, OK and OK/Cancel boxes
// answer OK and the others No, unlike the headless interface, whose answers are configurable.
int RecordingCoreUi::messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) {
  log.push_back("box " + std::to_string(buttons) + " " + std::to_string(helpId) + ": " + text);
  if (!boxAnswers.empty()) {
    const int a = boxAnswers.front();
    boxAnswers.pop_front();
    return a;
  }
  return boxAnswerOf(buttons, kAnswerNo, kAnswerOk);
}

void RecordingCoreUi::progressOpen(const std::string& abortCaption) {
  progressShown = true;
  log.push_back("progress open: " + abortCaption);
}
// Range and position only overwrite their last values and stay out of the log; the low end is
// dropped.
void RecordingCoreUi::progressRange(uint32_t, uint32_t high) { progressHigh = high; }
void RecordingCoreUi::progressPosition(uint32_t position) { progressPos = position; }
void RecordingCoreUi::progressHeading(const std::string& text) { log.push_back("progress heading: " + text); }
void RecordingCoreUi::progressText(const std::string& text) { log.push_back("progress text: " + text); }
void RecordingCoreUi::progressClose() {
  progressShown = false;
  log.push_back("progress close");
}

int RecordingCoreUi::fileDialog(bool save, int fileKind, std::string* folder, std::string* name) {
  // Logged first, while folder still holds the caller's starting folder; a queued answer
  // overwrites it below.
  log.push_back(std::string("file dialog ") + (save ? "save " : "open ") + std::to_string(fileKind) + " " + *folder);
  if (fileAnswers.empty()) return kAnswerCancel;
  // Copied, since pop_front destroys the element that front refers to.
  const FileAnswer next = fileAnswers.front();
  fileAnswers.pop_front();
  *folder = next.folder;
  *name = next.name;
  return next.answer;
}

bool RecordingCoreUi::consoleInput(bool binary, ConsoleEntry* entry) {
  ++consoleDialogs;
  log.push_back(binary ? "console dialog binary" : "console dialog");
  // Without a queued input the dialog counts as cancelled and the entry is left as it was.
  if (consoleInputs.empty()) return false;
  const auto next = consoleInputs.front();
  consoleInputs.pop_front();
  *entry = ConsoleEntry{next.second, {}};
  // Values are taken only by a binary dialog, so their queue advances separately from
  // consoleInputs.
  if (binary && !consoleValues.empty()) {
    entry->values = consoleValues.front();
    consoleValues.pop_front();
  }
  // The first half of the queued pair is the dialog's result; the entry is filled even when that
  // is false.
  return next.first;
}
