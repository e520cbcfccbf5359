// The IDE's DDE server: another program of the same user drives the
// debugger's command language, one command line at a time, and reads the
// command window's lines (item OUTPUT) and the status words (item CTRL).
// A state machine over an injectable transport, debugger, clock and pump;
// the shell's transport is a listener of platform/ipc at
// RUNFOLDER/dde/SERVICE.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzsys/clock.h"

namespace kzshell {

namespace dde {

// Answers of the transactions.
constexpr uint32_t kFalse = 0, kTrue = 1, kFack = 0x8000, kFbusy = 0x4000;
// Items.
enum Item : int { kCtrl = 0, kOutput = 1, kError = 2, kWarn = 3, kItems = 4 };
const char* item_name(int item);
// Transactions; the values are the client frames' kinds on the wire.
enum class Type : uint8_t { Connect = 1, AdvStart = 2, AdvStop = 3, Request = 4, Execute = 5, Poke = 6, Disconnect = 7 };
// Server frames.
constexpr uint8_t kAnswer = 0x80, kAdvise = 0x81;
// Limits: an item's text and the receive buffer.
constexpr size_t kStatusMax = 15, kTextMax = 1024, kLineMax = 1023;

struct Answer {
  uint32_t value = 0;
  std::string text;  // REQUEST: the item's text
};

// Where advises go; a conversation is the transport's number.
class Transport {
 public:
  virtual ~Transport() = default;
  // Starts serving the name; false leaves the server off.
  virtual bool open(const std::string& service) = 0;
  virtual void close() = 0;
  // Sends the item's text to the conversation; false when it cannot.
  virtual bool advise(uint32_t conversation, const std::string& item, const std::string& text) = 0;
  // The server waits for an acknowledgement no longer: frames held back
  // while it waited may be handled now.
  virtual void resume() {}
};

// What the server needs of the debugger module and the main frame.
struct Host {
  std::function<int32_t()> check_debug;               // YiDebCheckDebug
  std::function<int32_t(const char*)> set_exec;       // YiDebDDESetExecCommand
  std::function<int32_t()> check_exec;                // YiDebDDECheckExecCommand
  std::function<void()> clear_abort;                  // YiDebDDEClearAbortCommand
  std::function<bool()> post_execute;                 // posts WM_DDEEXECUTE (0x5F0)
};

// Runs the loop without user input until woken or the time has passed.
class Pump {
 public:
  virtual ~Pump() = default;
  virtual void run(uint32_t max_ms) = 0;
  virtual void wake() = 0;
};

class Server {
 public:
  Server(Transport& transport, Host host, kzsys::Clock& clock, Pump& pump);

  // DdeSrvStart: 1 when serving.
  int start(const std::string& service);
  // DdeSrvStop: ends every loop; nothing when never started.
  void stop();
  bool started() const { return started_; }
  const std::string& service() const { return service_; }

  // DdeSrvCallback: one transaction of a conversation. CONNECT carries
  // "SERVICE\0TOPIC", POKE "ITEM\0TEXT", the others the item or the text.
  Answer callback(uint32_t conversation, Type type, const std::string& data);
  // DdeSrvRunCommand (WM_DDEEXECUTE): always 0.
  int run_command();
  // DdeSrvSendOutput (request 11).
  int send_output(const std::string& text);
  // DdeSrvSendStatus (request 12, and the run's end).
  void send_status(const std::string& text);
  // DdeSrvSendTerminate: "<<Program Terminate>>" on WARN.
  int send_terminate();
  // DdeSrvSendItem.
  int send_item(int item, const std::string& text);
  // DdeSrvPumpMessages: until the acknowledgement or at most 100 ms.
  void pump_messages();

  // State, for the transport and the tests.
  int ack_state() const { return ack_; }
  bool waiting() const { return waiting_; }
  bool linked(int item) const { return links_[item].on; }
  bool running() const { return running_; }
  bool pending() const { return pending_ != nullptr; }
  const std::string& held_line() const { return held_; }

 private:
  struct Link {
    bool on = false;
    uint32_t conversation = 0;
  };
  bool post(int item, const std::string& text);
  bool wait_ack(uint32_t ms);
  bool post_line(const std::string& line);
  void end_link(int item);

  Transport& transport_;
  Host host_;
  kzsys::Clock& clock_;
  Pump& pump_;
  bool started_ = false;
  std::string service_;
  std::map<uint32_t, bool> conversations_;  // accepted CONNECTs
  Link links_[kItems];
  std::string buffers_[kItems];
  std::unique_ptr<std::string> pending_;
  bool running_ = false;
  bool in_run_ = false;
  bool waiting_ = false;
  int waited_ = kCtrl;   // the item whose acknowledgement is waited for
  bool gone_ = false;    // its client disconnected meanwhile
  int ack_ = 0;
  std::string held_;
};

// The socket transport: a listener at RUNFOLDER/dde/SERVICE joined to the
// UI loop, one conversation per connection.
std::unique_ptr<Transport> make_socket_transport(std::function<Server*()> server);
// The UI loop's pump: holds user input and the frame's requests
// 0x500-0x5EF while it runs.
std::unique_ptr<Pump> make_ui_pump(std::function<void(bool)> hold_requests);
// The socket path of a service ("" when the run folder is refused).
std::string socket_path(const std::string& service);

}  // namespace dde

class ShellApp;
// Makes the process's one server over the socket transport and starts it
// as the application's title and product code ("Veltrix604").
void start_shell_dde(ShellApp& app);

// The process's one server (the shell's functions of the same names).
int DdeSrvStart(const std::string& service);
void DdeSrvStop();
int DdeSrvRunCommand();
int DdeSrvSendOutput(const char* text);
void DdeSrvSendStatus(const char* text);
int DdeSrvSendTerminate();
int DdeSrvSendItem(int item, const char* text);
void DdeSrvPumpMessages();
dde::Server* dde_server();

}  // namespace kzshell
