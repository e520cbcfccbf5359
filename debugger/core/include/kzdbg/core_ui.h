// kzdbg/core_ui.h: what the debugger core needs of a user interface: the
// command window, message boxes, the progress and abort window and the
// console input dialog. The core runs headless: without a window
// framework the headless implementation answers (lines to a stream, boxes
// with fixed answers, console input a line at a time from a stream: the
// text, or the values of a binary request); the IDE installs the
// platform/ui implementation (kz_dbgcore_ui), which hands calls made on
// other threads to the user-interface thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "kzdbg/console_input.h"

// Message box buttons and answers.
enum DebBoxButtons { kBoxOk = 0, kBoxOkCancel = 1, kBoxYesNoCancel = 3, kBoxYesNo = 4 };
enum DebBoxAnswer { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class DebCoreUi {
 public:
  virtual ~DebCoreUi() = default;

  // False while the application has no main window: the command window
  // entries then write nothing.
  virtual bool hasMainWindow() { return true; }

  // The command window (opened when none is open): one line (request 18),
  // a text without a line end (request 17), the echo of a command line
  // (request 16); each returns the window's answer.
  virtual int commandLine(const std::string& text) = 0;
  virtual int commandText(const std::string& text) = 0;
  virtual void echoLine(const std::string& text) { (void)text; }
  // A line read from a command file, as it is read. Without a command
  // window of its own it is an output line (dbgcli's transcript); the
  // command window shows it as a command echo, under the echo flag.
  virtual int commandFileLine(const std::string& text) { return commandLine(text); }
  // Whether commandFileLine shows the line (an output line left open is
  // ended before a line that is shown, and goes on after one that is not).
  virtual bool commandFileLineShown() { return true; }
  // Writes out what the command window has buffered: at the end of each
  // command line and before any wait (a run, console input).
  virtual void flush() {}
  // The user asked the running command files to stop (a console
  // interrupt): no further line of them runs.
  virtual bool interruptRequested() { return false; }

  // A modal message box (UTF-8 text) with a help context id; the answer.
  virtual int messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) = 0;

  // The progress and abort window.
  virtual void progressOpen(const std::string& abortCaption) = 0;
  virtual void progressRange(uint32_t low, uint32_t high) = 0;
  virtual void progressPosition(uint32_t position) = 0;
  virtual void progressHeading(const std::string& text) = 0;
  virtual void progressText(const std::string& text) = 0;
  virtual void progressClose() = 0;
  // True once the window's abort button was pressed (reading does not clear).
  virtual bool progressAbortPressed() = 0;

  // The input terminal dialog for an ASCII or a binary request (only that
  // field open), showing the pending input: false when the user did not
  // confirm; otherwise the entry (the caller adds it to the pending input).
  virtual bool consoleInput(bool binary, ConsoleEntry* entry) = 0;

  // The open (or save) dialog for files of a kind (the value-field file
  // kinds), starting in *folder: the dialog's answer (kAnswerOk or
  // kAnswerCancel), the chosen file in *name and the folder the dialog was
  // left in in *folder. Headless: cancelled, nothing chosen.
  virtual int fileDialog(bool save, int fileKind, std::string* folder, std::string* name) {
    (void)save, (void)fileKind, (void)folder, (void)name;
    return kAnswerCancel;
  }

  // A pane of the IDE's status bar by its index, and the debug tool bar
  // and flag bar enabled or not (nothing without a main window).
  virtual void statusPane(int32_t index, const std::string& text) { (void)index, (void)text; }
  virtual void debugBars(bool enabled) { (void)enabled; }

  // The once-per-project question whether the project may run command
  // files and OS commands: kAnswerYes or kAnswerNo; *remember says whether
  // the answer is the user's own and is to be kept.
  virtual int trustQuestion(const std::string& text, bool* remember) {
    *remember = true;
    return messageBox(text, kBoxYesNo, 0) == kAnswerYes ? kAnswerYes : kAnswerNo;
  }
};

// The user-interface services of the core (message boxes, the console
// dialog, the command window, the progress window, the trust question).
using UiServices = DebCoreUi;

