// Named events shared between the processes of one user: manual-reset, with
// create, open, set, reset, test and wait; and the auto-reset event that
// threads of one process hand work over with.
//
// An event lives in POSIX shared memory named from the effective user id and
// the escaped event name (any name, "/" and "$$$" included, maps to its own
// object), mode 0600; opening checks that the calling user owns it. When
// KZSUITE_EVENT_SCOPE is set and not empty, the names also carry a hash of
// its value, so that a test run and the programs it starts share their events
// with nobody else; unset, the names are the user's ordinary ones. Waiting
// uses a futex in that memory, so a process that dies never leaves it locked.
//
// Lifetime: the process that made the event (create with already_existed
// false) removes its name when its object goes away; objects that opened it
// keep working on the memory until they go away, but later create/open calls
// no longer find it. A name left behind by a process that died without
// removing it counts as absent: open() ignores it and create() replaces it.
// remove() deletes a name outright.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kzsys {

class NamedEvent {
 public:
  ~NamedEvent();
  NamedEvent(const NamedEvent&) = delete;
  NamedEvent& operator=(const NamedEvent&) = delete;

  // Creates the event, or opens it when it exists already (its state is then
  // kept and initially_set ignored). Null on failure.
  static std::unique_ptr<NamedEvent> create(const std::string& name, bool initially_set,
                                            bool* already_existed = nullptr);
  // Opens an existing event; null when there is none for this user.
  static std::unique_ptr<NamedEvent> open(const std::string& name);
  // Removes the name of an event (for stale ones); true when it was there.
  static bool remove(const std::string& name);

  void set();
  void reset();
  bool is_set();
  // Waits until the event is set; timeout_ms -1 waits forever. True when set.
  bool wait(int32_t timeout_ms);

  const std::string& name() const { return name_; }

 private:
  struct Shared;
  friend struct EventAccess;
  NamedEvent() = default;
  Shared* shared_ = nullptr;
  std::string name_;
  std::string shm_name_;
  bool owner_ = false;     // made the name; removes it when it goes away
  int32_t owner_pid_ = 0;  // only that process removes it (not a fork)
  uint64_t dev_ = 0, ino_ = 0;
};

// An event of one process that resets itself when a wait returns: set()
// lets exactly one wait (the one under way, or the next) return true.
class AutoResetEvent {
 public:
  explicit AutoResetEvent(bool initially_set = false) : set_(initially_set) {}
  AutoResetEvent(const AutoResetEvent&) = delete;
  AutoResetEvent& operator=(const AutoResetEvent&) = delete;

  void set();
  void reset();
  // Waits until set, then resets; timeout_ms -1 waits forever and 0 only
  // tests (a set event is consumed by that test too). True when it was set.
  bool wait(int32_t timeout_ms);

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool set_;
};

}  // namespace kzsys
