// The DDE server's transport over platform/ipc, its pump in the UI loop,
// and the shell's one server.
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <map>

#include "kzipc/ipc.h"
#include "kzshell/dde.h"
#include "kzshell/frame.h"
#include "kzshell/shell.h"
#include "kzui/ipcnotifier.h"

namespace kzshell {

namespace dde {

namespace {
// The rest of a frame whose first bytes have come.
constexpr uint32_t kFrameMs = 2000;
// Writing one frame to a client that reads nothing.
constexpr uint32_t kWriteMs = 5000;

class SocketTransport : public Transport {
 public:
  explicit SocketTransport(std::function<Server*()> server) : server_(std::move(server)) {}
  ~SocketTransport() override { close(); }

  bool open(const std::string& service) override {
    const std::string path = socket_path(service);
    if (path.empty()) return false;
    std::string error;
    listener_ = kzipc::Listener::listen(path, error);
    if (!listener_) {
      kzipc::log("DDE server " + service + " stays off");
      return false;
    }
    accepting_ = std::make_unique<kzui::IpcNotifier>(listener_->fd(), [this] { accept(); });
    return true;
  }

  void close() override {
    if (accepting_) accepting_->stop();
    accepting_.reset();
    conversations_.clear();
    listener_.reset();
  }

  bool advise(uint32_t id, const std::string& item, const std::string& text) override {
    auto it = conversations_.find(id);
    if (it == conversations_.end() || !it->second.connection->open()) return false;
    return it->second.connection->send(kAdvise, item + '\0' + text, kWriteMs);
  }

  void resume() override {
    // Frames that came behind the acknowledgement, in order.
    QTimer::singleShot(0, &context_, [this] {
      std::vector<uint32_t> ids;
      for (auto& [id, c] : conversations_)
        if (c.connection->frame_buffered()) ids.push_back(id);
      for (uint32_t id : ids) readable(id);
    });
  }

 private:
  struct Conversation {
    std::unique_ptr<kzipc::Connection> connection;
    std::unique_ptr<kzui::IpcNotifier> notifier;
  };

  void accept() {
    while (auto c = listener_->accept()) {
      const uint32_t id = next_++;
      Conversation& conv = conversations_[id];
      conv.notifier = std::make_unique<kzui::IpcNotifier>(c->fd(), [this, id] { readable(id); });
      conv.connection = std::move(c);
    }
  }

  void end(uint32_t id) {
    if (Server* s = server_()) s->callback(id, Type::Disconnect, "");
    auto it = conversations_.find(id);
    if (it == conversations_.end()) return;
    it->second.notifier->stop();
    conversations_.erase(it);
  }

  void readable(uint32_t id) {
    Server* s = server_();
    for (;;) {
      auto it = conversations_.find(id);
      if (it == conversations_.end() || !s) return;
      // The wait that this client's acknowledgement ends comes first.
      if (s->waiting() && s->ack_state() != 0) return;
      kzipc::Connection& c = *it->second.connection;
      kzipc::Frame f;
      const kzipc::Received r = c.receive(f, kFrameMs);
      if (r == kzipc::Received::Timeout) {
        if (!c.frame_buffered()) return;
        continue;
      }
      if (r != kzipc::Received::Frame) {
        end(id);
        return;
      }
      if (f.kind < static_cast<uint8_t>(Type::Connect) || f.kind > static_cast<uint8_t>(Type::Disconnect)) {
        kzipc::log("DDE client sent a frame of unknown kind " + std::to_string(f.kind) + ", connection closed");
        end(id);
        return;
      }
      const Answer a = s->callback(id, static_cast<Type>(f.kind), f.payload);
      it = conversations_.find(id);
      if (it == conversations_.end()) return;
      std::string payload = kzipc::be32(a.value);
      if (static_cast<Type>(f.kind) == Type::Request && a.value == kTrue) payload += a.text;
      if (!it->second.connection->send(kAnswer, payload, kWriteMs) || static_cast<Type>(f.kind) == Type::Disconnect) {
        end(id);
        return;
      }
      if (!it->second.connection->frame_buffered()) return;
    }
  }

