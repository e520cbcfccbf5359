// Child processes: posix_spawnp with an argument vector and an environment
// built for each child, and waiting for their exit codes.
#include "kzsys/process.h"

#include <fcntl.h>

#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <thread>

// Prepares a child's environment and descriptors, starts it with posix_spawnp and turns its wait
// status into an exit code. ChildEnvironment edits a list of NAME=value strings, and apply hands
// that list to ProcessOptions, from which spawn_process builds what the child sees. The pid that
// comes back has to be reaped once, by a wait function or by release_process; run_process starts
// and waits in one call. An exit code of -1 stands for a failure or for an end without a normal
// exit.
extern char** environ;

namespace kzsys {

namespace {

// The child's environment: ours (unless inherit_env is false) with the
// entries of opts.env added or replacing those of the same name. An entry
// without '=' removes that name.
std::vector<std::string> child_environment(const ProcessOptions& opts) {
  ChildEnvironment env(opts.inherit_env);
  for (const std::string& entry : opts.env) {
    const size_t eq = entry.find('=');
    // The first '=' splits the entry: "A=b=c" sets A to "b=c", "A=" sets an empty value, and "=x"
    // is skipped for its empty name.
    if (eq == 0 || entry.empty()) continue;
    if (eq == std::string::npos)
      env.remove_exact(entry);
    else
      env.set_exact(std::string_view(entry).substr(0, eq), std::string_view(entry).substr(eq + 1));
  }
  return env.entries();
}

// Folds ASCII letters only, 'a' (97) to 'A' (65), so the result does not depend on the locale.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The pointers lead into the strings of v, so v must stay alive and unchanged while they are used.
// The closing null ends the list for the spawn call.
std::vector<char*> pointers(std::vector<std::string>& v) {
  std::vector<char*> p;
  p.reserve(v.size() + 1);
  for (std::string& s : v) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ChildEnvironment::ChildEnvironment(bool inherit) {
  if (inherit && environ) {
    for (char** e = environ; *e; ++e) entries_.emplace_back(*e);
  }
}

long ChildEnvironment::index_of(std::string_view name, bool ignore_case) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view n = name_of(entries_[i]);
    if (ignore_case ? equal_ignoring_case(n, name) : n == name) return static_cast<long>(i);
  }
  return -1;
}

bool ChildEnvironment::is_path_list(std::string_view name) {
  return equal_ignoring_case(name, "PATH") || equal_ignoring_case(name, "LD_LIBRARY_PATH");
}

// The new value takes the place of the first match: A=1, B=2, A=3 with A set to 9 becomes A=9,
// B=2. An empty name, or one with '=' in it, changes nothing.
void ChildEnvironment::set_exact(std::string_view name, std::string_view value) {
  if (name.empty() || name.find('=') != std::string_view::npos) return;
  std::string entry = std::string(name) + "=" + std::string(value);
  long at = index_of(name, false);
  if (at < 0) {
    entries_.push_back(std::move(entry));
    return;
  }
  entries_[static_cast<size_t>(at)] = std::move(entry);
  // Later duplicates of the name (possible in an inherited environment) go.
  for (size_t i = static_cast<size_t>(at) + 1; i < entries_.size();) {
    if (name_of(entries_[i]) == name)
      entries_.erase(entries_.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

void ChildEnvironment::set(std::string_view name, std::string_view value) {
  std::string v(value);
  if (is_path_list(name))
    for (char& c : v)
      if (c == ';') c = ':';
  // An exact match wins over one that differs in case, so "Path" is left alone when "PATH" exists
  // too.
  if (index_of(name, false) >= 0) {
    set_exact(name, v);
    return;
  }
  const long at = index_of(name, true);
  if (at < 0) {
    set_exact(name, v);
    return;
  }
  // Keep the spelling of the variable that is there.
  const std::string existing(name_of(entries_[static_cast<size_t>(at)]));
  // The name is a copy because set_exact overwrites the entry it came from and then still compares
  // with it. With "Path=/a" present, setting PATH to "/b;/c" gives "Path=/b:/c".
  set_exact(existing, v);
}

void ChildEnvironment::remove_exact(std::string_view name) {
  for (size_t i = 0; i < entries_.size();) {
    if (name_of(entries_[i]) == name)
      entries_.erase(entries_.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

void ChildEnvironment::remove(std::string_view name) {
  for (size_t i = 0; i < entries_.size();) {
    if (equal_ignoring_case(name_of(entries_[i]), name))
      entries_.erase(entries_.begin() + static_cast<long>(i));
    else
      ++i;
  }
}

bool ChildEnvironment::get(std::string_view name, std::string& value) const {
  long at = index_of(name, false);
  if (at < 0) at = index_of(name, true);
  if (at < 0) return false;
  const std::string& e = entries_[static_cast<size_t>(at)];
  value = e.substr(e.find('=') + 1);
  return true;
}

void ChildEnvironment::apply(ProcessOptions& opts) const {
  opts.env = entries_;
  // Without this, child_environment would start from our own variables again and bring back those
  // removed here.
  opts.inherit_env = false;
}

bool spawn_process(const std::vector<std::string>& argv, const ProcessOptions& opts, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) {
    errno = EINVAL;
    return false;
  }
  std::vector<std::string> args(argv);
  std::vector<std::string> env = child_environment(opts);
  std::vector<char*> argp = pointers(args);
  std::vector<char*> envp = pointers(env);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);

  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // The child gets the default reaction to interrupts and broken pipes even
  // when we ignore them.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  if (opts.new_process_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attr, 0);
  }
  // An attribute counts only if its flag is set, so the flags go in after the optional process
  // group. Group 0 makes the child the leader of a new group.
  posix_spawnattr_setflags(&attr, flags);
  // Files first, so that their paths are taken from our folder.
  if (!opts.stdin_path.empty()) posix_spawn_file_actions_addopen(&actions, 0, opts.stdin_path.c_str(), O_RDONLY, 0);
  if (!opts.stdout_path.empty())
    posix_spawn_file_actions_addopen(&actions, 1, opts.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!opts.stderr_path.empty())
    posix_spawn_file_actions_addopen(&actions, 2, opts.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A path takes precedence over output_fd, stream by stream: with only stdout_path given, stdout
  // goes to the file and stderr to output_fd.
  if (opts.output_fd >= 0) {
    if (opts.stdout_path.empty()) posix_spawn_file_actions_adddup2(&actions, opts.output_fd, 1);
    if (opts.stderr_path.empty()) posix_spawn_file_actions_adddup2(&actions, opts.output_fd, 2);
  }
  // The actions run in the order they were added. Closing from 3 up must follow the copies above,
  // or output_fd would be gone before it was duplicated.
  if (opts.close_other_fds) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!opts.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, opts.cwd.c_str());

  const int rc = posix_spawnp(&pid, argp[0], &actions, &attr, argp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error instead of setting errno; callers find it in errno here.
    errno = rc;
    return false;
  }
  return true;
}

int wait_process(pid_t pid) {
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, 0);
    if (r == pid) return exit_code_of(status);
    if (r < 0 && errno == EINTR) continue;
    return -1;
  }
}

void release_process(pid_t pid) { release_process(pid, nullptr); }

void release_process(pid_t pid, std::function<void()> on_end) {
  // To waitpid, 0 or a negative pid means a group or any child, so the thread could take the
  // status of another process. on_end is not called in this case.
  if (pid <= 0) return;
  std::thread([pid, on_end = std::move(on_end)] {
    wait_process(pid);
    if (on_end) on_end();
  }).detach();
}

// True means there is nothing left to wait for: the child ended, or waitpid failed and status is
// -1. On false, status is untouched.
bool try_wait_process(pid_t pid, int& status) {
  int st = 0;
  const pid_t r = waitpid(pid, &st, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  status = r == pid ? exit_code_of(st) : -1;
  return true;
}

bool wait_process_for(pid_t pid, int timeout_ms, int& status) {
  if (try_wait_process(pid, status)) return true;
  // A process file descriptor becomes readable when the child ends; kernels
  // without one get short sleeps instead.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, timeout_ms);
    close(fd);
  } else {
    // Each step sleeps 1,000,000 ns, so a timeout of 250 is at most 250 sleeps of about 1 ms.
    for (int waited = 0; waited < timeout_ms; ++waited) {
      timespec ts{0, 1000000L};
      if (nanosleep(&ts, nullptr) != 0) break;
      if (try_wait_process(pid, status)) return true;
    }
  }
  // Neither poll nor the sleeps reap the child. This last look does, and it also tells an ended
  // child from a timeout.
  return try_wait_process(pid, status);
}

int run_process(const std::vector<std::string>& argv, const ProcessOptions& opts) {
  pid_t pid;
  if (!spawn_process(argv, opts, pid)) return -1;
  return wait_process(pid);
}

}  // namespace kzsys
