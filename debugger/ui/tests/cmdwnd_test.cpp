// The command window offscreen: its requests, history, pane limit, log
// and trace list files, the selection query, and typed lines reaching the
// line runner.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"
#include <cstdlib>
#include <cstring>

namespace {

std::vector<std::string> g_ran;

std::string fromQt(const QString& s) { return s.toLocal8Bit().toStdString(); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CmdWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    CmdWndKeptState() = CmdWndKept();
    core = std::make_unique<CDebCore>();
    InstallDebWindows();
    frame = std::make_unique<kzui::MainFrame>();
    frame->set_tab_mode(false);
    frame->resize(900, 600);
    frame->show();
    QApplication::processEvents();
    core->connected = 1;
    core->sessionStarted = 1;
    g_ran.clear();
    CCmdDoc::SetLineRunner([](const char* line) {
      g_ran.push_back(line);
      OutputToCmdWindow((std::string("ran ") + line).c_str());
      return 0;
    });
    SetCmdSendMainWindowTest([] { return true; });
  }
  void TearDown() override {
    for (const std::string& d : scratch_) std::filesystem::remove_all(d);
    CCmdDoc::SetLineRunner(nullptr);
    SetCmdSendMainWindowTest(nullptr);
    frame.reset();
    core.reset();
    SetWndTemplateFactory(nullptr);
  }
  CCmdDoc* open() {
    DebWndTemplateOf(kCmdWndKind)->Open(0, nullptr, nullptr);
    CCmdDoc* d = OpenCmdDoc();
    EXPECT_NE(d, nullptr);
    return d;
  }
  int exec(CCmdDoc* d, uint32_t code, uint32_t value = 0, const char* text = nullptr) {
    DebWndRequest r;
    r.nCode = code;
    r.nValue = value;
    r.pszText = const_cast<char*>(text);
    return d->Execute(&r);
  }
  void type(CCmdDoc* d, const std::string& line) {
    d->View()->Input()->setEditText(QString::fromLocal8Bit(line.c_str()));
    d->View()->Button()->click();
  }
  // A folder of the test's own, removed after it.
  std::string scratch() {
    char tmpl[] = "/tmp/cmdwndXXXXXX";
    scratch_.push_back(mkdtemp(tmpl) ? tmpl : "");
    return scratch_.back();
  }
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
  std::vector<std::string> scratch_;
};

TEST_F(CmdWndTest, TypedLinesHistoryAndEcho) {
  // Output during a session opens the window.
  OutputToCmdWindow("first");
  CCmdDoc* d = OpenCmdDoc();
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d->View(), nullptr);
  EXPECT_EQ(d->Pane(), "first\r\n");
  type(d, "SHOW REGISTER");
  EXPECT_EQ(g_ran, (std::vector<std::string>{"SHOW REGISTER"}));
  EXPECT_EQ(d->Pane(), "first\r\nran SHOW REGISTER\r\n");
  // The echo shows only with the flag; a blank line is neither run nor kept.
  EchoToCmdWindow("GO");
  core->debSetting.commandEcho = 1;
  EchoToCmdWindow("STEP");
  type(d, "  \t ");
  EXPECT_EQ(g_ran.size(), 1u);
  EXPECT_EQ(d->TakeAppended(), "first\r\nran SHOW REGISTER\r\nSTEP\r\n");
  // A lone line feed becomes CR LF; a text goes on without a line end.
  CmdWndSendText("abc");
  CmdWndEndLine();
  EXPECT_EQ(d->TakeAppended(), "abc\r\n");
  // History: newest first, limit 50, duplicates kept.
  for (int i = 0; i < 50; ++i) type(d, "L" + std::to_string(i));
  type(d, "L49");
  ASSERT_EQ(d->History().size(), 50u);
  EXPECT_EQ(d->History()[0], "L49");
  EXPECT_EQ(d->History()[1], "L49");
  EXPECT_EQ(d->History()[49], "L1");
  EXPECT_EQ(d->View()->Input()->count(), 50);
  EXPECT_EQ(d->View()->Input()->currentText().toStdString(), "L49");
  // Execute 9 sets the limit and answers 0; 16 answers 0.
  EXPECT_EQ(exec(d, 9, 3), 0);
  EXPECT_EQ(d->HistoryLimit(), 3);
  EXPECT_EQ(exec(d, 16), 0);
  // A line of 3000 characters is cut to 2048.
  type(d, std::string(3000, 'x'));
  EXPECT_EQ(g_ran.back().size(), kCmdLineMax);
  // The history survives the window.
  d->SaveState();
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  QApplication::processEvents();
  CCmdDoc* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->History().size(), 3u);
}

