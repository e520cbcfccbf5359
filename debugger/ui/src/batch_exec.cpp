// The IDE's hooks of the command-file runner.
#include "kzdbgui/batch_exec.h"
#include "kzdbgui/ui_texts.h"

#include <QWidget>

#include <chrono>
#include <cstdio>

#include "kzdbg/cmdlang.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/host_frame.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"

namespace {

int g_savedShow = 0;  // while a command file runs

void applyShow(QWidget* w, int show) {
  if (!w) return;
  if (show == 6) w->showMinimized();
  else if (show == 3) w->showMaximized();
  else w->showNormal();
}

void fileStarts(int depth, int minimise) {
  if (CDebWndTemplateQt* t = DebWndTemplateOf(kCmdWndKind)) t->Open(0, nullptr, nullptr);
  QWidget* main = kzui::main_frame();
  if (depth == 1) {
    g_savedShow = main ? CBatchExec::ShowCommandForState(main->isMinimized(), main->isMaximized()) : 9;
    PostMainFrameNotify(1, 0, 0);
  }
  if (minimise && main) main->showMinimized();
}

void fileEnds(int depth) {
  if (depth != 0) return;
  applyShow(kzui::main_frame(), g_savedShow);
  g_savedShow = 0;
  PostMainFrameNotify(1, 0, 1);
}

int lineStarts(const char* line) {
  if (cmdBatchStepSwitch()) {
    // The line, then the question.
    std::string text = DebUiText("%s 中断しますか？").toStdString();
    text.replace(text.find("%s"), 2, line ? line : "");
    return CoreUi().messageBox(text.c_str(), kBoxOkCancel, 0) == kAnswerOk;
  }
  CDebCore* core = GetDebCore();
  if (!core) return 0;
  // The progress window (and with it the abort button) is served at most
  // every 20 ms: a line that comes sooner runs without pumping the events,
  // so an abort stops the file at the first line after that.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last;
  const Clock::time_point now = Clock::now();
  if (now - last < std::chrono::milliseconds(20)) return 0;
  last = now;
  core->ProgressSetText(DebUiText("ﾊﾞｯﾁ処理中").toStdString(), 0);
  return core->ProgressSetText(line ? line : "", 1) != 0;
}

}  // namespace

// The switch is the command language's, which CMD PRCSTEP sets.
int CBatchExec::GetStepMode() { return cmdBatchStepSwitch(); }
void CBatchExec::SetStepMode(int flag) { cmdSetBatchStepSwitch(flag); }

int CBatchExec::ShowCommandForState(int minimised, int maximised) { return minimised ? 6 : maximised ? 3 : 9; }

void CBatchExec::Install() {
  BatchRunHooks& h = BatchRunHooksOf();
  h.fileStarts = &fileStarts;
  h.fileEnds = &fileEnds;
  h.lineStarts = &lineStarts;
}
