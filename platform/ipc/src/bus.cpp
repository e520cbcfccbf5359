// The window bus over the run folder's bus/ sockets.
#include "kzipc/bus.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

#include "kzsys/clock.h"
#include "kzsys/process.h"

namespace kzipc {

namespace {
// Frames of the bus.
constexpr uint8_t kInfo = 0x10, kCopy = 0x11, kMessage = 0x12, kInfoAnswer = 0x90, kValue = 0x91;
constexpr uint32_t kInfoMs = 1000;

std::string be64(uint64_t v) { return be32(uint32_t(v >> 32)) + be32(uint32_t(v)); }
uint64_t be64(const std::string& s, size_t at) { return (uint64_t(be32(s, at)) << 32) | be32(s, at + 4); }

// Splits at the first n NULs.
std::vector<std::string> fields(const std::string& s, size_t n) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t z = s.find('\0', at);
    if (z == std::string::npos) break;
    out.push_back(s.substr(at, z - at));
    at = z + 1;
  }
  out.push_back(s.substr(std::min(at, s.size())));
  return out;
}

std::string fresh_token() {
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  std::string t;
  for (int i = 0; i < 32; ++i) t += hex[rd() & 15];
  return t;
}

std::atomic<uint32_t> g_next{0};

// A held connection the receiver has closed (or sent something unasked
// on) since its last answer: it is not used again.
bool dropped(const Connection& c) {
  pollfd p{c.fd(), POLLIN | POLLRDHUP, 0};
  return ::poll(&p, 1, 0) != 0;
}
}  // namespace

uint32_t register_message(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, uint32_t> ids;
  const std::lock_guard<std::mutex> guard(lock);
  auto it = ids.find(name);
  if (it != ids.end()) return it->second;
  // The id is made of the name alone, so that every copy of this table in
  // the process (a module linking the bus statically has its own) gives a
  // name the same id: the host's id of a name means the same in a module.
  uint32_t hash = 2166136261u;
  for (unsigned char ch : name) hash = (hash ^ ch) * 16777619u;
  uint32_t id = 0xC000u + (hash & 0x3FFFu);
  // Two names on one id (rare) step on, in the order this copy met them.
  for (bool taken = true; taken;) {
    taken = false;
    for (const auto& [n, i] : ids)
      if (i == id) taken = true;
    if (taken) id = 0xC000u + ((id + 1 - 0xC000u) & 0x3FFFu);
  }
  ids.emplace(name, id);
  return id;
}

void Receipt::reply_early(uint64_t value) {
  if (replied || !connection) return;
  replied = true;
  connection->send(kValue, be64(value), Bus::kDefaultTimeout);
}

Receiver::~Receiver() = default;

namespace {
// Senders' connections a receiver keeps open at one time; beyond it the
// oldest is closed (its sender connects anew).
constexpr size_t kMaxHeld = 16;
}  // namespace

bool Receiver::serve(const Handler& handler, uint32_t timeout_ms) {
  std::vector<pollfd> p{{listener_->fd(), POLLIN, 0}};
  for (const auto& c : open_) p.push_back({c->fd(), POLLIN, 0});
  if (::poll(p.data(), p.size(), int(timeout_ms)) <= 0) return false;
  // Senders keep their connection for further frames, one at a time.
  std::vector<Connection*> gone;
  for (size_t i = 1; i < p.size(); ++i) {
    if (!p[i].revents) continue;
    Connection& c = *open_[i - 1];
    Frame f;
    const Received r = c.receive(f, kInfoMs);
    if (r == Received::Frame) answer(c, f, handler);
    if (r == Received::Closed || r == Received::Bad || !c.open()) gone.push_back(&c);
  }
  open_.erase(std::remove_if(open_.begin(), open_.end(),
                             [&](const auto& c) { return std::find(gone.begin(), gone.end(), c.get()) != gone.end(); }),
              open_.end());
  if (p[0].revents) {
    if (auto c = listener_->accept()) {
      if (open_.size() >= kMaxHeld) open_.erase(open_.begin());
      open_.push_back(std::move(c));
    }
  }
  return true;
}

