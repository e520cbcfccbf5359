// The DDE server's state machine.
#include "kzshell/dde.h"

#include <algorithm>
#include <cctype>

namespace kzshell::dde {

namespace {
constexpr uint32_t kAckWaitMs = 3000, kPumpMs = 100;
const char* const kItemNames[kItems] = {"CTRL", "OUTPUT", "ERROR", "WARN"};

// ASCII case only, as DDE string handles compare.
bool same(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int item_of(const std::string& name) {
  for (int i = 0; i < kItems; ++i)
    if (same(name, kItemNames[i])) return i;
  return -1;
}

bool lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the longest start of s, at most max bytes, that does not
// split a double-byte character.
size_t piece_length(const std::string& s, size_t max) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = lead_byte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + n > max) break;
    i += n;
  }
  return i;
}
}  // namespace

const char* item_name(int item) { return item >= 0 && item < kItems ? kItemNames[item] : ""; }

Server::Server(Transport& transport, Host host, kzsys::Clock& clock, Pump& pump)
    : transport_(transport), host_(std::move(host)), clock_(clock), pump_(pump) {}

int Server::start(const std::string& service) {
  if (started_) return 1;
  if (!transport_.open(service)) return 0;
  service_ = service;
  started_ = true;
  return 1;
}

void Server::stop() {
  if (!started_) return;
  for (int i = 0; i < kItems; ++i) end_link(i);
  conversations_.clear();
  transport_.close();
  started_ = false;
}

void Server::end_link(int item) {
  links_[item] = Link{};
  if (item == kError || item == kWarn) buffers_[item].clear();
}

Answer Server::callback(uint32_t conv, Type type, const std::string& data) {
  if (type == Type::Connect) {
    const size_t z = data.find('\0');
    const bool ok = z != std::string::npos && same(data.substr(0, z), service_) && same(data.substr(z + 1), "CTRL");
    if (ok) conversations_[conv] = true;
    return {ok ? kTrue : kFalse, {}};
  }
  if (!conversations_.count(conv)) return {};
  switch (type) {
    case Type::AdvStart: {
      const int i = item_of(data);
      if (i < 0 || links_[i].on) return {kFalse, {}};
      links_[i] = Link{true, conv};
      if (i == kError || i == kWarn) buffers_[i].clear();
      return {kTrue, {}};
    }
    case Type::AdvStop: {
      const int i = item_of(data);
      if (i < 0 || !links_[i].on || links_[i].conversation != conv) return {};
      end_link(i);
      return {kTrue, {}};
    }
    case Type::Request: {
      const int i = item_of(data);
      if (i < 0) return {};
      return {kTrue, buffers_[i]};
    }
    case Type::Execute:
      if (!links_[kCtrl].on) return {kFbusy, {}};
      // Longer than the receive buffer: refused whole, never cut into
      // another command.
      if (data.size() > kTextMax || data.find('\0') != std::string::npos) return {};
      if ((host_.check_exec && host_.check_exec() != 0) || pending_) return {kFbusy, {}};
      pending_ = std::make_unique<std::string>(data);
      if (!host_.post_execute || !host_.post_execute()) {
        pending_.reset();
        return {kFbusy, {}};
      }
      return {kFack, {}};
    case Type::Poke: {
      const size_t z = data.find('\0');
      if (z == std::string::npos || item_of(data.substr(0, z)) != kCtrl) return {};
      const std::string text = data.substr(z + 1, kTextMax);
      if (same(text, "^C") || same(text, "Ack")) {
        ack_ = 1;
      } else if (same(text, "Busy")) {
        ack_ = 2;
      } else {
        return {};
      }
      if (waiting_) pump_.wake();
      return {kFack, {}};
    }
    case Type::Disconnect:
      // A wait for this client's acknowledgement ends with it.
      if (waiting_ && links_[waited_].on && links_[waited_].conversation == conv) {
        gone_ = true;
        pump_.wake();
      }
      // Only this conversation's loops end.
      for (int i = 0; i < kItems; ++i)
        if (links_[i].on && links_[i].conversation == conv) end_link(i);
      conversations_.erase(conv);
      return {};
    default:
      return {};
  }
}