// The history goes into the settings' layout, which the setup file keeps
// for the next run; a reopened window gets it in its open parameter.
TEST_F(CmdWndTest, HistoryKeptAcrossRuns) {
  CCmdDoc* d = open();
  type(d, "A");
  type(d, "B");
  exec(d, 9, 7);
  d->SaveState();
  const std::string path = scratch() + "/w.sup";
  ASSERT_EQ(core->debSetting.SaveWindowSectionTo(path.c_str()), 0);
  EXPECT_NE(slurp(path).find("Command Max History=H'00000007"), std::string::npos) << slurp(path);
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  QApplication::processEvents();
  core->debSetting.SetCmdHistory(50, {});
  CDebSetting& set = core->debSetting;
  set.SetDirectMode(1);
  set.SetSetupFilePath(path);
  set.SetSection("Window");
  set.LoadWindowLayout();
  CCmdDoc* again = open();
  EXPECT_EQ(again->HistoryLimit(), 7);
  EXPECT_EQ(std::vector<std::string>(again->History().begin(), again->History().end()),
            (std::vector<std::string>{"B", "A"}));
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  QApplication::processEvents();
  DebCmdWndState state{2, {"X", "Y", "Z"}};
  DebWndRequest param;
  param.nCode = 9;
  param.nParam = 2;
  param.pExtra = &state;
  DebWndTemplateOf(kCmdWndKind)->Open(0, nullptr, &param);
  CCmdDoc* reopened = OpenCmdDoc();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->HistoryLimit(), 2);
  EXPECT_EQ(std::vector<std::string>(reopened->History().begin(), reopened->History().end()),
            (std::vector<std::string>{"X", "Y"}));
  // The log settings live in the debugger settings for the session.
  exec(reopened, 11, 1);
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(core->debSetting.CmdLogGetContentMode(), 1);
}

// The closed window hands its log on at the close, though the document
// itself lives until its view is gone: a window opened at once continues
// the same file.
TEST_F(CmdWndTest, LogHandedOnAtTheClose) {
  const std::string log = scratch() + "/cmd.log";
  core->debSetting.commandEcho = 0;
  CCmdDoc* d = open();
  ASSERT_EQ(exec(d, 10, 0, log.c_str()), 1);
  OutputToCmdWindow("first");
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  CCmdDoc* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, d);
  EXPECT_EQ(again->LogState(), 2);
  EXPECT_EQ(again->LogName(), log);
  OutputToCmdWindow("second");
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  OutputToCmdWindow("third");
  exec(again, 14);
  EXPECT_EQ(slurp(log), "first\nsecond\nthird\n");
}

// F1 asks query 17 for the command in the input line; the frame keeps the
// form's size at least.
TEST_F(CmdWndTest, ContextHelpAndMinimumSize) {
  CCmdDoc* d = open();
  CCmdFrm* frm = nullptr;
  for (QWidget* w = d->View(); w && !frm; w = w->parentWidget()) frm = dynamic_cast<CCmdFrm*>(w);
  ASSERT_NE(frm, nullptr);
  d->View()->Input()->setEditText("SHOW REGISTER");
  const uint32_t context = frm->OnContextHelp();
  EXPECT_GT(context, 0x100000u);
  EXPECT_NE(context, uint32_t(-1));
  d->View()->Input()->setEditText("   ");
  EXPECT_EQ(frm->OnContextHelp(), 0u);
  const QSize least = frm->minimumSize();
  EXPECT_GT(least.width(), d->View()->FormSize().width());
  EXPECT_GT(least.height(), d->View()->FormSize().height());
  frm->resize(10, 10);
  EXPECT_GE(frm->width(), least.width());
  EXPECT_GE(frm->height(), least.height());
}

// A flush still queued when the document goes finds no document (it used
// to read the freed pane at the session's end).
TEST_F(CmdWndTest, QueuedFlushAfterTheDocumentWent) {
  auto doc = std::make_unique<CCmdDoc>();
  CCmdView view(doc.get());
  doc->SetView(&view);
  const char text[] = "pending\r\n";
  view.Appended(text, sizeof text - 1, true);
  doc.reset();
  EXPECT_EQ(view.Doc(), nullptr);
  QTest::qWait(250);
  view.Flush();
}

