// The start-up splash window.
#include "kzshell/splash.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "kzshell/shell.h"
#include "kzui/messages.h"

namespace kzshell {

namespace {

bool g_enabled = false;
QPointer<QWidget> g_splash;

constexpr uint32_t kWmNcLButtonDown = 0x00A1, kWmNcRButtonDown = 0x00A4, kWmNcMButtonDown = 0x00A7;

// The picture: our own, drawn once.
QPixmap splash_picture() {
  QPixmap pm(440, 260);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, pm.height());
  g.setColorAt(0, QColor(24, 48, 96));
  g.setColorAt(1, QColor(8, 16, 40));
  p.fillRect(pm.rect(), g);
  p.setPen(QColor(120, 170, 230));
  for (int i = 0; i < 6; ++i) p.drawLine(20, 40 + 12 * i, 200 - 20 * i, 40 + 12 * i);
  return pm;
}

class SplashWindow : public QWidget {
 public:
  SplashWindow(ShellApp& app, QWidget* owner)
      : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        picture_(splash_picture()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::ArrowCursor);
    setFixedSize(picture_.size());
    lines_[0] = QString::fromStdString(app.program_title());
    lines_[1] = QString::fromStdString(app.text(8005));
    lines_[2] = QString::fromStdString(app.text(8006));
    // Centred on its screen; hidden after 2 s. The timer is the window's
    // own: a splash closed earlier by input leaves no timer event behind
    // (an event that would wake the idle IDE's update pass).
    if (QScreen* s = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen())
      move(s->geometry().center() - rect().center());
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [] { hide_splash(); });
    timer->start(2000);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    // The text font follows the window's own font: 11.5 pt when its average
    // character is 8 pixels wide, else 9 pt.
    QFont f("FixedSystem");
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(QFontMetrics(font()).averageCharWidth() == 8 ? 11.5 : 9.0);
    p.setFont(f);
    const QFontMetrics m(f);
    const int h = m.height();
    int w = 0;
    for (const QString& l : lines_) w = std::max(w, m.horizontalAdvance(l));
    const int left = std::max(0, picture_.width() - w - 10);
    const int top = std::max(0, picture_.height() - (3 * h + 15));
    p.setPen(Qt::white);
    for (int i = 0; i < 3; ++i)
      p.drawText(QRect(left, top + i * (h + 5), w, h), Qt::AlignHCenter | Qt::AlignTop, lines_[i]);
  }

 private:
  QPixmap picture_;
  QString lines_[3];
};

}  // namespace

void set_splash_enabled(bool on) { g_enabled = on; }
bool splash_enabled() { return g_enabled; }

void show_splash(ShellApp& app, QWidget* frame) {
  if (!g_enabled || g_splash) return;
  g_splash = new SplashWindow(app, frame);
  g_splash->show();
  g_splash->repaint();
}

void hide_splash_on_input(uint32_t message) {
  switch (message) {
    case kzui::kWmKeyDown: case kzui::kWmSysKeyDown:
    case kzui::kWmLButtonDown: case kzui::kWmRButtonDown: case kzui::kWmMButtonDown:
    case kWmNcLButtonDown: case kWmNcRButtonDown: case kWmNcMButtonDown:
      hide_splash();
      break;
    default:
      break;
  }
}

void update_splash() {
  if (g_splash) g_splash->repaint();
}

void hide_splash() {
  if (!g_splash) return;
  // Deleted later: the input that hides it may be a click on it, still
  // offered to the other hooks and then delivered to it.
  QWidget* owner = g_splash->parentWidget();
  g_splash->hide();
  g_splash->deleteLater();
  g_splash = nullptr;
  if (owner) owner->repaint();
}

QWidget* splash_window() { return g_splash.data(); }

}  // namespace kzshell
