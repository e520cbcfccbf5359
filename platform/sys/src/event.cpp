// Per-user named manual-reset events in POSIX shared memory. The state word
// holds the set bit (bit 0) and a generation that each set() advances, so a
// waiter that was asleep when the event was set returns true even if the
// event was reset again before it woke up.
#include "kzsys/event.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "kzsys/clock.h"

namespace kzsys {

struct NamedEvent::Shared {
  std::atomic<uint32_t> magic;  // written last by the creator
  uint32_t layout;
  std::atomic<uint32_t> word;   // bit 0 set, bits 1.. generation
  int32_t creator_pid;
};

namespace {

constexpr uint32_t kMagic = 0x4B5A4556;  // "KZEV"
constexpr uint32_t kLayout = 1;
constexpr size_t kMapSize = 4096;
static_assert(std::atomic<uint32_t>::is_always_lock_free);

uint32_t* futex_word(std::atomic<uint32_t>& a) { return reinterpret_cast<uint32_t*>(&a); }

void futex_wake_all(std::atomic<uint32_t>& a) {
  syscall(SYS_futex, futex_word(a), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps while the word still holds expected; the timeout is relative on the
// monotonic clock. Spurious returns are fine: the caller looks again.
void futex_wait(std::atomic<uint32_t>& a, uint32_t expected, const struct timespec* rel) {
  syscall(SYS_futex, futex_word(a), FUTEX_WAIT, expected, rel, nullptr, 0);
}

void sleep_ms(int ms) {
  struct timespec ts = {0, ms * 1000000L};
  nanosleep(&ts, nullptr);
}

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string hex64(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Shared-memory name: user id, then the event name with every byte other than
// letters, digits, '_', '.' and '-' written as %XX; over-long names keep a
// prefix and a hash of the whole name. KZSUITE_EVENT_SCOPE, when set and not
// empty, adds a hash of its value after the user id, so that processes run
// with one scope (a test run and the programs it starts) have names of their
// own that no other scope, and no ordinary use, shares.
std::string shm_name_for(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string esc;
  for (unsigned char c : name) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '.' || c == '-';
    if (plain) {
      esc += static_cast<char>(c);
    } else {
      esc += '%';
      esc += hex[c >> 4];
      esc += hex[c & 15];
    }
  }
  if (esc.size() > 200) esc = esc.substr(0, 180) + "~" + hex64(fnv1a(name));
  std::string shm = "/kzsuite-" + std::to_string(static_cast<uint32_t>(geteuid()));
  const char* scope = std::getenv("KZSUITE_EVENT_SCOPE");
  if (scope != nullptr && *scope != '\0') shm += "-s" + hex64(fnv1a(scope));
  return shm + "-ev-" + esc;
}

bool process_alive(int32_t pid) {
  if (pid <= 0) return false;
  if (pid == getpid()) return true;
  return kill(pid, 0) == 0 || errno == EPERM;
}

// Removes the name only while it still names the object (dev, ino), so that
// an event made meanwhile by someone else is not removed.
void unlink_if_same(const std::string& shm, uint64_t dev, uint64_t ino) {
  const int fd = shm_open(shm.c_str(), O_RDONLY, 0);
  if (fd < 0) return;
  struct stat st;
  const bool same = fstat(fd, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
  close(fd);
  if (same) shm_unlink(shm.c_str());
}

enum class Attach { ok, missing, stale, refused };

}  // namespace

// Opening and making the shared object; a friend of NamedEvent.
struct EventAccess {
  static_assert(sizeof(NamedEvent::Shared) <= kMapSize);

  static Attach attach(const std::string& shm, NamedEvent& ev) {
    const int fd = shm_open(shm.c_str(), O_RDWR, 0);
    if (fd < 0) return errno == ENOENT ? Attach::missing : Attach::refused;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
      close(fd);
      return Attach::refused;
    }
    ev.dev_ = st.st_dev;
    ev.ino_ = st.st_ino;
    // The creator may not have sized and filled it yet.
    for (int i = 0; st.st_size < static_cast<off_t>(kMapSize) && i < 100; ++i) {
      sleep_ms(10);
      if (fstat(fd, &st) != 0) break;
    }
    if (st.st_size < static_cast<off_t>(kMapSize)) {
      close(fd);
      return Attach::stale;
    }
    void* p = mmap(nullptr, kMapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) return Attach::refused;
    auto* sh = static_cast<NamedEvent::Shared*>(p);
    for (int i = 0; sh->magic.load(std::memory_order_acquire) != kMagic && i < 100; ++i) sleep_ms(10);
    if (sh->magic.load(std::memory_order_acquire) != kMagic || sh->layout != kLayout ||
        !process_alive(sh->creator_pid)) {
      munmap(p, kMapSize);
      return Attach::stale;
    }
    ev.shared_ = sh;
    return Attach::ok;
  }

  // Makes a new object; 1 made, 0 exists already, -1 failure.
  static int make(const std::string& shm, bool initially_set, NamedEvent& ev) {
    const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return errno == EEXIST ? 0 : -1;
    struct stat st;
    void* p = MAP_FAILED;
    if (fstat(fd, &st) == 0 && ftruncate(fd, kMapSize) == 0)
      p = mmap(nullptr, kMapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
      shm_unlink(shm.c_str());
      return -1;
    }
    auto* sh = static_cast<NamedEvent::Shared*>(p);
    sh->layout = kLayout;
    sh->creator_pid = static_cast<int32_t>(getpid());
    sh->word.store(initially_set ? 1u : 0u, std::memory_order_relaxed);
    sh->magic.store(kMagic, std::memory_order_release);
    ev.shared_ = sh;
    ev.dev_ = st.st_dev;
    ev.ino_ = st.st_ino;
    ev.owner_ = true;
    ev.owner_pid_ = sh->creator_pid;
    return 1;
  }
};

NamedEvent::~NamedEvent() {
  if (shared_) munmap(shared_, kMapSize);
  if (owner_ && owner_pid_ == static_cast<int32_t>(getpid())) unlink_if_same(shm_name_, dev_, ino_);
}

std::unique_ptr<NamedEvent> NamedEvent::create(const std::string& name, bool initially_set,
                                               bool* already_existed) {
  if (already_existed) *already_existed = false;
  std::unique_ptr<NamedEvent> ev(new NamedEvent);
  ev->name_ = name;
  ev->shm_name_ = shm_name_for(name);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int made = EventAccess::make(ev->shm_name_, initially_set, *ev);
    if (made > 0) return ev;
    if (made < 0) return nullptr;
    switch (EventAccess::attach(ev->shm_name_, *ev)) {
      case Attach::ok:
        if (already_existed) *already_existed = true;
        return ev;
      case Attach::missing:  // removed in between: make it again
        break;
      case Attach::stale:
        unlink_if_same(ev->shm_name_, ev->dev_, ev->ino_);
        break;
      case Attach::refused:
        return nullptr;
    }
  }
  return nullptr;
}

std::unique_ptr<NamedEvent> NamedEvent::open(const std::string& name) {
  std::unique_ptr<NamedEvent> ev(new NamedEvent);
  ev->name_ = name;
  ev->shm_name_ = shm_name_for(name);
  if (EventAccess::attach(ev->shm_name_, *ev) != Attach::ok) return nullptr;
  return ev;
}

bool NamedEvent::remove(const std::string& name) { return shm_unlink(shm_name_for(name).c_str()) == 0; }

void NamedEvent::set() {
  uint32_t w = shared_->word.load(std::memory_order_acquire);
  for (;;) {
    if (w & 1u) return;
    const uint32_t next = (((w >> 1) + 1u) << 1) | 1u;
    if (shared_->word.compare_exchange_weak(w, next, std::memory_order_acq_rel)) break;
  }
  futex_wake_all(shared_->word);
}

void NamedEvent::reset() { shared_->word.fetch_and(~1u, std::memory_order_acq_rel); }

bool NamedEvent::is_set() { return (shared_->word.load(std::memory_order_acquire) & 1u) != 0; }

bool NamedEvent::wait(int32_t timeout_ms) {
  uint32_t w = shared_->word.load(std::memory_order_acquire);
  if (w & 1u) return true;
  const uint32_t gen = w >> 1;
  const uint64_t deadline = monotonic_ms() + static_cast<uint64_t>(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    struct timespec rel;
    const struct timespec* relp = nullptr;
    if (timeout_ms >= 0) {
      const uint64_t now = monotonic_ms();
      if (now >= deadline) {
        w = shared_->word.load(std::memory_order_acquire);
        return (w & 1u) || (w >> 1) != gen;
      }
      const uint64_t left = deadline - now;
      rel.tv_sec = static_cast<time_t>(left / 1000);
      rel.tv_nsec = static_cast<long>((left % 1000) * 1000000);
      relp = &rel;
    }
    futex_wait(shared_->word, w, relp);
    w = shared_->word.load(std::memory_order_acquire);
    if ((w & 1u) || (w >> 1) != gen) return true;  // set now, or set since we began
  }
}

void AutoResetEvent::set() {
  {
    std::lock_guard<std::mutex> lock(m_);
    set_ = true;
  }
  cv_.notify_one();
}

void AutoResetEvent::reset() {
  std::lock_guard<std::mutex> lock(m_);
  set_ = false;
}

bool AutoResetEvent::wait(int32_t timeout_ms) {
  std::unique_lock<std::mutex> lock(m_);
  if (timeout_ms < 0) {
    cv_.wait(lock, [this] { return set_; });
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return set_; })) {
    return false;
  }
  set_ = false;
  return true;
}

}  // namespace kzsys
