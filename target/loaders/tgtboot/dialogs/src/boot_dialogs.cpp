// tgtboot's windows on the UI framework.
#include "kztgtboot/boot_dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

#include "kzui/dialog.h"

namespace kztgtboot {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Centre(QWidget* w) {
  const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect r = screen->availableGeometry();
  w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
}

void Pump() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

}  // namespace

QSize DialogUnits(const QWidget* widget, int width, int height) {
  const QFontMetrics m(widget->font());
  const int baseX = m.averageCharWidth() > 0 ? m.averageCharWidth() : 6;
  const int baseY = m.height() > 0 ? m.height() : 13;
  return QSize(width * baseX / 4, height * baseY / 8);
}

ProgressDialog::ProgressDialog(const BootStrings& strings, QWidget* parent) : QDialog(parent) {
  Build(Q(strings.Text(13003)), Q(strings.Text(13011)), Q(strings.Text(13012)), 13003, 13011, 13012);
}

ProgressDialog::ProgressDialog(const QString& title, const QString& abort, QWidget* parent) : QDialog(parent) {
  boardprog_ = true;
  Build(title, QString(), abort, 1004, 2009, 2011);
}

void ProgressDialog::Build(const QString& title, const QString& text, const QString& abort, int dialogId, int textId,
                           int abortId) {
  kzui::set_control_id(this, dialogId);
  setWindowTitle(title);
  setFixedSize(DialogUnits(this, 209, 63));
  text_ = new QLabel(text, this);
  kzui::set_control_id(text_, textId);
  text_->setWordWrap(true);
  text_->setGeometry(width() / 16, height() / 12, width() * 14 / 16, height() * 3 / 10);
  abort_ = new QPushButton(abort, this);
  kzui::set_control_id(abort_, abortId);
  const QSize button = DialogUnits(this, 50, 14);
  abort_->setGeometry((width() - button.width()) / 2, height() - button.height() - height() / 14, button.width(),
                      button.height());
  connect(abort_, &QPushButton::clicked, this, [this] { aborted_ = true; });
}

void ProgressDialog::SetText(const QString& text) { text_->setText(text); }

// A load sets the percentage every few dozen lines, most often to the
// value shown: a change is painted at the event loop's next pass, many
// changes in one painting (a painting costs about what 40 exchanges do).
void ProgressDialog::SetPercent(int percent) {
  const int shown = percent > 100 ? 100 : percent < 0 ? 0 : percent;
  if (shown == percent_) return;
  percent_ = shown;
  update();
}

bool ProgressDialog::TakeAbort() {
  const bool a = aborted_;
  aborted_ = false;
  return a;
}

QRect ProgressDialog::BarRect() const {
  const int w = width(), h = height();
  const int left = w / 8, right = (w / 8) * 7, top = boardprog_ ? (h / 8) * 3 : (h / 10) * 4;
  const int bottom = top + (h / 8) * 2;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

void ProgressDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter p(this);
  const QRect bar = BarRect();
  const int right = bar.left() + (bar.right() - bar.left()) * percent_ / 100;
  // The text first, then the filled part merged with the inverse of what
  // is below it, so that the figures stay readable over the blue.
  const QString figure = QString::asprintf("%d%%", percent_);
  const QFontMetrics m(font());
  const int textHeight = m.height();
  const int y = bar.height() < textHeight ? bar.top() : bar.top() + (bar.height() - textHeight) / 2;
  const QRect textRect(bar.center().x() - 2, y, m.maxWidth() * 4, textHeight);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, figure);
  if (right > bar.left()) {
    p.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
    p.fillRect(QRect(QPoint(bar.left(), bar.top()), QPoint(right, bar.bottom())), QColor(0, 0, 0xFF));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  p.setPen(palette().color(QPalette::WindowText));
  p.drawLine(bar.topLeft(), bar.topRight());
  p.drawLine(bar.topRight(), bar.bottomRight());
  p.drawLine(bar.bottomRight(), bar.bottomLeft());
  p.drawLine(bar.bottomLeft(), bar.topLeft());
}

