// The console command runner: every console tool of the IDE whose output is
// shown runs through runcon (from the tool root's bin/ only, never through a
// shell), with one pipe for its standard output and error, its standard
// input /dev/null, and the stop event "YciTee" that runcon turns into SIGINT
// for the tool. A tool whose output goes into a file starts directly in its
// own process group, and the runner itself interrupts it on the stop event.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "kzsys/process.h"

namespace kzsys {
class NamedEvent;
}

namespace kzcmn {

// Splits the bytes of a tool into lines: CR LF or a lone LF ends a line, a
// CR at the end of a chunk waits for the next chunk's LF. Lines are handed
// over with CR LF.
class CommandLineSplitter {
 public:
  template <class Show>
  void feed(const char* data, size_t n, Show&& show) {
    for (size_t i = 0; i < n; ++i) {
      const char c = data[i];
      if (pendingCR_) {
        pendingCR_ = false;
        if (c == '\n') {
          line_ += '\n';
          show(line_);
          line_.clear();
          continue;
        }
      }
      if (c == '\n') {
        line_ += "\r\n";
        show(line_);
        line_.clear();
      } else if (c == '\r' && i + 1 < n && data[i + 1] == '\n') {
        line_ += "\r\n";
        ++i;
        show(line_);
        line_.clear();
      } else {
        line_ += c;
      }
    }
    pendingCR_ = !line_.empty() && line_.back() == '\r';
  }
  // The rest after the tool has ended (an open CR stays in it).
  std::string take_rest() {
    pendingCR_ = false;
    std::string r;
    r.swap(line_);
    return r;
  }

 private:
  std::string line_;
  bool pendingCR_ = false;
};

class CCommandRunner {
 public:
  CCommandRunner();
  virtual ~CCommandRunner();

  // Runs the command; the tool's exit status, or -1 when it did not start
  // (also while another run is going on).
  int32_t run(const std::string& command, const char* redirect, bool show);
  bool stop();
  bool running() const { return pid_ > 0; }
  void close_stop_event();

  int32_t set_env(const char* name, const char* value);
  int32_t get_env(const char* name, char* buffer, int32_t size) const;

 private:
  pid_t pid_ = 0;
  std::unique_ptr<kzsys::NamedEvent> stopEvent_;
  kzsys::ChildEnvironment env_;
};

}  // namespace kzcmn