void Receiver::answer(Connection& c, const Frame& f, const Handler& handler) {
  if (f.kind == kInfo) {
    // Paired only to the bus that holds this endpoint's token.
    bool paired = false;
    if (!token_.empty()) {
      size_t at = 0;
      while (at <= f.payload.size()) {
        const size_t nl = std::min(f.payload.find('\n', at), f.payload.size());
        if (f.payload.substr(at, nl - at) == token_) paired = true;
        at = nl + 1;
      }
    }
    c.send(kInfoAnswer, cls_ + '\0' + title_ + '\0' + std::to_string(::getpid()) + '\0' + (paired ? "1" : "0"),
           kInfoMs);
    return;
  }
  Receipt r;
  r.connection = &c;
  r.from_pid = c.peer_pid();
  if (f.kind == kCopy) {
    // Class, NUL, title, NUL, the tag's 4 bytes and the data, each taken
    // straight from the frame.
    const std::string& p = f.payload;
    const size_t z1 = p.find('\0');
    const size_t z2 = z1 == std::string::npos ? z1 : p.find('\0', z1 + 1);
    if (z2 == std::string::npos || p.size() - z2 - 1 < 4) return;
    r.kind = Receipt::Kind::Copy;
    r.from_class.assign(p, 0, z1);
    r.from_title.assign(p, z1 + 1, z2 - z1 - 1);
    r.tag = be32(p, z2 + 1);
    r.bytes.assign(p, z2 + 5);
  } else if (f.kind == kMessage) {
    const auto v = fields(f.payload, 3);
    if (v.size() != 4 || v[3].size() != 16) return;
    r.kind = Receipt::Kind::Message;
    r.from_class = v[0];
    r.from_title = v[1];
    r.name = v[2];
    r.message = register_message(v[2]);
    r.wparam = be64(v[3], 0);
    r.lparam = int64_t(be64(v[3], 8));
  } else {
    log("bus frame of unknown kind " + std::to_string(f.kind) + " refused");
    return;
  }
  const uint64_t value = handler(r);
  if (!r.replied) c.send(kValue, be64(value), Bus::kDefaultTimeout);
}

Bus::Bus(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) {
    const std::string run = run_folder();
    if (!run.empty()) folder_ = run + "/bus";
  }
  if (!folder_.empty()) {
    const std::string why = check_private_folder(folder_);
    if (!why.empty()) {
      log("bus refused: " + why);
      folder_.clear();
    }
  }
}

std::unique_ptr<Receiver> Bus::listen(const std::string& cls, const std::string& title, std::string& error) {
  if (folder_.empty()) return error = "no run folder", nullptr;
  const std::string path = folder_ + "/" + std::to_string(::getpid()) + "." + std::to_string(++g_next);
  auto l = Listener::listen(path, error);
  if (!l) return nullptr;
  const char* token = std::getenv("KZSUITE_IPC_TOKEN");
  return std::unique_ptr<Receiver>(new Receiver(std::move(l), cls, title, token ? token : ""));
}

std::vector<Endpoint> Bus::find(const std::string& cls, const std::optional<std::string>& title) {
  return scan(&cls, title);
}

std::vector<Endpoint> Bus::find_all() { return scan(nullptr, std::nullopt); }

