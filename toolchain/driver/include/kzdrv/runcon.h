// runcon: runs one console command as a child in its own process group,
// passes its exit status on, and turns the IDE's stop event into SIGINT for
// that group.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kzdrv {

// Name of the manual-reset event the IDE sets to stop the running tool.
inline constexpr const char* kRunconStopEvent = "YciTee";
// Longest command line runcon hands on (bytes, without the terminator).
inline constexpr size_t kRunconCommandMax = 32767;
// Result when there is no command or it cannot be started.
inline constexpr int kRunconFailed = -1;

// The command line shown for args: the program in double quotes, then each
// further argument after one blank, in double quotes when it holds white
// space, otherwise bare.
std::string runcon_command_line(const std::vector<std::string>& args);

struct RunconOptions {
  std::string event_name = kRunconStopEvent;
  // Also forward our own SIGINT to the child's group (the program does; an
  // in-process caller may not want its handler replaced).
  bool forward_interrupt = false;
  // Pause between repeated SIGINTs while the event stays set.
  int repeat_ms = 500;
};

// Runs args[0] with the further arguments handed on unchanged and waits for
// it. While the event is set, the child's process group receives SIGINT
// (once, then again every repeat_ms until the child ends). Returns the
// child's exit code (0-255), or kRunconFailed when args is empty, the
// command line is too long, the child cannot be started or was ended by a
// signal.
int runcon_run(const std::vector<std::string>& args, const RunconOptions& opts = {});

}  // namespace kzdrv