  std::function<Server*()> server_;
  std::unique_ptr<kzipc::Listener> listener_;
  std::unique_ptr<kzui::IpcNotifier> accepting_;
  std::map<uint32_t, Conversation> conversations_;
  uint32_t next_ = 1;
  QObject context_;
};

class UiPump : public Pump {
 public:
  explicit UiPump(std::function<void(bool)> hold) : hold_(std::move(hold)) {}
  void run(uint32_t max_ms) override {
    if (hold_) hold_(true);
    QEventLoop loop;
    QEventLoop* outer = loop_;
    loop_ = &loop;
    QTimer::singleShot(static_cast<int>(max_ms), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    loop_ = outer;
    if (hold_) hold_(false);
  }
  void wake() override {
    if (loop_) loop_->quit();
  }

 private:
  std::function<void(bool)> hold_;
  QEventLoop* loop_ = nullptr;
};
}  // namespace

std::string socket_path(const std::string& service) { return kzipc::service_socket("dde", service); }

std::unique_ptr<Transport> make_socket_transport(std::function<Server*()> server) {
  return std::make_unique<SocketTransport>(std::move(server));
}

std::unique_ptr<Pump> make_ui_pump(std::function<void(bool)> hold_requests) {
  return std::make_unique<UiPump>(std::move(hold_requests));
}

}  // namespace dde

namespace {
struct ShellDde {
  std::unique_ptr<dde::Transport> transport;
  std::unique_ptr<dde::Pump> pump;
  std::unique_ptr<dde::Server> server;
};
ShellDde& shell_dde() {
  static ShellDde d;
  return d;
}
}  // namespace

dde::Server* dde_server() { return shell_dde().server.get(); }

void start_shell_dde(ShellApp& app) {
  ShellDde& d = shell_dde();
  if (d.server) return;
  dde::Host h;
  h.check_debug = [] { return deb().YiDebCheckDebug(); };
  h.set_exec = [](const char* line) { return deb().YiDebDDESetExecCommand(line); };
  h.check_exec = [] { return deb().YiDebDDECheckExecCommand(); };
  h.clear_abort = [] { deb().YiDebDDEClearAbortCommand(); };
  h.post_execute = [&app] {
    ShellFrame* f = app.frame();
    if (!f) return false;
    QMetaObject::invokeMethod(
        f, [&app] { if (app.frame()) app.frame()->send_message(kWmDdeExecute, 0, 0); }, Qt::QueuedConnection);
    return true;
  };
  d.transport = dde::make_socket_transport([] { return shell_dde().server.get(); });
  d.pump = dde::make_ui_pump([&app](bool on) { app.hold_requests(on); });
  d.server = std::make_unique<dde::Server>(*d.transport, h, kzsys::system_clock(), *d.pump);
  DdeSrvStart(app.text(57344) + app.product_code());
}

int DdeSrvStart(const std::string& service) { return dde_server() ? dde_server()->start(service) : 0; }
void DdeSrvStop() {
  if (dde_server()) dde_server()->stop();
  ShellDde& d = shell_dde();
  d.server.reset();
  d.pump.reset();
  d.transport.reset();
}
int DdeSrvRunCommand() { return dde_server() ? dde_server()->run_command() : 0; }
int DdeSrvSendOutput(const char* text) { return dde_server() && text ? dde_server()->send_output(text) : 0; }
void DdeSrvSendStatus(const char* text) {
  if (dde_server() && text) dde_server()->send_status(text);
}
int DdeSrvSendTerminate() { return dde_server() ? dde_server()->send_terminate() : 0; }
int DdeSrvSendItem(int item, const char* text) { return dde_server() && text ? dde_server()->send_item(item, text) : 0; }
void DdeSrvPumpMessages() {
  if (dde_server()) dde_server()->pump_messages();
}

}  // namespace kzshell
