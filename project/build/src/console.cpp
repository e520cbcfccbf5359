/*
 * Runs tools as child processes and relays what they write to standard output. exec_command sends
 * a child's output and error streams to one file; when the caller names no file it uses a
 * temporary one and reads it while the child runs, passing whole lines through ToolLineText and
 * display_string. The process id stays in running_ for that time so that stop_command has
 * something to signal. The shared ExecutionState holds the abort request, which turns a finished
 * run's status into -1.
 */
#include "kzbld/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kzbld/texts.h"
#include "kzprj/context.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"

namespace kzbld {

ConsoleHost::ConsoleHost(CManSetting& settings, ExecutionState& state, std::string toolRoot)
    : settings_(settings), state_(state), root_(std::move(toolRoot)) {
  // An empty root stays empty; adding the slash would turn it into the file system's root.
  if (!root_.empty() && root_.back() != '/') root_ += '/';
}

void ConsoleHost::display_string(const std::string& text, int) {
  std::string u = Utf8(text), out;
  // Drops a CR only directly before LF; a lone CR is kept.
  for (size_t i = 0; i < u.size(); ++i)
    if (!(u[i] == '\r' && i + 1 < u.size() && u[i + 1] == '\n')) out += u[i];
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void ConsoleHost::display_color_string(const std::string& text, uint32_t) { display_string(text, 0); }

int ConsoleHost::exec_command(const std::vector<std::string>& argv, const std::string& cwd,
                              const std::vector<std::string>& env, const std::string& out_file, bool show) {
  if (argv.empty()) return -1;
  kzsys::ProcessOptions opts;
  opts.cwd = cwd;
  opts.env = env;
  opts.inherit_env = env.empty();
  // The child leads its own group, so stop_command also reaches processes it starts in that group.
  opts.new_process_group = true;
  std::string capture = out_file;
  char name[] = "/tmp/_kvoutXXXXXX";
  if (capture.empty()) {
    const int fd = ::mkstemp(name);
    if (fd < 0) return -1;
    ::close(fd);
    capture = name;
  }
  opts.stdout_path = capture;
  opts.stderr_path = capture;
  pid_t pid;
  if (!kzsys::spawn_process(argv, opts, pid)) {
    if (out_file.empty()) ::unlink(name);
    return -1;
  }
  running_ = pid;
  ++started_;
  if (onStarted) onStarted(started_);
  // With a caller's file fd stays -1 and drain does nothing: the output is left in the file and
  // not shown.
  const int fd = out_file.empty() ? ::open(capture.c_str(), O_RDONLY) : -1;
  auto drain = [&](bool last) {
    if (fd < 0) return;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) partial_.append(buf, static_cast<size_t>(n));
    size_t nl;
    // A read can end inside a line: of "abc\nde" the "abc" is shown and "de" waits in partial_ for
    // the next read.
    while ((nl = partial_.find('\n')) != std::string::npos) {
      std::string line = partial_.substr(0, nl);
      partial_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (show) display_string(ToolLineText(line, env) + "\n", 0);
    }
    if (last && !partial_.empty()) {
      if (show) display_string(ToolLineText(partial_, env) + "\n", 0);
      partial_.clear();
    }
  };
  int status = -1;
  while (!kzsys::wait_process_for(pid, 50, status)) drain(false);
  // Picks up what was written after the last poll, and a final line without a newline.
  drain(true);
  if (fd >= 0) ::close(fd);
  if (out_file.empty()) ::unlink(name);
  running_ = -1;
  return state_.IsAbortRequested() ? -1 : status;
}

void ConsoleHost::stop_command() {
  // The negative id addresses the whole group. When idle running_ is -1, and without the test the
  // signal would go to process 1.
  if (running_ > 0) ::kill(-running_, SIGTERM);
}

int ConsoleHost::manager_mode(int n) { return GetManagerMode(settings_.profile(), n, 0); }

std::string ConsoleHost::option_directory() { return kzprj::ActiveOptionDirectory(); }

std::string ConsoleHost::env_value(const std::string& name) {
  // Directory lists as the tools see them, in Windows text, ';' separated.
  if (CManEnvVar* v = settings_.FindEnvVar(name)) {
    const std::string child = settings_.ChildValue(*v);
    // An unchanged value needed no path conversion, so the stored text is returned without a round
    // trip.
    if (child == Utf8(v->Value)) return v->Value;
    std::string out;
    size_t i = 0;
    while (i <= child.size()) {
      size_t j = child.find(':', i);
      if (j == std::string::npos) j = child.size();
      if (j > i) out += (out.empty() ? "" : ";") + kzsys::from_native(child.substr(i, j - i));
      i = j + 1;
    }
    return out;
  }
  return settings_.GetToolEnvVariable(name);
}

bool ConsoleHost::begin_execution(int kind) { return state_.BeginExecution(kind); }
void ConsoleHost::end_execution() { state_.EndExecution(); }

}  // namespace kzbld
