// What the option model and the path utilities need of the IDE around them:
// the message box, the output window, the common services' file and run
// calls, the manager's modes, the tool environment, the execution state and
// the selected configuration's option directory. One host is current per
// module (the IDE's, a test's recording fake, or the plain default that
// works on the real file system and writes messages to stderr).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kzopt {

// Buttons and styles of ManMessageBox.
enum : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdRetry = 4,
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbRetryCancel = 0x5,
};

// Manager modes (Manager\Mode values).
enum : int { kModeNoCppOption = 7, kModeNoCifOption = 13 };

class Host {
 public:
  virtual ~Host();
  // ManMessageBox: the message is before + the string's text (none for id 0)
  // + after; with to_output it goes to the output window (answer 0),
  // otherwise the box's answer (kIdOk, kIdRetry, kIdCancel ...).
  virtual int message_box(int string_id, const std::string& before, const std::string& after, bool to_output,
                          int style);
  // YciCmnDisplayString / YciCmnDisplayColorString.
  virtual void display_string(const std::string& text, int kind);
  virtual void display_color_string(const std::string& text, uint32_t colour);
  // YciCmnCanSaveFile: 0 when the file can be written, else a file cause.
  virtual int can_save_file(const std::string& path);
  // YciCmnExecRedirectFile: runs the command line with its whole output
  // written into out_file; the exit status, -1 when it cannot run.
  virtual int exec_redirect_file(const std::string& command, const std::string& out_file);
  // YciCmnExecCommand for the build: runs argv (never through a shell) in
  // the folder cwd with exactly the environment env ("NAME=value"); with an
  // out_file the whole output goes there, else each output line goes to
  // the output window while the child runs when show is set. The exit
  // status; -1 when it cannot start or was stopped.
  virtual int exec_command(const std::vector<std::string>& argv, const std::string& cwd,
                           const std::vector<std::string>& env, const std::string& out_file, bool show);
  // YciCmnStopCommand: ends the running command.
  virtual void stop_command();
  // YciCmnUpdateBuildInfo for tool kind 0 to 4: the collected add-in text
  // (each module's part after a blank); empty when no module gives any.
  virtual std::string update_build_info(int kind, const std::string& source);
  // GetManagerMode(n): nonzero when the mode is set.
  virtual int manager_mode(int n);
  // GetEnvValue: a tool environment variable's value ("" when absent).
  virtual std::string env_value(const std::string& name);
  // BeginExecution(kind) / EndExecution: false when another request runs.
  virtual bool begin_execution(int kind);
  virtual void end_execution();
  // The option directory (full path) of the selected configuration when a
  // workspace is open; empty otherwise.
  virtual std::string option_directory();
  // The current directory as a path text.
  virtual std::string current_directory();
  // The family adapter's "Xset_rora" decision (1: write -Xset_rora).
  virtual int xset_rora();
  // The tool root, a native folder ending with "/".
  virtual std::string tool_root();
};

// The module's current host (the default one unless set).
Host& host();
// Makes h current (null restores the default); returns the previous one.
Host* set_host(Host* h);

// The message text of a string id (CP932), "" for an unknown id.
std::string message_text(int string_id);

}  // namespace kzopt
