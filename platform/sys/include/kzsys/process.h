// Child processes started from an argument vector with posix_spawnp, never
// through a shell. The environment of each child is built for that child;
// our own environment is never changed.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kzsys {

struct ProcessOptions;

// The environment of one child, built from ours (or from nothing) and the
// variables that the suite's files set. Names that come from those files are
// Windows names: set() matches them case-insensitively against the
// variables already there ("Path" sets PATH) and turns the ';' of a path
// list into ':' for the variables whose value is one (PATH,
// LD_LIBRARY_PATH). set_exact() and remove_exact() take names as they are.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(bool inherit = true);

  void set(std::string_view name, std::string_view value);
  void set_exact(std::string_view name, std::string_view value);
  // Removes the variables of that name, ignoring case; remove_exact() only
  // the one of exactly that name.
  void remove(std::string_view name);
  void remove_exact(std::string_view name);
  // The value of a variable (exact name first, then ignoring case); false
  // when absent.
  bool get(std::string_view name, std::string& value) const;

  // "NAME=value" entries in order (inherited ones first, new ones after).
  const std::vector<std::string>& entries() const { return entries_; }
  // Makes opts start the child with exactly this environment.
  void apply(ProcessOptions& opts) const;

  static bool is_path_list(std::string_view name);

 private:
  // Index of the entry named name (exactly, or ignoring case), or -1.
  long index_of(std::string_view name, bool ignore_case) const;
  std::vector<std::string> entries_;
};

struct ProcessOptions {
  // "NAME=value" entries added to, or replacing, the inherited environment;
  // an entry "NAME" without '=' removes that variable.
  std::vector<std::string> env;
  // False starts the child with only the entries of env.
  bool inherit_env = true;
  // Working folder of the child; empty keeps ours.
  std::string cwd;
  // Starts the child as the leader of a new process group (pgid = its pid).
  bool new_process_group = false;
  // Files that receive the child's standard output and error (created or
  // truncated; a path is taken from our folder, not the child's); empty
  // keeps ours.
  std::string stdout_path;
  std::string stderr_path;
  // File that the child reads as its standard input; empty keeps ours.
  std::string stdin_path;
  // A descriptor of ours that becomes the child's standard output and
  // error (a pipe's write end); -1 keeps ours. Ignored for a stream that
  // has a path above.
  int output_fd = -1;
  // The child keeps only its descriptors 0 to 2.
  bool close_other_fds = false;
};

// Runs argv (argv[0] looked up on PATH when it has no '/') and waits for it.
// Returns the exit code 0-255, or -1 when it could not be started or was
// ended by a signal.
int run_process(const std::vector<std::string>& argv, const ProcessOptions& opts = {});

// Starts argv without waiting; false (errno set) when it could not be started.
bool spawn_process(const std::vector<std::string>& argv, const ProcessOptions& opts, pid_t& pid);
// Waits for a child started by spawn_process; results as run_process.
int wait_process(pid_t pid);
// Lets a started child run on its own: it is reaped when it ends (no
// zombie is left behind in a long-running program), its result unread.
void release_process(pid_t pid);
// The same, then on_end runs (on another thread) once the child has ended.
void release_process(pid_t pid, std::function<void()> on_end);
// Polls a child: false while it still runs; true with status set (as
// run_process) once it has ended and been reaped, or -1 when pid is not a
// child of ours.
bool try_wait_process(pid_t pid, int& status);
// Waits up to timeout_ms for a child to end, without spinning (the wait
// returns at once when the child ends, and early on a signal); results as
// try_wait_process.
bool wait_process_for(pid_t pid, int timeout_ms, int& status);

}  // namespace kzsys
