// The platform/ui implementation of the core's user interface, offscreen.
#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "kzdbg/console_input.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui_qt.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/value_field.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace {

template <class Done>
bool pumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

TEST(QtCoreUi, MessageBoxesGoThroughTheServiceWithTheirButtons) {
  QtCoreUi ui;
  SetCoreUi(&ui);
  kzui::ScriptedMessageBox boxes;
  boxes.answer(kAnswerYes);
  boxes.answer(kAnswerOk);
  EXPECT_EQ(AskYesNoText("go on?"), kAnswerYes);
  EXPECT_EQ(MsgBoxOk("done", 40001), kAnswerOk);
  ASSERT_EQ(boxes.asked().size(), 2u);
  EXPECT_EQ(boxes.asked()[0].help_context, 0u);
  EXPECT_EQ(boxes.asked()[1].help_context, 40001u);  // the box's help context
  EXPECT_EQ(boxes.asked()[0].text, "go on?");
  EXPECT_EQ(boxes.asked()[0].type & 0xF, kzui::kMbYesNo);
  EXPECT_EQ(boxes.asked()[1].type & 0xF, kzui::kMbOk);
  SetCoreUi(nullptr);
}

TEST(QtCoreUi, FileDialogOfAKindGoesThroughTheCommonDialogs) {
  QtCoreUi ui;
  kzui::ScriptedCommonDialogs dialogs;
  dialogs.files.push_back(kzui::FileDialogResult{true, {"/work/cov/run.cov"}, 1});
  std::string folder = "/start", name;
  EXPECT_EQ(ui.fileDialog(true, kFileCoverage, &folder, &name), kAnswerOk);
  EXPECT_EQ(name, "/work/cov/run.cov");
  EXPECT_EQ(folder, "/work/cov");
  ASSERT_EQ(dialogs.file_requests.size(), 1u);
  EXPECT_FALSE(dialogs.file_requests[0].open);
  EXPECT_EQ(dialogs.file_requests[0].folder, "/start");
  EXPECT_TRUE(dialogs.file_requests[0].filter.contains("*.cov"));
  name.clear();
  dialogs.files.push_back(kzui::FileDialogResult{});  // cancelled
  EXPECT_EQ(ui.fileDialog(false, kFileCoverage, &folder, &name), kAnswerCancel);
  EXPECT_TRUE(dialogs.file_requests[1].open);
  EXPECT_EQ(name, "");
  EXPECT_EQ(folder, "/work/cov");
}

TEST(QtCoreUi, ABoxAskedByAnotherThreadIsShownOnTheUiThread) {
  QtCoreUi ui;
  kzui::ScriptedMessageBox boxes;
  boxes.answer(kAnswerNo);
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = ui.messageBox("from the worker", kBoxYesNo, 0); });
  EXPECT_TRUE(pumpUntil([&] { return answer.load() != 0; }));
  worker.join();
  EXPECT_EQ(answer.load(), kAnswerNo);
  ASSERT_EQ(boxes.asked().size(), 1u);
  EXPECT_EQ(boxes.asked()[0].text, "from the worker");
}

TEST(QtCoreUi, ProgressWindowAndCommandWindow) {
  std::vector<std::string> lines;
  QtCoreUi ui([&](const std::string& text, bool line) {
    lines.push_back(text + (line ? "|" : ""));
    return 0;
  });
  ui.progressOpen("Abort");
  ASSERT_NE(ui.progressWindow(), nullptr);
  ui.progressRange(0, 10);
  ui.progressPosition(2);
  EXPECT_EQ(ui.progressWindow()->value(), 2);
  EXPECT_FALSE(ui.progressAbortPressed());
  ui.progressWindow()->cancel();
  EXPECT_TRUE(ui.progressAbortPressed());
  ui.progressClose();
  EXPECT_EQ(ui.progressWindow(), nullptr);
  ui.commandLine("one");
  ui.commandText("two");
  EXPECT_EQ(lines, (std::vector<std::string>{"one|", "two"}));
}

// What the console dialog showed when it was answered.
struct ConsoleSeen {
  QString caption, pendingAscii, pendingBinary;
  bool asciiOpen = false, binaryOpen = false;
  QWidget* focus = nullptr;
  QLineEdit* binary = nullptr;
};

