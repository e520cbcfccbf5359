// The modal limit: every modal dialog that the product shows, through the
// framework's modal runner or its own exec, is watched from the moment it
// is shown; one that is still open when the limit has passed (no step of
// the script answered it) is closed, named on standard error and fails the
// script line that showed it, so that a script never hangs on a question.
#include "modal_limit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cstdio>

#include "kzui/dialog.h"

namespace ideprobe {

ModalLimit::ModalLimit(int limit_ms) : limit_ms_(limit_ms) { qApp->installEventFilter(this); }

ModalLimit::~ModalLimit() { qApp->removeEventFilter(this); }

std::string ModalLimit::take_closed() {
  std::string named;
  named.swap(closed_);
  return named;
}

bool ModalLimit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Show || limit_ms_ <= 0) return false;
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog || !dialog->isModal()) return false;
  QPointer<QDialog> guard(dialog);
  // The dialog's own shows count once: a show after the limit's start (its
  // page switched, shown again) keeps the first start.
  if (dialog->property("kzProbeWatched").toBool()) return false;
  dialog->setProperty("kzProbeWatched", true);
  QTimer::singleShot(limit_ms_, this, [this, guard] {
    if (!guard || !guard->isVisible()) {
      if (guard) guard->setProperty("kzProbeWatched", false);
      return;
    }
    const std::string name = "dialog " + std::to_string(kzui::control_id(guard)) + " \"" +
                             guard->windowTitle().toStdString() + "\"";
    std::fprintf(stderr, "ideprobe: %s not answered within %d ms: closed\n", name.c_str(), limit_ms_);
    if (!closed_.empty()) closed_ += ", ";
    closed_ += name;
    guard->setProperty("kzProbeWatched", false);
    guard->reject();
  });
  return false;
}

}  // namespace ideprobe
