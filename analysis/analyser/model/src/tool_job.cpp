// Tool jobs and their private temporary files.
#include "kzanalyser/tool_job.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

namespace kzanalyser {

// Runs external tools as child processes, with a thread per run that waits for the end, and makes
// private temporary files. Start hands the pid to the thread, which publishes the status under
// mu_; Wait blocks on that, while Stop and running look at the same state. A temporary file sits
// alone in a folder of its own, so the destructor can remove both.
AnaToolJob::~AnaToolJob() {
  Stop();
  if (thread_.joinable()) thread_.join();
}

bool AnaToolJob::Start(const std::vector<std::string>& argv, kzsys::ProcessOptions opts,
                       std::function<void(int)> on_end) {
  if (thread_.joinable()) thread_.join();  // a finished earlier run
  opts.new_process_group = true;
  pid_t pid = -1;
  if (!kzsys::spawn_process(argv, opts, pid)) return false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    pid_ = pid;
    ended_ = false;
  }
  thread_ = std::thread([this, pid, on_end = std::move(on_end)] {
    const int status = kzsys::wait_process(pid);
    // Runs on the waiting thread, without mu_ and before ended_ is set. Wait therefore returns
    // after on_end is done, and on_end must not call Wait itself.
    if (on_end) on_end(status);
    std::lock_guard<std::mutex> lock(mu_);
    pid_ = -1;
    status_ = status;
    ended_ = true;
    cv_.notify_all();
  });
  return true;
}

int AnaToolJob::Wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] { return ended_; });
  return status_;
}

void AnaToolJob::Stop() {
  std::lock_guard<std::mutex> lock(mu_);
  // The negative pid addresses the process group.
  if (!ended_ && pid_ > 0) ::kill(-pid_, SIGTERM);
}

bool AnaToolJob::running() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !ended_;
}

AnaTempFile::AnaTempFile(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzana.XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return;  // made with mode 0700
  folder_ = dir;
  std::string file = dir + "/" + prefix + "XXXXXX";
  const int fd = ::mkstemp(file.data());
  if (fd < 0) {
    ::rmdir(folder_.c_str());
    folder_.clear();
    return;
  }
  ::close(fd);
  path_ = file;
}

void AnaTempFile::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

AnaTempFile::~AnaTempFile() {
  Remove();
  if (!folder_.empty()) ::rmdir(folder_.c_str());
}

}  // namespace kzanalyser
