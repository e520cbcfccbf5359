// Named events shared between the processes of one user: manual-reset, with
// create, open, set, reset, test and wait.
//
// An event lives in POSIX shared memory named from the effective user id and
// the escaped event name (any name, "/" and "$$$" included, maps to its own
// object), mode 0600; opening checks that the calling user owns it. Waiting
// uses a futex in that memory, so a process that dies never leaves it locked.
//
// Lifetime: the process that made the event (create with already_existed
// false) removes its name when its object goes away; objects that opened it
// keep working on the memory until they go away, but later create/open calls
// no longer find it. A name left behind by a process that died without
// removing it counts as absent: open() ignores it and create() replaces it.
// remove() deletes a name outright.
#pragma once

#include <cstdint>
#include <memory>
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

}  // namespace kzsys
