// The progress and abort dialog, its holder and the core's progress
// services on it.
#include "kzdbgui/abort_dlg.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <chrono>
#include <thread>

#include "kzui/dialog.h"
#include "kzdbg/error_sink.h"
#include "kzui/frame.h"
#include "kzui/helpers.h"
#include "kzui/thread.h"

namespace {

constexpr uint16_t kErrNoMemory = 264;
constexpr uint32_t kNoticeAbort = 12;

QString utf8(const std::string& s) { return QString::fromUtf8(s.data(), int(s.size())); }

// While the pump runs: input for any window but the dialog is dropped.
class PumpFilter : public QObject {
 public:
  explicit PumpFilter(QWidget* dialog) : dialog_(dialog) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!kzui::is_input_event(event->type())) return false;
    if (auto* w = qobject_cast<QWidget*>(watched)) return !(w == dialog_ || dialog_->isAncestorOf(w));
    if (auto* win = qobject_cast<QWindow*>(watched)) return win != dialog_->windowHandle();
    return false;
  }

 private:
  QWidget* dialog_;
};

class HostMessageEvent : public QEvent {
 public:
  explicit HostMessageEvent(const HostMessage& m) : QEvent(QEvent::Type(DebQtHostFrame::EventType())), message(m) {}
  HostMessage message;
};

}  // namespace

// ---- CAbortDlg -------------------------------------------------------------------------------

CAbortDlg::CAbortDlg(int twoChoice, QWidget* parent) : QDialog(parent), twoChoice_(twoChoice) {}

CAbortDlg::~CAbortDlg() = default;

