// The line limit of the GUI test aids: a script line that has not ended
// when the limit has passed (the user-interface thread blocked, where no
// dialog limit, timer or guard of the verb can end it) fails the script at
// once: the line is named on standard output and error and the aid ends
// with status 3, instead of hanging until the test's own timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kzui {

class LineLimit {
 public:
  // limit_s <= 0: no limit; aid names the aid in the message.
  LineLimit(const char* aid, int limit_s);
  ~LineLimit();
  LineLimit(const LineLimit&) = delete;
  LineLimit& operator=(const LineLimit&) = delete;
  // The line starts (its limit runs) and ends.
  void start(const std::string& line);
  void end();

 private:
  void watch();
  const char* aid_;
  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string line_;
  std::chrono::steady_clock::time_point deadline_;
  unsigned long long serial_ = 0;  // the line's number (0: none running)
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace kzui
