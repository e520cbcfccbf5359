// The modal limit: every modal dialog that the product shows, through the
// framework's modal runner or its own exec, is watched from the moment it
// is shown; one that is still open when the limit has passed (no step of
// the script answered it) is closed, named on standard error and fails the
// script line that showed it, so that a script never hangs on a question.
#include "kzui/modal_limit.h"

#include <QMessageBox>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "kzui/dialog.h"

namespace kzui {

namespace {

// The dialog's id (its control id, else its object name, else its class)
// and its title when it has one.
std::string dialog_name(const QDialog* d) {
  std::string id;
  if (const int n = control_id(d)) {
    id = std::to_string(n);
  } else if (!d->objectName().isEmpty() && d->objectName() != "0") {
    id = d->objectName().toStdString();
  } else {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*d).name(), nullptr, nullptr, &status);
    id = status == 0 && name ? name : typeid(*d).name();
    std::free(name);
  }
  const QString title = d->windowTitle();
  std::string named = "dialog " + id + (title.isEmpty() ? std::string() : " \"" + title.toStdString() + "\"");
  // A message box says what it asked.
  if (const auto* box = qobject_cast<const QMessageBox*>(d)) named += " saying \"" + box->text().toStdString() + "\"";
  return named;
}

}  // namespace

ModalLimit::ModalLimit(const char* aid, int limit_ms) : aid_(aid), limit_ms_(limit_ms) { qApp->installEventFilter(this); }

ModalLimit::~ModalLimit() {
  if (qApp) qApp->removeEventFilter(this);
}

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
    const std::string name = dialog_name(guard);
    std::fprintf(stderr, "%s: %s not answered within %d ms: closed\n", aid_, name.c_str(), limit_ms_);
    if (!closed_.empty()) closed_ += ", ";
    closed_ += name;
    guard->setProperty("kzProbeWatched", false);
    guard->reject();
  });
  return false;
}

}  // namespace kzui
