// The command window's entry points for the IDE's probe: a line typed
// into the input line with the Enter button pressed, the text appended to
// the pane since the last look, the history, the pane, and the echo flag.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdint>
#include <cstring>
#include <string>

#include "kzdbg/core_cmd.h"
#include "kzdbg/dispatcher.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmdwnd.h"
#include "view_probe.h"

namespace {

// The text copied out (cut to the buffer); its whole length.
int32_t copyOutLength(const std::string& text, char* out, int32_t size) {
  dbgprobe::CopyOut(text, out, size);
  return int32_t(text.size());
}

CCmdDoc* openDoc() {
  if (CCmdDoc* d = OpenCmdDoc()) return d;
  if (CDebWndTemplateQt* t = DebWndTemplateOf(kCmdWndKind)) t->Open(0, nullptr, nullptr);
  return OpenCmdDoc();
}

}  // namespace

extern "C" {

// typed: the text goes into the input line and the button is pressed;
// then the events are served until the dispatcher is idle. -1 without a
// command window.
__attribute__((visibility("default"))) int32_t DebCmdWinType(const char* text, int32_t typed) {
  CCmdDoc* d = openDoc();
  if (!d || !d->View()) return -1;
  if (typed) {
    d->View()->Input()->setEditText(QString::fromLocal8Bit(text ? text : ""));
    d->View()->Button()->click();
  }
  for (int i = 0; i < 1000 && DebDispatcher().busy; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  QApplication::processEvents();
  CmdWndHandOver();
  return 0;
}

// The text appended to the pane since the last call; its length. A
// buffer too small for it takes nothing (call again with length + 1).
__attribute__((visibility("default"))) int32_t DebCmdWinTake(char* out, int32_t size) {
  CmdWndHandOver();
  CCmdDoc* d = OpenCmdDoc();
  if (!d) return copyOutLength(std::string(), out, size);
  if (!out || size <= 0 || d->AppendedSize() >= size_t(size)) {
    if (out && size > 0) out[0] = 0;
    return int32_t(d->AppendedSize());
  }
  const int32_t n = copyOutLength(d->AppendedText(), out, size);
  d->ClearAppended();
  return n;
}

// The history lines newest first, each ending in a line feed; the count.
__attribute__((visibility("default"))) int32_t DebCmdWinHistory(char* out, int32_t size) {
  CCmdDoc* d = OpenCmdDoc();
  std::string text;
  if (d)
    for (const std::string& line : d->History()) text += line + "\n";
  copyOutLength(text, out, size);
  return d ? int32_t(d->History().size()) : -1;
}

// The pane's text; its length in characters (CR LF counting two).
__attribute__((visibility("default"))) int32_t DebCmdWinPane(char* out, int32_t size) {
  CmdWndHandOver();
  CCmdDoc* d = OpenCmdDoc();
  return copyOutLength(d ? d->Pane() : std::string(), out, size);
}

// The settings' echo flag through the core's service; the flag after.
__attribute__((visibility("default"))) int32_t DebCmdWinEcho(int32_t flag) {
  SvcSetEcho(flag);
  return SvcGetEcho();
}

}  // extern "C"

#include "kzdbgui/terminal.h"

extern "C" {

// The terminal view's rows up to the write row, each ending in a line
// feed; the row count, or -1 without a terminal window.
__attribute__((visibility("default"))) int32_t DebTermRows(char* out, int32_t size) {
  CTermDoc* d = OpenTermDoc();
  if (!d || !d->m_pView) return copyOutLength(std::string(), out, size), -1;
  std::string text;
  const std::vector<std::string> rows = d->m_pView->Rows();
  for (const std::string& row : rows) text += row + "\n";
  copyOutLength(text, out, size);
  return int32_t(rows.size());
}

}  // extern "C"
