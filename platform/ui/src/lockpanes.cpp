// The status bar's lock panes over lock_keys().
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStatusBar>

#include <array>
#include <optional>

#include "kzui/dialog.h"
#include "kzui/lockkeys.h"

namespace kzui {
namespace {

// Belongs to the status bar and dies with it. It watches the whole application, so the panes
// follow the keys whichever widget has focus.
class LockPanes : public QObject {
 public:
  explicit LockPanes(QStatusBar* bar) : QObject(bar) {
    // The order must match the states array in Refresh, which pairs the two by index.
    const std::array<std::pair<int, const char*>, 4> panes = {
        {{kPaneKana, "KANA"}, {kPaneCaps, "CAP"}, {kPaneNum, "NUM"}, {kPaneScroll, "SCRL"}}};
    for (size_t i = 0; i < panes.size(); ++i) {
      auto* pane = new QLabel(bar);
      set_control_id(pane, panes[i].first);
      pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      pane->setAlignment(Qt::AlignCenter);
      // As wide as its name whether shown or not, so the bar keeps still.
      pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QLatin1String(panes[i].second)) + 8);
      bar->addPermanentWidget(pane);
      panes_[i] = {pane, QLatin1String(panes[i].second)};
    }
    qApp->installEventFilter(this);
    Refresh();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      // A lock may have changed while another application had the keyboard.
      case QEvent::WindowActivate:
        Refresh();
        break;
      default:
        break;
    }
    // The event is only observed; the base class returns false, so it still reaches its receiver.
    return QObject::eventFilter(watched, e);
  }

 private:
  void Refresh() {
    const LockKeys keys = lock_keys();
    const std::array<std::optional<bool>, 4> states = {keys.kana, keys.caps, keys.num, keys.scroll};
    for (size_t i = 0; i < panes_.size(); ++i) {
      // An indicator with no known state is shown like one that is off, as an empty pane.
      const QString text = states[i].value_or(false) ? panes_[i].second : QString();
      if (panes_[i].first->text() != text) panes_[i].first->setText(text);
    }
  }

  std::array<std::pair<QLabel*, QString>, 4> panes_;
};

}  // namespace

// No pointer is kept, because the bar owns the object.
void add_lock_panes(QStatusBar* bar) { new LockPanes(bar); }

}  // namespace kzui
