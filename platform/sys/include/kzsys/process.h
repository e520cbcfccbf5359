// Child processes started from an argument vector with posix_spawnp, never
// through a shell. The environment of each child is built for that child;
// our own environment is never changed.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace kzsys {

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
};

// Runs argv (argv[0] looked up on PATH when it has no '/') and waits for it.
// Returns the exit code 0-255, or -1 when it could not be started or was
// ended by a signal.
int run_process(const std::vector<std::string>& argv, const ProcessOptions& opts = {});

// Starts argv without waiting; false (errno set) when it could not be started.
bool spawn_process(const std::vector<std::string>& argv, const ProcessOptions& opts, pid_t& pid);
// Waits for a child started by spawn_process; results as run_process.
int wait_process(pid_t pid);
// Polls a child: false while it still runs; true with status set (as
// run_process) once it has ended and been reaped, or -1 when pid is not a
// child of ours.
bool try_wait_process(pid_t pid, int& status);
// Waits up to timeout_ms for a child to end, without spinning (the wait
// returns at once when the child ends, and early on a signal); results as
// try_wait_process.
bool wait_process_for(pid_t pid, int timeout_ms, int& status);

}  // namespace kzsys