// Answers the console dialog once per entry of binaries: fills the fields,
// saves a picture of the first showing when KZ_SCREENSHOT_DIR names a
// folder and presses the default button. An entry that leaves the dialog
// open is answered again with the next one.
void answerConsole(const QString& ascii, std::vector<QString> binaries, std::vector<ConsoleSeen>* seen,
                   const char* shot) {
  QTimer::singleShot(0, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* a = dialog->findChild<QLineEdit*>("ascii");
    auto* b = dialog->findChild<QLineEdit*>("binary");
    auto* pa = dialog->findChild<QLabel*>("pendingAscii");
    auto* pb = dialog->findChild<QLabel*>("pendingBinary");
    ASSERT_TRUE(a && b && pa && pb);
    seen->push_back({dialog->windowTitle(), pa->text(), pb->text(), a->isEnabled(), b->isEnabled(),
                     dialog->focusWidget(), b});
    a->setText(ascii);
    b->setText(binaries.front());
    const QByteArray dir = qgetenv("KZ_SCREENSHOT_DIR");
    if (!dir.isEmpty() && shot) dialog->grab().save(QString::fromUtf8(dir) + "/" + shot);
    std::vector<QString> rest(binaries.begin() + 1, binaries.end());
    if (!rest.empty()) answerConsole(ascii, rest, seen, nullptr);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->isDefault()) button->click();
  });
}

// The input terminal in both languages: the caption from the core's texts,
// the input still pending under its field, only the field of the request
// open; the ASCII text as typed, the binary field as a list of values.
TEST(QtCoreUi, ConsoleDialogShowsPendingInputAndTakesTextOrValues) {
  QtCoreUi ui;
  SetCoreUi(&ui);
  kzui::ScriptedMessageBox boxes;
  boxes.answer(kAnswerNo);  // the refusal's error box
  ErrorSinkEnable();
  std::vector<ConsoleSeen> seen;
  ConsoleInputClear();
  ConsoleInputAppend({"ab\\x41", {0x10, 0xFFFFFFFF}});
  SetCoreLanguage(0x0411);
  ConsoleEntry entry;
  answerConsole("hello", {"ignored"}, &seen, "console-ja.png");
  ASSERT_TRUE(ui.consoleInput(false, &entry));
  EXPECT_EQ(entry.ascii, "hello");
  EXPECT_TRUE(entry.values.empty());  // the closed binary field is not read
  SetCoreLanguage(0x0409);
  // An empty binary entry is refused with error 5 and the dialog stays.
  answerConsole("", {"  ", "H'41,H'FFFFFFFF, H'7"}, &seen, "console-en.png");
  ASSERT_TRUE(ui.consoleInput(true, &entry));
  EXPECT_EQ(entry.values, (std::vector<uint32_t>{0x41, 0xFFFFFFFF, 7}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].caption, QString::fromUtf8("入力ﾀｰﾐﾅﾙ"));
  EXPECT_EQ(seen[1].caption, "Input Terminal");
  EXPECT_EQ(seen[0].pendingAscii, "ab\\x41");
  EXPECT_EQ(seen[0].pendingBinary, QString::fromStdString(ConsoleValuesText({0x10, 0xFFFFFFFF})));
  EXPECT_TRUE(seen[0].asciiOpen && !seen[0].binaryOpen);
  EXPECT_TRUE(!seen[1].asciiOpen && seen[1].binaryOpen);
  EXPECT_EQ(seen[2].focus, seen[2].binary);  // back on the binary field after the refusal
  ASSERT_EQ(boxes.asked().size(), 1u);
  EXPECT_NE(boxes.asked()[0].text.indexOf("E4005"), -1) << boxes.asked()[0].text.toStdString();
  // Not confirmed: nothing is taken.
  QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  EXPECT_FALSE(ui.consoleInput(false, &entry));
  ConsoleInputClear();
  ErrorSinkDisable();
  SetCoreUi(nullptr);
}

TEST(QtCoreUi, StatusPanesAndDebugBarsOfTheMainFrame) {
  kzui::MainFrame frame;
  frame.set_status_panes({{0, 0}, {1252, 4}, {1254, 10}});
  QToolBar* bar = frame.add_toolbar(0xE822, "Debug");
  QtCoreUi ui;
  ui.statusPane(1, "SIM");
  ui.statusPane(7, "ignored");
  EXPECT_EQ(frame.pane_text(1), "SIM");
  ui.debugBars(false);
  EXPECT_FALSE(bar->isEnabled());
  // From another thread through the dispatcher.
  std::atomic<bool> done{false};
  std::thread t([&] {
    ui.statusPane(2, "Break");
    ui.debugBars(true);
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  t.join();
  EXPECT_EQ(frame.pane_text(2), "Break");
  EXPECT_TRUE(bar->isEnabled());
}

}  // namespace
