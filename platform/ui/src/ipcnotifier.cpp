#include "kzui/ipcnotifier.h"

#include <QSocketNotifier>

namespace kzui {

IpcNotifier::IpcNotifier(int fd, std::function<void()> readable)
    : notifier_(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read)) {
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [f = std::move(readable)] { f(); });
}

IpcNotifier::~IpcNotifier() { stop(); }

// Deleted later: stop may run inside the notifier's own callback.
void IpcNotifier::stop() {
  if (!notifier_) return;
  notifier_->setEnabled(false);
  notifier_.release()->deleteLater();
}

void IpcNotifier::pause(bool paused) {
  if (notifier_) notifier_->setEnabled(!paused);
}

}  // namespace kzui