int Server::run_command() {
  // WM_DDEEXECUTE can arrive again while a wait runs the loop: the outer
  // run takes the new command when the current one has ended.
  if (in_run_) return 0;
  in_run_ = true;
  while (pending_) {
    running_ = true;
    const std::string command = *pending_;
    if (host_.check_debug && host_.check_debug() != 0) {
      const int32_t r = host_.set_exec ? host_.set_exec(command.c_str()) : 0;
      if (host_.clear_abort) host_.clear_abort();
      running_ = false;
      // Released first: the client may send its next line on "END".
      pending_.reset();
      send_item(kCtrl, r == 0 || r == -2 ? "END" : "BUSY");
      if (!held_.empty() && links_[kOutput].on) {
        const std::string line = held_;
        held_.clear();
        send_item(kOutput, line);
      }
    } else {
      running_ = false;
      pending_.reset();
      send_item(kCtrl, "BUSY");
    }
  }
  running_ = false;
  in_run_ = false;
  return 0;
}

bool Server::post(int item, const std::string& text) {
  ack_ = 0;
  buffers_[item] = text.substr(0, item == kCtrl ? kStatusMax : kTextMax);
  return transport_.advise(links_[item].conversation, kItemNames[item], buffers_[item]);
}

bool Server::wait_ack(uint32_t ms) {
  const uint64_t deadline = clock_.now_ms() + ms;
  waiting_ = true;
  gone_ = false;
  while (ack_ == 0 && !gone_) {
    const uint64_t now = clock_.now_ms();
    if (now >= deadline) break;
    pump_.run(static_cast<uint32_t>(deadline - now));
  }
  waiting_ = false;
  transport_.resume();
  return ack_ != 0;
}

int Server::send_item(int item, const std::string& text) {
  if (item < 0 || item >= kItems || !links_[kCtrl].on) return 0;
  if (!links_[item].on) return 0;
  if (!post(item, text)) {
    if (item != kCtrl) end_link(item);
    return 0;
  }
  waited_ = item;
  if (wait_ack(kAckWaitMs)) return ack_ == 1 ? 1 : 0;
  if (gone_) return 0;
  // No acknowledgement: the client reads "INIT" on CTRL.
  buffers_[kCtrl] = "INIT";
  transport_.advise(links_[kCtrl].conversation, kItemNames[kCtrl], buffers_[kCtrl]);
  pump_messages();
  return 0;
}

void Server::pump_messages() { wait_ack(kPumpMs); }

bool Server::post_line(const std::string& line) {
  // A line longer than an item's text goes in pieces; nothing is cut.
  std::string rest = line;
  do {
    const size_t n = rest.size() <= kLineMax ? rest.size() : std::max<size_t>(1, piece_length(rest, kLineMax));
    if (send_item(kOutput, rest.substr(0, n)) != 1) return false;
    rest.erase(0, n);
  } while (!rest.empty());
  return true;
}

int Server::send_output(const std::string& text) {
  if (!links_[kOutput].on || !running_) return 0;
  size_t pos = 0;
  for (;;) {
    const size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    const std::string line = text.substr(pos, nl - pos);
    const std::string before = held_;
    bool ok;
    if (held_.size() + line.size() <= kLineMax) {
      held_ += line;
      ok = post_line(held_);
    } else {
      // The held start goes first as a line of its own.
      ok = post_line(held_) && (held_.clear(), post_line(line));
    }
    if (!ok) {
      held_ = before;
      return 0;
    }
    held_.clear();
    pos = nl + 1;
    while (pos < text.size() && text[pos] >= 1 && text[pos] <= 31) ++pos;
  }
  const std::string tail = text.substr(pos);
  if (held_.size() + tail.size() > kLineMax && !held_.empty()) {
    if (!post_line(held_)) return 0;
    held_.clear();
  }
  held_ += tail;
  while (held_.size() > kLineMax) {
    const size_t n = std::max<size_t>(1, piece_length(held_, kLineMax));
    if (send_item(kOutput, held_.substr(0, n)) != 1) return 0;
    held_.erase(0, n);
  }
  return 1;
}

void Server::send_status(const std::string& text) {
  if (running_) send_item(kCtrl, text);
}

int Server::send_terminate() {
  if (!links_[kWarn].on) return 0;
  return send_item(kWarn, "<<Program Terminate>>");
}

}  // namespace kzshell::dde