bool CAbortDlg::Create() {
  if (created_) return true;
  setObjectName(QString::number(kIddAbort));
  kzui::set_control_id(this, int(kIddAbort));
  setWindowTitle(DebUiText("中断ﾀﾞｲｱﾛｸﾞ"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  message_ = new QLabel(DebUiText("処理中です"), this);
  message_->setObjectName(QString::number(kIdcAbortMessage));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QString::number(kIdcAbortBar));
  bar_->setTextVisible(false);
  detail_ = new QLabel(this);
  detail_->setObjectName(QString::number(kIdcAbortDetail));
  layout->addWidget(message_);
  layout->addWidget(bar_);
  layout->addWidget(detail_);
  auto* buttons = new QHBoxLayout;
  one_ = new QPushButton(DebUiText("中断(&A)"), this);
  one_->setObjectName(QString::number(kIdcAbortOne));
  two_ = new QPushButton(DebUiText("中断(&B)"), this);
  two_->setObjectName(QString::number(kIdcAbortTwo));
  cancel_ = new QPushButton(DebUiText("ｷｬﾝｾﾙ"), this);
  cancel_->setObjectName("2");
  buttons->addStretch();
  buttons->addWidget(one_);
  buttons->addWidget(two_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(one_, &QPushButton::clicked, this, [this] { OnAbort(); });
  connect(two_, &QPushButton::clicked, this, [this] { OnAbort(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { OnCancelButton(); });
  setMinimumWidth(320);
  created_ = true;
  OnInitDialog();
  return true;
}

void CAbortDlg::OnInitDialog() {
  adjustSize();
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
  aborted_ = 0;
  bar_->setRange(low_, high_);
  bar_->setValue(low_);
  if (!caption_.empty()) setWindowTitle(utf8(caption_));
  message_text_ = message_->text().toStdString();
  bar_->hide();
  detail_->hide();
  ShowButtons(twoChoice_, 1);
}

QPushButton* CAbortDlg::button(uint32_t id) const {
  switch (id) {
    case kIdcAbortOne: return one_;
    case kIdcAbortTwo: return two_;
    case 2: return cancel_;
    default: return nullptr;
  }
}

void CAbortDlg::OnAbort() {
  PostMainFrameNotify(kNoticeAbort, 0, 0);
  aborted_ = 1;
  choice_ = 1;
  hide();
}

void CAbortDlg::OnCancelButton() {
  PostMainFrameNotify(kNoticeAbort, 0, 0);
  aborted_ = 1;
  choice_ = 2;
  hide();
}

void CAbortDlg::Abort() {
  aborted_ = 1;
  hide();
}

void CAbortDlg::SetCaption(const std::string& text) {
  caption_ = text;
  if (created_) setWindowTitle(utf8(text));
}

void CAbortDlg::SetMessage(const std::string& text) {
  message_text_ = text;
  if (created_) message_->setText(utf8(text));
}

void CAbortDlg::showBar(bool bar) {
  if (!created_) return;
  bar_->setVisible(bar);
  detail_->setVisible(!bar);
}

void CAbortDlg::SetText(const std::string& text, int bar) {
  detail_text_ = text;
  if (!created_) return;
  if (bar) {
    message_->show();
    showBar(true);
    message_->setText(utf8(text));
  } else {
    message_->show();
    showBar(false);
    detail_->setText(utf8(text));
  }
}

void CAbortDlg::SetRange(int low, int high) {
  showBar(true);
  low_ = low & 0xFFFF;
  high_ = high & 0xFFFF;
  if (created_) bar_->setRange(low_, high_);
}

void CAbortDlg::SetStep(int step) {
  showBar(true);
  step_ = step;
}

int CAbortDlg::SetPos(int position) {
  showBar(true);
  PumpMessages();
  const int previous = created_ ? bar_->value() : low_;
  if (created_) bar_->setValue(position);
  return previous;
}

int CAbortDlg::OffsetPos(int delta) {
  showBar(true);
  PumpMessages();
  const int previous = created_ ? bar_->value() : low_;
  if (created_) bar_->setValue(previous + delta);
  return previous;
}

int CAbortDlg::StepIt() {
  showBar(true);
  PumpMessages();
  const int previous = created_ ? bar_->value() : low_;
  if (created_) {
    int next = previous + step_;
    if (next > high_) next = low_ + (next - high_);  // the bar wraps as a stepped bar does
    bar_->setValue(next);
  }
  return previous;
}

void CAbortDlg::ShowButtons(int twoChoice, int enable) {
  if (!created_) return;
  if (twoChoice) {
    two_->show();
    cancel_->show();
    one_->hide();
    two_->setEnabled(enable != 0);
  } else {
    one_->show();
    two_->hide();
    cancel_->hide();
  }
}

int CAbortDlg::CheckAbort(int bar) {
  showBar(bar == 1);
  PumpMessages();
  return aborted_;
}

void CAbortDlg::PumpMessages() {
  if (!created_ || !QCoreApplication::instance() || !kzui::on_ui_thread()) return;
  std::this_thread::yield();
  PumpFilter filter(this);
  qApp->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  qApp->removeEventFilter(&filter);
}

// ---- CProgressHolder -------------------------------------------------------------------------

CProgressHolder::~CProgressHolder() { Destroy(); }

int CProgressHolder::Open(const std::string& caption, int twoChoice) {
  if (!dialog_) {
    try {
      dialog_ = std::make_unique<CAbortDlg>(twoChoice, nullptr);
    } catch (const std::bad_alloc&) {
      return ErrorPush(kErrNoMemory);
    }
    dialog_->Create();
    hidden_ = 1;
  }
  dialog_->SetCaption(caption);
  return 0;
}

void CProgressHolder::Destroy() {
  if (!dialog_) return;
  dialog_->hide();
  dialog_.reset();
}

void CProgressHolder::show() {
  if (hidden_) {
    dialog_->show();
    hidden_ = 0;
  }
}

int CProgressHolder::CheckAbort(int bar) {
  if (!dialog_) return 0;
  show();
  dialog_->ShowButtons(0, 0);
  return dialog_->CheckAbort(bar);
}

int CProgressHolder::CheckAbortChoice(int enable, int bar) {
  if (!dialog_) return 0;
  show();
  dialog_->ShowButtons(1, enable);
  if (!dialog_->CheckAbort(bar)) return 0;
  return dialog_->GetChoice();
}

void CProgressHolder::MarkAborted() {
  if (dialog_) dialog_->MarkAbortedFlag();
}

void CProgressHolder::Hide() {
  if (!dialog_) return;
  if (!hidden_) {
    dialog_->hide();
    hidden_ = 1;
    return;
  }
  if (kzui::MainFrame* main = kzui::main_frame()) {
    main->activateWindow();
    main->setFocus();
  }
}

void CProgressHolder::SetCaption(const std::string& text) {
  if (dialog_) dialog_->SetCaption(text);
}
void CProgressHolder::SetMessage(const std::string& text) {
  if (dialog_) dialog_->SetMessage(text);
}
void CProgressHolder::SetText(const std::string& text, int bar) {
  if (dialog_) dialog_->SetText(text, bar);
}
void CProgressHolder::SetRange(int low, int high) {
  if (dialog_) dialog_->SetRange(low, high);
}
void CProgressHolder::SetStep(int step) {
  if (dialog_) dialog_->SetStep(step);
}
void CProgressHolder::SetPos(int position) {
  if (dialog_) dialog_->SetPos(position);
}
void CProgressHolder::OffsetPos(int delta) {
  if (dialog_) dialog_->OffsetPos(delta);
}
void CProgressHolder::StepIt() {
  if (dialog_) dialog_->StepIt();
}

// ---- The core's progress services -------------------------------------------------------------

void DebAbortProgressUi::progressOpen(const std::string& abortCaption) {
  if (!kzui::on_ui_thread()) return inner_->progressOpen(abortCaption);
  holder_.Open(abortCaption, 0);
  holder_.CheckAbort(0);
  lastPumpNs_ = 0;
}
void DebAbortProgressUi::progressRange(uint32_t low, uint32_t high) {
  if (!kzui::on_ui_thread()) return inner_->progressRange(low, high);
  holder_.SetRange(int(low), int(high));
}
void DebAbortProgressUi::progressPosition(uint32_t position) {
  if (!kzui::on_ui_thread()) return inner_->progressPosition(position);
  holder_.SetPos(int(position));
}
void DebAbortProgressUi::progressHeading(const std::string& text) {
  if (!kzui::on_ui_thread()) return inner_->progressHeading(text);
  holder_.SetMessage(text);
}
void DebAbortProgressUi::progressText(const std::string& text) {
  if (!kzui::on_ui_thread()) return inner_->progressText(text);
  holder_.SetText(text, 0);
}
void DebAbortProgressUi::progressClose() {
  if (!kzui::on_ui_thread()) return inner_->progressClose();
  holder_.Destroy();
}
bool DebAbortProgressUi::progressAbortPressed() {
  if (!kzui::on_ui_thread()) return inner_->progressAbortPressed();
  // A command asks once per line or item: the events are served at most
  // every 10 ms, a press already seen answers at once.
  if (holder_.Dialog() && holder_.Dialog()->IsAborted()) return true;
  // The clock is read at every 16th ask only (a line of a dump is quicker).
  if (lastPumpNs_ && ++asksSincePump_ < 16) return false;
  asksSincePump_ = 0;
  const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch()).count();
  if (lastPumpNs_ && now - lastPumpNs_ < 10'000'000) return false;
  lastPumpNs_ = now;
  return holder_.CheckAbort(holder_.Dialog() && holder_.Dialog()->bar()->isVisible() ? 1 : 0) != 0;
}

// ---- DebQtHostFrame ----------------------------------------------------------------------------

int DebQtHostFrame::EventType() {
  static const int type = QEvent::registerEventType();
  return type;
}

void DebQtHostFrame::post(const HostMessage& m) { QCoreApplication::postEvent(this, new HostMessageEvent(m)); }

bool DebQtHostFrame::event(QEvent* e) {
  if (e->type() == EventType()) {
    if (handler_) handler_(static_cast<HostMessageEvent*>(e)->message);
    return true;
  }
  return QObject::event(e);
}
