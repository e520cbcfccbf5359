// Command files in the IDE: nesting up to 8 (the 9th BATCH refused while
// the 8th goes on), QUIT, the main window's show state kept over a run that
// minimised it, step mode asking before every line, and the progress text.
#include <QApplication>

#include <filesystem>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbgui/batch_exec.h"
#include "kzdbgui/wnd_template.h"
#include "symbols/sources.h"
#include "kzui/frame.h"

namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\n";
  return s;
}

class BatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x409);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    InstallDebWindows();
    CBatchExec::Install();
    SetCoreUi(&ui);
    core->sessionStarted = 1;
    core->connected = 1;
    frame = std::make_unique<kzui::MainFrame>();
    frame->resize(800, 500);
    frame->show();
    QApplication::processEvents();
    char tmpl[] = "/tmp/batch_testXXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    CBatchExec::SetStepMode(0);
    BatchRunHooksOf() = BatchRunHooks();
    SetCoreUi(nullptr);
    frame.reset();
    core.reset();
    SetWndTemplateFactory(nullptr);
  }
  std::string file(const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  }
  int run(const std::string& path, int minimise = 0) {
    return TheCoreCmdCore().runBatch(path.c_str(), "\xFF", 1, minimise);
  }
  RecordingCoreUi ui;
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
  std::string dir;
};

TEST_F(BatchTest, ShowStateComesBackAfterAMinimisedRun) {
  const std::string path = file("min.prc", "LINE1\nLINE2\n");
  ASSERT_FALSE(frame->isMinimized());
  bool minimisedDuring = false;
  static bool* during = nullptr;
  during = &minimisedDuring;
  static kzui::MainFrame* main = nullptr;
  main = frame.get();
  BatchRunHooks& h = BatchRunHooksOf();
  static int (*inner)(const char*) = nullptr;
  inner = h.lineStarts;
  h.lineStarts = [](const char* line) {
    if (main->isMinimized()) *during = true;
    return inner(line);
  };
  EXPECT_EQ(run(path, 1), 0);
  QApplication::processEvents();
  EXPECT_TRUE(minimisedDuring);
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_EQ(CBatchExec::ShowCommandForState(1, 0), 6);
  EXPECT_EQ(CBatchExec::ShowCommandForState(0, 1), 3);
  EXPECT_EQ(CBatchExec::ShowCommandForState(0, 0), 9);
  // The command window was opened first.
  EXPECT_TRUE(core->winUpdater.WinMgrIsKindOpen(0x1007));
}

TEST_F(BatchTest, StepModeAsksBeforeEveryLine) {
  const std::string path = file("step.prc", "FIRST\nSECOND\nTHIRD\n");
  CBatchExec::SetStepMode(1);
  ui.boxAnswers = {kAnswerCancel, kAnswerOk};  // go on, then stop
  EXPECT_NE(run(path), 0);
  const std::string log = joined(ui.log);
  EXPECT_NE(log.find("FIRST 中断しますか？"), std::string::npos) << log;
  EXPECT_NE(log.find("SECOND 中断しますか？"), std::string::npos) << log;
  EXPECT_EQ(log.find("THIRD"), std::string::npos) << log;
  // Without step mode: the progress text and the line, no question.
  CBatchExec::SetStepMode(0);
  ui.log.clear();
  run(path);
  const std::string plain = joined(ui.log);
  EXPECT_EQ(plain.find("中断しますか"), std::string::npos) << plain;
  EXPECT_NE(plain.find("THIRD"), std::string::npos) << plain;
}

// QUIT inside an IF block ends the file it is in, not the IF alone; the
// file that called it goes on.
TEST_F(BatchTest, QuitInAnIfBlockEndsItsFile) {
  file("q.prc", "IF 1\nQUIT\nENDIF\nPRINTF \"after\\n\"\n");
  const std::string outer = file("outer.prc", "BATCH q\nPRINTF \"outer\\n\"\n");
  // Relative names resolve against the session's folder.
  srcSetBaseDir((dir + "/").c_str(), 0);
  static std::vector<std::string>* started = nullptr;
  std::vector<std::string> lines;
  started = &lines;
  BatchRunHooks& h = BatchRunHooksOf();
  static int (*inner)(const char*) = nullptr;
  inner = h.lineStarts;
  h.lineStarts = [](const char* line) {
    started->push_back(line);
    return inner ? inner(line) : 0;
  };
  EXPECT_EQ(run(outer), 0);
  srcSetBaseDir(nullptr, 0);
  EXPECT_EQ(joined(lines), "BATCH q\nIF 1\nQUIT\nPRINTF \"outer\\n\"\n");
  const std::string shown = joined(ui.log);
  EXPECT_EQ(shown.find("after"), std::string::npos) << shown;
  EXPECT_NE(shown.find("line: outer\n"), std::string::npos) << shown;
}

}  // namespace