TEST_F(CmdWndTest, PaneLimitKeepsWholeLines) {
  CCmdDoc* d = open();
  const std::string line = std::string(98, 'a') + "\r\n";  // 100 characters
  for (int i = 0; i < 230; ++i) OutputToCmdWindow(line.substr(0, 98).c_str());
  EXPECT_EQ(d->Pane().size(), 23000u);
  OutputToCmdWindow(std::string(98, 'b').c_str());
  // Past 23,040: whole lines from the top, about 18,432 plus the new text.
  EXPECT_GE(d->Pane().size(), kCmdPaneKeep + 100);
  EXPECT_LE(d->Pane().size(), kCmdPaneKeep + 200);
  EXPECT_EQ(d->Pane().size() % 100, 0u);
  EXPECT_EQ(d->Pane().substr(0, 2), "aa");
  // The probe's record still holds every line.
  EXPECT_EQ(d->TakeAppended().size(), 23100u);
  d->View()->Flush();
  EXPECT_EQ(d->View()->Pane()->toPlainText().size(), int(d->Pane().size() / 100 * 99));
}

// The core's lines reach the pane in blocks: the pane with its trimming,
// the probe's record, the log and the order beside other requests are as
// when each line is a request of its own.
TEST_F(CmdWndTest, CoreLinesInBlocksAsLineByLine) {
  const std::string log = scratch() + "/cmd.log";
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(std::to_string(i) + std::string(size_t(i % 97), 'x'));
  core->debSetting.commandEcho = 1;
  RecordingCoreUi inner;
  DebCmdWndUi sink(&inner);
  struct Seen {
    std::string pane, record, log, shown;
  };
  auto feed = [&](bool blocks) {
    CCmdDoc* d = open();
    exec(d, 10, 0, log.c_str());
    for (size_t i = 0; i < lines.size(); ++i) {
      if (blocks) sink.commandLine(lines[i]);
      else OutputToCmdWindow(lines[i].c_str());
      if (i == 1500) EchoToCmdWindow("ECHO");
    }
    if (blocks) sink.flush();
    d->View()->Flush();
    Seen s{d->Pane(), d->TakeAppended(), "", fromQt(d->View()->Pane()->toPlainText())};
    exec(d, 14);
    s.log = slurp(log);
    DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
    QApplication::processEvents();
    return s;
  };
  const Seen one = feed(false), block = feed(true);
  EXPECT_LE(one.pane.size(), kCmdPaneTrigger);
  EXPECT_EQ(block.pane, one.pane);
  EXPECT_EQ(block.record, one.record);
  EXPECT_NE(one.record.find(lines[1500] + "\r\nECHO\r\n1501"), std::string::npos);
  EXPECT_EQ(block.log, one.log);
  EXPECT_EQ(block.shown, one.shown);
}

TEST_F(CmdWndTest, LogModesAndTraceList) {
  const std::string dir = scratch();
  const std::string log = dir + "/cmd.log";
  struct Case {
    int content;
    const char* expect;
  } cases[] = {{1, "GO\n"}, {2, "out\ntext"}, {3, "GO\nout\ntext"}};
  for (const Case& k : cases) {
    CCmdDoc* d = open();
    core->debSetting.commandEcho = 0;
    EXPECT_EQ(exec(d, 10, 0, log.c_str()), 1);
    EXPECT_EQ(d->LogState(), 2);
    exec(d, 11, uint32_t(k.content));
    EchoToCmdWindow("GO");  // logged with bit 1 though the echo is off
    OutputToCmdWindow("out");
    CmdWndSendText("text");
    EXPECT_EQ(d->Pane().find("GO"), std::string::npos);
    exec(d, 14);
    EXPECT_EQ(slurp(log), k.expect) << k.content;
  }
  // Mode 1 appends, others write from the start; suspended writes nothing.
  CCmdDoc* d = open();
  exec(d, 11, 2);
  exec(d, 10, 1, log.c_str());
  OutputToCmdWindow("more");
  exec(d, 13);
  OutputToCmdWindow("hidden");
  exec(d, 12);
  exec(d, 14);
  EXPECT_EQ(slurp(log), "GO\nout\ntextmore\n");
  exec(d, 10, 0, log.c_str());
  OutputToCmdWindow("new");
  exec(d, 14);
  EXPECT_EQ(slurp(log), "new\n");
  // An unopenable log: 515 shown with the name, state 1, an empty name
  // (the queries answer the same).
  RecordingCoreUi ui;
  SetCoreUi(&ui);
  ErrorSinkEnable();
  ErrorClear();
  const std::string bad = dir + "/no/such/dir/x.log";
  exec(d, 10, 0, bad.c_str());
  ErrorSinkDisable();
  SetCoreUi(nullptr);
  const std::vector<std::string> shown = ui.boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(CoreErrorText(515) + " \"" + bad + "\""), std::string::npos) << shown[0];
  EXPECT_EQ(d->LogState(), 1);
  EXPECT_EQ(d->LogName(), "");
  DebWndRequest q;
  q.nCode = 16;
  EXPECT_EQ(d->Query(&q), 1);
  EXPECT_EQ(q.nValue, 1u);
  char name[1024] = "x";
  q.nCode = 14;
  q.pszText = name;
  EXPECT_EQ(d->Query(&q), 1);
  EXPECT_STREQ(name, "");
  // The trace list file takes code 31 lines only.
  const std::string trace = dir + "/trace.txt";
  exec(d, 17, 0, trace.c_str());
  TraceListPutLine("t1");
  exec(d, 18);
  TraceListPutLine("t2");
  EXPECT_EQ(slurp(trace), "t1\n");
}

