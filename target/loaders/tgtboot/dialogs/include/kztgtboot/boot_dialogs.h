// tgtboot's windows on the UI framework: the closing dialog 13002, the
// progress window 13003 with its abort button 13012 and the wait window
// 13004, as the check's BootUi; and a sleeper that keeps the windows
// painting while the check waits.
#pragma once

#include <QDialog>

#include <memory>

#include "kzsys/clock.h"
#include "kztgtboot/boot_strings.h"
#include "kztgtboot/loads.h"

class QLabel;
class QPushButton;

namespace kztgtboot {

// Dialog units of the dialogs' font into pixels.
QSize DialogUnits(const QWidget* widget, int width, int height);

// The progress window: its text, the bar and the percentage drawn as the
// check's progress window draws them, and the abort button.
class ProgressDialog : public QDialog {
 public:
  explicit ProgressDialog(const BootStrings& strings, QWidget* parent = nullptr);
  // boardprog's progress window 1004 (its own title, text and abort ids
  // 2009 and 2011, the bar from (H/8)*3): the same drawing.
  ProgressDialog(const QString& title, const QString& abort, QWidget* parent);
  void SetText(const QString& text);
  // Clamped to 100; repaints at once.
  void SetPercent(int percent);
  int Percent() const { return percent_; }
  // The abort button was pressed since the last call.
  bool TakeAbort();
  // The bar's rectangle in the client area (left W/8, right (W/8)*7, top
  // (H/10)*4, height (H/8)*2).
  QRect BarRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Build(const QString& title, const QString& text, const QString& abort, int dialogId, int textId, int abortId);
  QLabel* text_;
  QPushButton* abort_;
  bool boardprog_ = false;
  int percent_ = 0;
  bool aborted_ = false;
};

// The closing dialog 13002 and the wait window 13004.
std::unique_ptr<QDialog> MakeFinishedDialog(const BootStrings& strings, const QString& text);
std::unique_ptr<QDialog> MakeWaitDialog(const BootStrings& strings, const QString& text);

class QtBootUi : public BootUi {
 public:
  // clock: what the abort check's pacing of the event loop reads.
  explicit QtBootUi(const BootStrings& strings, kzsys::Clock& clock = kzsys::system_clock());
  ~QtBootUi() override;
  void openProgress(const std::string& text) override;
  void setProgress(int percent) override;
  bool abortPressed() override;
  bool askAbort(const std::string& question) override;
  void closeProgress() override;
  void openWait(const std::string& text) override;
  void closeWait() override;
  void loadFinished(const std::string& text) override;
  void message(int id, const std::string& text) override;

 private:
  const BootStrings& strings_;
  kzsys::Clock& clock_;
  uint64_t lastEvents_ = 0;  // the event loop's last pass from the abort check
  static constexpr uint64_t kEventsEveryMs = 10;
  std::unique_ptr<ProgressDialog> progress_;
  std::unique_ptr<QDialog> wait_;
};

// Waits on the clock while the windows keep painting.
class PumpingSleeper : public kzsys::Sleeper {
 public:
  explicit PumpingSleeper(kzsys::Clock& clock) : clock_(clock) {}
  void sleep_ms(uint32_t ms) override;

 private:
  kzsys::Clock& clock_;
};

}  // namespace kztgtboot
