// Joins a local IPC descriptor (a listener or a connection of kz_ipc) to
// the UI loop: the callback runs on the UI thread whenever it is readable.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace kzui {

class IpcNotifier {
 public:
  IpcNotifier(int fd, std::function<void()> readable);
  ~IpcNotifier();
  IpcNotifier(const IpcNotifier&) = delete;
  IpcNotifier& operator=(const IpcNotifier&) = delete;
  // Stops the callbacks (before the descriptor is closed).
  void stop();
  // Holds the callbacks back for a while (none until resumed).
  void pause(bool paused);

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kzui