TEST_F(CmdWndTest, QueriesPreferThePaneSelection) {
  CCmdDoc* d = open();
  OutputToCmdWindow(std::string(3000, 'p').c_str());
  d->View()->Flush();  // as the core does at the end of a command
  d->View()->Input()->setEditText("input");
  d->View()->Input()->lineEdit()->selectAll();
  char buf[4096];
  DebWndRequest r;
  r.nCode = 2;
  r.pszText = buf;
  EXPECT_EQ(d->Query(&r), 1);
  EXPECT_EQ(std::string(buf), "input");
  d->View()->Pane()->selectAll();
  EXPECT_EQ(d->Query(&r), 1);
  EXPECT_EQ(std::strlen(buf), kCmdLineMax);
  r.nCode = 13;
  core->debSetting.commandEcho = 1;
  EXPECT_EQ(d->Query(&r), 1);
  EXPECT_EQ(r.nValue, 1u);
  r.nCode = 26;
  EXPECT_EQ(d->Query(&r), 1);
  r.nCode = 8;
  EXPECT_EQ(d->Query(&r), 1);
  EXPECT_GT(r.nValue, 0u);
}

// The pop-up menu: the core's commands, the logging submenu (start while
// no log is open, state and end while one is), a separator and the close
// item; the document's log commands follow the same rule.
TEST_F(CmdWndTest, PopupMenuAndLogCommands) {
  CCmdDoc* d = open();
  CCmnFrame* f = DebWndTemplateOf(kCmdWndKind)->FindFrame(nullptr);
  ASSERT_NE(f, nullptr);
  auto rows = [&] {
    f->ShowContextMenu(QPoint(10, 10));
    std::vector<std::string> out;
    std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* m, const std::string& indent) {
      for (QAction* a : m->actions()) {
        if (a->isSeparator()) out.push_back(indent + "-");
        else if (a->menu()) out.push_back(indent + "> " + a->text().toStdString()), walk(a->menu(), indent + "  ");
        else
          out.push_back(indent + std::to_string(a->data().toUInt()) + " " + a->text().toStdString() +
                        (a->isEnabled() ? "" : " (grey)"));
      }
    };
    walk(f->LastPopup(), "");
    f->LastPopup()->close();
    return out;
  };
  EXPECT_EQ(rows(), (std::vector<std::string>{"35201 ﾊﾞｯﾁ ﾌｧｲﾙ指定...", "35205 ｴｲﾘｱｽ ﾌｧｲﾙ指定...",
                                              "35481 文字列置換設定...", "> ﾛｷﾞﾝｸﾞ", "  35482 開始...",
                                              "  35483 状態... (grey)", "  35486 終了 (grey)", "-",
                                              "34003 閉じる(&C)"}));
  EXPECT_EQ(f->CommandEnabled(34006), 1);
  EXPECT_EQ(f->CommandEnabled(34008), 0);
  const std::string log = scratch() + "/cmd.log";
  exec(d, 10, 0, log.c_str());
  const std::vector<std::string> logging = rows();
  ASSERT_EQ(logging.size(), 9u);
  EXPECT_EQ(logging[4], "  35482 開始... (grey)");
  EXPECT_EQ(logging[5], "  35483 状態...");
  EXPECT_EQ(logging[6], "  35486 終了");
  EXPECT_EQ(f->CommandEnabled(34006), 0);
  EXPECT_EQ(f->CommandEnabled(34007), 1);
  // 34008 closes the log.
  EXPECT_TRUE(f->OnCommand(34008));
  EXPECT_EQ(d->LogState(), 1);
  EXPECT_EQ(d->LogName(), "");
}

}  // namespace