std::vector<Endpoint> Bus::scan(const std::string* cls, const std::optional<std::string>& title) {
  std::vector<std::pair<std::pair<int64_t, std::string>, Endpoint>> found;
  if (folder_.empty()) return {};
  std::error_code ec;
  std::string tokens;
  for (const auto& t : tokens_) tokens += t + "\n";
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string path = entry.path().string();
    // A socket being made is not yet an endpoint.
    if (entry.path().extension() == ".new") continue;
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
    std::string error;
    bool busy = false;
    auto c = connect(path, error, kInfoMs, &busy);
    if (!c) {
      // Nobody listens: a stale socket of an ended process. One that
      // accepts nothing (its queue full) is alive, only not listed.
      if (!busy && st.st_uid == ::getuid()) ::unlink(path.c_str());
      continue;
    }
    Frame f;
    if (!c->send(kInfo, tokens, kInfoMs) || c->receive(f, kInfoMs) != Received::Frame || f.kind != kInfoAnswer) continue;
    const auto v = fields(f.payload, 3);
    if (v.size() != 4 || (cls && v[0] != *cls) || (title && v[1] != *title)) continue;
    Endpoint e{v[0], v[1], pid_t(std::atoi(v[2].c_str())), v[3] == "1", path};
    const int64_t born = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    found.push_back({{born, entry.path().filename().string()}, e});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Endpoint> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

bool Bus::alive(const Endpoint& e) {
  checked_.clear();
  auto held = held_.find(e.path);
  if (held != held_.end() && held->second->open() && !dropped(*held->second)) {
    checked_ = e.path;
    return true;
  }
  return listening(e.path);
}

std::optional<Endpoint> Bus::wait_endpoint(const std::string& cls, uint32_t timeout_ms) {
  if (folder_.empty()) return std::nullopt;
  // New sockets wake the wait; none is looked for by time.
  const int in = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (in >= 0) ::inotify_add_watch(in, folder_.c_str(), IN_CREATE | IN_MOVED_TO);
  const uint64_t deadline = kzsys::monotonic_ms() + timeout_ms;
  std::optional<Endpoint> result;
  for (;;) {
    auto v = find(cls);
    if (!v.empty()) {
      result = v.front();
      break;
    }
    const uint64_t now = kzsys::monotonic_ms();
    if (now >= deadline || in < 0) break;
    pollfd p{in, POLLIN, 0};
    if (::poll(&p, 1, int(deadline - now)) > 0) {
      char buf[4096];
      while (::read(in, buf, sizeof buf) > 0) {
      }
    }
  }
  if (in >= 0) ::close(in);
  return result;
}

Bus::~Bus() = default;

uint64_t Bus::call(const Endpoint& e, uint8_t kind, const std::string& payload, uint32_t timeout_ms) {
  timed_out_ = false;
  // One deadline for the whole call: reaching the receiver, the frame out,
  // and its answer.
  const uint64_t deadline = kzsys::monotonic_ms() + timeout_ms;
  auto left = [&] {
    const uint64_t now = kzsys::monotonic_ms();
    return now >= deadline ? uint32_t(0) : uint32_t(deadline - now);
  };
  // The connection of the last call is kept, so a run of calls costs one
  // connect; one the receiver dropped is made anew. Any failure drops it:
  // a late answer must never be read as the next call's.
  auto held = held_.find(e.path);
  std::unique_ptr<Connection> c;
  const bool checked = checked_ == e.path;
  checked_.clear();
  if (held != held_.end()) {
    if (held->second->open() && (checked || !dropped(*held->second))) c = std::move(held->second);
    held_.erase(held);
  }
  for (;;) {
    const bool reused = c != nullptr;
    if (!c) {
      std::string error;
      bool busy = false;
      c = connect(e.path, error, left(), &busy);
      if (!c) return timed_out_ = busy, 0;
    }
    Frame f;
    Received r = Received::Closed;
    if (c->send(kind, payload, left())) r = c->await_answer(f, left());
    else if (left() == 0) r = Received::Timeout;
    // A receiver that closed the kept connection just as the frame went
    // out never read it (receivers answer every frame they take): it goes
    // once more, on a new connection.
    if (r == Received::Closed && reused && left() > 0) {
      c.reset();
      continue;
    }
    if (r == Received::Timeout) return timed_out_ = true, 0;
    if (r != Received::Frame || f.kind != kValue || f.payload.size() != 8) return 0;
    held_[e.path] = std::move(c);
    return be64(f.payload, 0);
  }
}

uint64_t Bus::send(const Endpoint& e, uint32_t tag, const std::string& bytes, uint32_t timeout_ms) {
  std::string payload;
  payload.reserve(cls_.size() + title_.size() + 6 + bytes.size());
  payload += cls_;
  payload += '\0';
  payload += title_;
  payload += '\0';
  payload += be32(tag);
  payload += bytes;
  return call(e, kCopy, payload, timeout_ms);
}

uint64_t Bus::send_message(const Endpoint& e, const std::string& name, uint64_t wparam, int64_t lparam,
                           uint32_t timeout_ms) {
  return call(e, kMessage, cls_ + '\0' + title_ + '\0' + name + '\0' + be64(wparam) + be64(uint64_t(lparam)),
              timeout_ms);
}

pid_t Bus::spawn_paired(const std::vector<std::string>& argv) {
  const std::string token = fresh_token();
  kzsys::ProcessOptions o;
  o.env = {"KZSUITE_IPC_TOKEN=" + token};
  pid_t pid = -1;
  if (!kzsys::spawn_process(argv, o, pid)) return -1;
  tokens_.push_back(token);
  return pid;
}

}  // namespace kzipc
