// The platform/ui implementation of the core's user interface, offscreen.
#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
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

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui_qt.h"
#include "kzdbg/value_field.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace {

template <class Done>
bool pumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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

// Answers the console dialog when it shows: fills the fields, saves a
// picture of it when KZ_SCREENSHOT_DIR names a folder, presses the button.
void answerConsole(const QString& ascii, const QString& binary, std::vector<QString>* seen, const char* shot) {
  QTimer::singleShot(0, [=] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* a = dialog->findChild<QLineEdit*>("ascii");
    auto* b = dialog->findChild<QLineEdit*>("binary");
    ASSERT_TRUE(a && b);
    a->setText(ascii);
    b->setText(binary);
    seen->push_back(dialog->windowTitle());
    const QByteArray dir = qgetenv("KZ_SCREENSHOT_DIR");
    if (!dir.isEmpty()) dialog->grab().save(QString::fromUtf8(dir) + "/" + shot);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->isDefault()) button->click();
    if (dialog->isVisible()) {
      ADD_FAILURE() << "no default button";
      static_cast<QDialog*>(dialog)->reject();
    }
  });
}

// The input terminal in both languages: its caption from the core's
// texts, the entered text or the decoded bytes.
TEST(QtCoreUi, ConsoleDialogTakesTextOrBytes) {
  QtCoreUi ui;
  std::vector<QString> seen;
  std::string entered;
  SetCoreLanguage(0x0411);
  answerConsole("hello", "", &seen, "console-ja.png");
  ASSERT_TRUE(ui.consoleInput(&entered));
  EXPECT_EQ(entered, "hello");
  SetCoreLanguage(0x0409);
  answerConsole("ignored", "41 42 0a", &seen, "console-en.png");
  ASSERT_TRUE(ui.consoleInput(&entered));
  EXPECT_EQ(entered, "AB\n");
  EXPECT_EQ(seen, (std::vector<QString>{QString::fromUtf8("入力ﾀｰﾐﾅﾙ"), "Input Terminal"}));
}

TEST(QtCoreUi, BinaryConsoleInput) {
  std::string bytes;
  EXPECT_TRUE(DecodeConsoleBinary("41 42 0a", &bytes));
  EXPECT_EQ(bytes, "AB\n");
  EXPECT_FALSE(DecodeConsoleBinary("4", &bytes));
  EXPECT_FALSE(DecodeConsoleBinary("zz", &bytes));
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
