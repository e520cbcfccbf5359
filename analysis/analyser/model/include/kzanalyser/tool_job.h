// A tool child process run as a job: started from an argument vector in a
// process group of its own, waited for on a thread of the job, so that the
// caller's thread goes on; the stop command ends the whole group.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kzsys/process.h"

namespace kzanalyser {

class AnaToolJob {
 public:
  AnaToolJob() = default;
  AnaToolJob(const AnaToolJob&) = delete;
  AnaToolJob& operator=(const AnaToolJob&) = delete;
  ~AnaToolJob();

  // Starts the child (opts.new_process_group is set); false when it cannot
  // be started. on_end runs on the job's thread with the child's status
  // (0-255, or -1 when it was ended by a signal or the wait failed).
  bool Start(const std::vector<std::string>& argv, kzsys::ProcessOptions opts, std::function<void(int)> on_end = {});
  // Blocks until the child has ended and on_end has run; its status.
  int Wait();
  // Ends the child's process group (SIGTERM); the job still reports its end.
  void Stop();
  bool running() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::thread thread_;
  pid_t pid_ = -1;
  bool ended_ = true;
  int status_ = -1;
};

// A private folder (mode 0700) with one temporary file made by mkstemp;
// both removed on destruction.
class AnaTempFile {
 public:
  // prefix: the file name's start ("skcl", "qchk", "qgrf").
  explicit AnaTempFile(const std::string& prefix);
  ~AnaTempFile();
  AnaTempFile(const AnaTempFile&) = delete;
  AnaTempFile& operator=(const AnaTempFile&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }  // native
  void Remove();

 private:
  std::string folder_, path_;
};

}  // namespace kzanalyser
