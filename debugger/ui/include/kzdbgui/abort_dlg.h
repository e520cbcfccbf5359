// kzdbgui/abort_dlg.h: the modeless progress and abort dialog of a long
// operation (dialog 2022) with its selective pump, the holder through which
// the core owns the one dialog of an operation, the core's progress
// services on that holder, and the IDE's main window as a Qt receiver of
// the debugger's 0x500-0x502 messages.
#pragma once

#include <QDialog>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kzdbg/core_ui.h"
#include "kzdbg/host_frame.h"

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr uint32_t kIddAbort = 2022;
inline constexpr uint32_t kIdcAbortMessage = 2570, kIdcAbortBar = 2571, kIdcAbortOne = 2572, kIdcAbortTwo = 2573,
                          kIdcAbortDetail = 2574;

class CAbortDlg : public QDialog {
 public:
  explicit CAbortDlg(int twoChoice, QWidget* parent = nullptr);
  ~CAbortDlg() override;

  // Builds the window (hidden) and runs OnInitDialog.
  bool Create();
  void OnInitDialog();
  void OnAbort();
  void OnCancelButton();
  void Abort();
  // The aborted flag alone (the window stays as it is).
  void MarkAbortedFlag() { aborted_ = 1; }
  void SetCaption(const std::string& text);
  void SetMessage(const std::string& text);
  void SetText(const std::string& text, int bar);
  void SetRange(int low, int high);
  void SetStep(int step);
  int SetPos(int position);
  int OffsetPos(int delta);
  int StepIt();
  void ShowButtons(int twoChoice, int enable);
  int CheckAbort(int bar);
  int GetChoice() const { return choice_; }
  int IsAborted() const { return aborted_; }
  // Dispatches paint, timers and the debugger's messages; input for other
  // windows is dropped.
  void PumpMessages();

  QLabel* message() const { return message_; }
  QLabel* detail() const { return detail_; }
  QProgressBar* bar() const { return bar_; }
  QPushButton* button(uint32_t id) const;

 protected:
  void reject() override { OnCancelButton(); }

 private:
  void showBar(bool bar);
  int twoChoice_;
  std::string caption_, message_text_, detail_text_;
  int aborted_ = 0, low_ = 0, high_ = 100, step_ = 10, choice_ = 0;
  QLabel* message_ = nullptr;
  QLabel* detail_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton *one_ = nullptr, *two_ = nullptr, *cancel_ = nullptr;
  bool created_ = false;
};

class CProgressHolder {
 public:
  CProgressHolder() = default;
  ~CProgressHolder();
  CProgressHolder(const CProgressHolder&) = delete;
  CProgressHolder& operator=(const CProgressHolder&) = delete;

  // 0, or -1 with error 264 when the dialog cannot be made.
  int Open(const std::string& caption, int twoChoice);
  void Destroy();
  int CheckAbort(int bar);
  int CheckAbortChoice(int enable, int bar);
  void MarkAborted();
  void Hide();
  void SetCaption(const std::string& text);
  void SetMessage(const std::string& text);
  void SetText(const std::string& text, int bar);
  void SetRange(int low, int high);
  void SetStep(int step);
  void SetPos(int position);
  void OffsetPos(int delta);
  void StepIt();
  CAbortDlg* Dialog() const { return dialog_.get(); }
  int IsHidden() const { return hidden_; }

 private:
  void show();
  std::unique_ptr<CAbortDlg> dialog_;
  int hidden_ = 1;
};

// The core's user interface with the progress services on a holder; every
// other service goes to the interface it wraps. Off the user-interface
// thread the wrapped interface answers the progress calls too.
class DebAbortProgressUi : public DebCoreUi {
 public:
  explicit DebAbortProgressUi(DebCoreUi* inner) : inner_(inner) {}
  bool hasMainWindow() override { return inner_->hasMainWindow(); }
  int commandLine(const std::string& text) override { return inner_->commandLine(text); }
  int commandText(const std::string& text) override { return inner_->commandText(text); }
  void echoLine(const std::string& text) override { inner_->echoLine(text); }
  int commandFileLine(const std::string& text) override { return inner_->commandFileLine(text); }
  bool commandFileLineShown() override { return inner_->commandFileLineShown(); }
  void flush() override { inner_->flush(); }
  bool interruptRequested() override { return inner_->interruptRequested(); }
  int messageBox(const std::string& text, DebBoxButtons buttons, uint32_t helpId) override {
    return inner_->messageBox(text, buttons, helpId);
  }
  void progressOpen(const std::string& abortCaption) override;
  void progressRange(uint32_t low, uint32_t high) override;
  void progressPosition(uint32_t position) override;
  void progressHeading(const std::string& text) override;
  void progressText(const std::string& text) override;
  void progressClose() override;
  bool progressAbortPressed() override;
  bool consoleInput(bool binary, ConsoleEntry* entry) override { return inner_->consoleInput(binary, entry); }
  int fileDialog(bool save, int fileKind, std::string* folder, std::string* name) override {
    return inner_->fileDialog(save, fileKind, folder, name);
  }
  void statusPane(int32_t index, const std::string& text) override { inner_->statusPane(index, text); }
  void debugBars(bool enabled) override { inner_->debugBars(enabled); }
  int trustQuestion(const std::string& text, bool* remember) override { return inner_->trustQuestion(text, remember); }

  CProgressHolder& holder() { return holder_; }
  DebCoreUi* inner() const { return inner_; }

 private:
  DebCoreUi* inner_;
  CProgressHolder holder_;
  int64_t lastPumpNs_ = 0;  // when the abort check last served the events
  int asksSincePump_ = 0;
};

// The IDE's main window for the debugger's messages: posted ones arrive on
// the user-interface thread as events (which the abort dialog's pump lets
// through), sent ones are answered at once; both go to the handler.
class DebQtHostFrame : public QObject, public HostFrame {
 public:
  using Handler = std::function<intptr_t(const HostMessage&)>;
  explicit DebQtHostFrame(Handler handler) : handler_(std::move(handler)) {}
  void post(const HostMessage& m) override;
  intptr_t send(const HostMessage& m) override { return handler_ ? handler_(m) : 0; }
  bool event(QEvent* e) override;
  static int EventType();

 private:
  Handler handler_;
};