std::unique_ptr<QDialog> MakeFinishedDialog(const BootStrings& strings, const QString& text) {
  auto d = std::make_unique<QDialog>();
  kzui::set_control_id(d.get(), 13002);
  d->setWindowTitle(Q(strings.Text(13002)));
  d->setFixedSize(DialogUnits(d.get(), 185, 54));
  auto* label = new QLabel(text, d.get());
  kzui::set_control_id(label, 13015);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, d->height() / 6, d->width(), d->height() / 4);
  auto* ok = new QPushButton(QStringLiteral("OK"), d.get());
  kzui::set_control_id(ok, kzui::kIdOk);
  ok->setDefault(true);
  const QSize button = DialogUnits(d.get(), 50, 14);
  ok->setGeometry((d->width() - button.width()) / 2, d->height() - button.height() - d->height() / 8, button.width(),
                  button.height());
  QObject::connect(ok, &QPushButton::clicked, d.get(), &QDialog::accept);
  Centre(d.get());
  return d;
}

std::unique_ptr<QDialog> MakeWaitDialog(const BootStrings& strings, const QString& text) {
  auto d = std::make_unique<QDialog>();
  kzui::set_control_id(d.get(), 13004);
  d->setWindowTitle(Q(strings.Text(13004)));
  d->setFixedSize(DialogUnits(d.get(), 195, 33));
  auto* label = new QLabel(text, d.get());
  kzui::set_control_id(label, 13013);
  label->setAlignment(Qt::AlignCenter);
  label->setGeometry(0, 0, d->width(), d->height());
  Centre(d.get());
  return d;
}

QtBootUi::QtBootUi(const BootStrings& strings, kzsys::Clock& clock) : strings_(strings), clock_(clock) {}
QtBootUi::~QtBootUi() = default;

void QtBootUi::openProgress(const std::string& text) {
  progress_ = std::make_unique<ProgressDialog>(strings_);
  progress_->SetText(Q(text));
  Centre(progress_.get());
  progress_->show();
  Pump();
  lastEvents_ = clock_.now_ms();
}

void QtBootUi::setProgress(int percent) {
  if (progress_) progress_->SetPercent(percent);
}

// The loads ask once a record line or block, far more often than a
// person can press Abort or the bar can change: the window's events are
// taken at most every 10 ms.
bool QtBootUi::abortPressed() {
  const uint64_t now = clock_.now_ms();
  if (now - lastEvents_ >= kEventsEveryMs) {
    Pump();
    lastEvents_ = now;
  }
  return progress_ && progress_->TakeAbort();
}

bool QtBootUi::askAbort(const std::string& question) {
  return QMessageBox::question(progress_.get(), Q(strings_.Text(13003)), Q(question),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void QtBootUi::closeProgress() { progress_.reset(); }

void QtBootUi::openWait(const std::string& text) {
  wait_ = MakeWaitDialog(strings_, Q(text));
  wait_->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Pump();
}

void QtBootUi::closeWait() {
  if (!wait_) return;
  wait_.reset();
  QApplication::restoreOverrideCursor();
}

void QtBootUi::loadFinished(const std::string& text) { MakeFinishedDialog(strings_, Q(text))->exec(); }

void QtBootUi::message(int, const std::string& text) {
  QMessageBox::information(nullptr, QString(), Q(text), QMessageBox::Ok);
}

void PumpingSleeper::sleep_ms(uint32_t ms) {
  const uint64_t end = clock_.now_ms() + ms;
  for (uint64_t now = clock_.now_ms(); now < end; now = clock_.now_ms()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(end - now));
    now = clock_.now_ms();
    if (now < end) QThread::msleep(end - now > 10 ? 10 : unsigned(end - now));
  }
}

}  // namespace kztgtboot
