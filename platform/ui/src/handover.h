// Marks for the thread sanitizer where Qt hands a posted event from one
// thread to another: Qt does it under its own futex-based lock, which the
// sanitizer does not see. The posting thread releases the event, and every
// reader on the receiving thread acquires it first (the application's event
// filters read it before its receiver does).
#pragma once

namespace kzui::detail {

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
inline void handed_over(void* p) { __tsan_release(p); }
inline void taken_over(void* p) { __tsan_acquire(p); }
#else
inline void handed_over(void*) {}
inline void taken_over(void*) {}
#endif

}  // namespace kzui::detail