// Headless answers: command window lines go to a stream (null: nowhere;
// buffered, written out by flush and before console input is read),
// each box writes its text as a line and gives a fixed answer (OK for OK
// boxes, No for questions), the progress window is not shown and console
// input is read a line at a time from a stream (the end of it cancels).
class HeadlessCoreUi : public DebCoreUi {
 public:
  explicit HeadlessCoreUi(FILE* out = stdout, FILE* in = stdin) : out_(out), in_(in) {}
  int commandLine(const std::string& text) override;
  int commandText(const std::string& text) override;
  void flush() override;
  int messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) override;
  void progressOpen(const std::string&) override {}
  void progressRange(uint32_t, uint32_t) override {}
  void progressPosition(uint32_t) override {}
  void progressHeading(const std::string&) override {}
  void progressText(const std::string&) override {}
  void progressClose() override {}
  bool progressAbortPressed() override { return false; }
  bool consoleInput(bool binary, ConsoleEntry* entry) override;
  // Answered by trustProjects without asking; nothing is kept.
  int trustQuestion(const std::string&, bool* remember) override {
    *remember = false;
    return trustProjects ? kAnswerYes : kAnswerNo;
  }

  // The answer of boxes with a Yes button (default No) and of OK/Cancel
  // boxes (default OK).
  int yesAnswer = kAnswerNo;
  int okCancelAnswer = kAnswerOk;
  // The answer to the project trust question (a command-line switch).
  bool trustProjects = false;

 private:
  FILE* out_;
  FILE* in_;
};

// A recording interface for tests: every call is logged ("line: TEXT",
// "text: TEXT", "echo: TEXT", "box N H: TEXT", "progress ...", "console
// dialog" with " binary" for a binary request), box answers and console
// inputs come from queues (empty: OK / No, and cancel); a binary request
// also takes the front of consoleValues.
class RecordingCoreUi : public DebCoreUi {
 public:
  bool hasMainWindow() override { return mainWindow; }
  int commandLine(const std::string& text) override;
  int commandText(const std::string& text) override;
  void echoLine(const std::string& text) override;
  int messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) override;
  void progressOpen(const std::string& abortCaption) override;
  void progressRange(uint32_t low, uint32_t high) override;
  void progressPosition(uint32_t position) override;
  void progressHeading(const std::string& text) override;
  void progressText(const std::string& text) override;
  void progressClose() override;
  bool progressAbortPressed() override { return abortPressed; }
  bool consoleInput(bool binary, ConsoleEntry* entry) override;
  // Logged as "file dialog open|save KIND FOLDER"; answered from
  // fileAnswers (folder left in, name; empty: cancelled).
  int fileDialog(bool save, int fileKind, std::string* folder, std::string* name) override;
  void statusPane(int32_t index, const std::string& text) override {
    log.push_back("pane " + std::to_string(index) + ": " + text);
  }
  void debugBars(bool enabled) override { log.push_back(enabled ? "bars on" : "bars off"); }
  // The texts of the boxes logged, in order.
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const std::string& l : log)
      if (l.rfind("box ", 0) == 0) out.push_back(l.substr(l.find(": ") + 2));
    return out;
  }

  // Lines written to the command window (requests 18 and 17), in order.
  std::vector<std::string> lines;
  std::vector<std::string> log;
  std::deque<int> boxAnswers;
  std::deque<std::pair<bool, std::string>> consoleInputs;
  std::deque<std::vector<uint32_t>> consoleValues;
  struct FileAnswer {
    int answer;
    std::string folder, name;
  };
  std::deque<FileAnswer> fileAnswers;
  int consoleDialogs = 0;
  bool mainWindow = true;
  bool abortPressed = false;
  uint32_t progressPos = 0, progressHigh = 0;
  bool progressShown = false;
};

// The interface in force (never null: a HeadlessCoreUi on stdout and stdin
// until one is set). The caller keeps ownership; null restores the default.
DebCoreUi& CoreUi();
void SetCoreUi(DebCoreUi* ui);
