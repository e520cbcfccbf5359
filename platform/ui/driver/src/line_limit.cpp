// The line limit: a thread of its own waits for each line's end until its
// deadline; it never touches the user-interface thread, which is what a
// line over its limit has blocked.
#include "kzui/line_limit.h"

#include <unistd.h>

#include <cstdio>

namespace kzui {

LineLimit::LineLimit(const char* aid, int limit_s) : aid_(aid), limit_(limit_s) {
  if (limit_s > 0) thread_ = std::thread([this] { watch(); });
}

LineLimit::~LineLimit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LineLimit::start(const std::string& line) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    line_ = line;
    deadline_ = std::chrono::steady_clock::now() + limit_;
    ++serial_;
  }
  changed_.notify_all();
}

void LineLimit::end() {
  if (!thread_.joinable()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  serial_ = 0;
}

void LineLimit::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (serial_ == 0) {
      changed_.wait(lock);
      continue;
    }
    const unsigned long long serial = serial_;
    const auto deadline = deadline_;
    if (changed_.wait_until(lock, deadline) != std::cv_status::timeout || serial_ != serial || quit_) continue;
    // Written past the streams' buffers: the blocked thread may hold them.
    const long s = static_cast<long>(limit_.count());
    dprintf(STDOUT_FILENO, "! line \"%s\" did not end within %ld s\n", line_.c_str(), s);
    dprintf(STDERR_FILENO, "%s: the line \"%s\" did not end within %ld s: stopped\n", aid_, line_.c_str(), s);
    _exit(3);
  }
}

}  // namespace kzui
