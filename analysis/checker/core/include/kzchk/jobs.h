// The checker's run jobs: the start and stop commands with their enabling,
// one worker thread per job over a snapshot of what it reads, the checker
// and compile passes that run the outside drivers, and the log and message
// output they produce. The worker reaches its output only through calls
// that the UI thread runs (UiCalls); a headless driver pumps them.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kzchk/messages.h"

namespace kzchk {

class CheckerApp;

enum Command : int {
  kCheckActive = 32800,
  kCheckAll = 32801,
  kCheckMarked = 32803,
  kStopCheck = 32804,
  kCompileActive = 32806,
  kCompileAll = 32807,
  kCompileMarked = 32809,
  kStopCompile = 32810,
  kHeaderCheck = 32911,
};

// What the enabling of the nine commands depends on.
struct JobFlags {
  bool worker = false, source_view = false, project_open = false;
  bool check_running = false, compile_running = false, header_running = false;
  bool started_by_check_active = false, started_by_check_marked = false, started_by_check_all = false;
  bool started_by_compile_active = false, started_by_compile_marked = false, started_by_compile_all = false;
  bool stop_pressed_check = false, stop_pressed_compile = false;
};
struct CommandState {
  bool enabled = false, pressed = false;
};
CommandState command_state(int id, const JobFlags& f);


// Calls a worker hands to the UI thread and waits for.
class UiCalls {
 public:
  // Runs f on the UI thread (at once when called there) and returns after.
  void Call(std::function<void()> f);
  // On the UI thread: runs the calls that are waiting; true when it ran any.
  bool Pump();
  // Waits up to timeout_ms for a call or for wake(); then pumps.
  bool PumpWait(int timeout_ms);
  void Wake();
  void SetUiThread() { ui_thread_ = std::this_thread::get_id(); }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> calls_;
  std::thread::id ui_thread_ = std::this_thread::get_id();
  bool woken_ = false;
};

// Where a job's output goes: the log (a line with the string id it begins
// with, 0 when none) and the message list.
struct JobOutput {
  virtual ~JobOutput() = default;
  virtual void Log(int string_id, const std::string& line) = 0;
  virtual void ClearLog() {}
};

// A job's output into the application's log model.
struct LogModelOutput : JobOutput {
  explicit LogModelOutput(LogModel& l) : log(l) {}
  void Log(int string_id, const std::string& line) override { log.AppendLine(string_id, line); }
  void ClearLog() override {
    log.ClearLog();
    log.reset_widest();
  }
  LogModel& log;
};

// The active source document the active-source commands work on.
struct ActiveDocument {
  bool present = false;
  std::string path;   // empty for an untitled document
  std::string title;  // of an untitled document
  bool modified = false;
  // Saves the text to path (headless: the stand-in copies or creates it).
  std::function<bool(const std::string& path)> save;
};

class Jobs {
 public:
  Jobs(CheckerApp& app, UiCalls& ui, JobOutput& out);
  ~Jobs();

  JobFlags Flags() const;
  // The update of a command: its state, releasing a start button that is
  // enabled again (and a stop button likewise).
  CommandState Update(int id);
  void Run(int id);
  bool Busy() const { return worker_busy_.load(); }
  // Joins a finished worker (UI thread).
  void Reap();

  ActiveDocument active;
  bool source_view_active = false;
  // Asked before a run on members: 0 (the user cancelled) keeps it from
  // starting; unset, nothing is asked.
  std::function<int()> save_modified_before_run;

  // After a header check job has ended: true once, when the header
  // members are to be updated (the main frame's timer).
  bool TakeHeaderUpdate() { return header_update_due_.exchange(false); }
  // Replaces the project's header members by the headers the job's
  // declaration files name.
  void UpdateHeaderMembers();

  // The message list (the application's) and its file.
  void ClearMessages();
  bool SaveMessages(const std::string& windows_path) const;
  // Records of a message work file appended to the list.
  void AppendMessages(const std::string& windows_path);

 private:
  struct Snapshot;
  void StartActive(int id);
  void StartMembers(int id);
  void Launch(int id, Snapshot snap);
  void Stop(bool check);
  void Log(int id, const std::string& rest = {});
  void LogText(const std::string& line);
  void CheckerPass(const Snapshot& s, const std::string& source);
  void CompilePass(const Snapshot& s, const std::string& source);
  void HeaderCheckPass(const Snapshot& s, const std::string& source);
  // Runs a tool's command text (split into words, paths made native) in a
  // folder; the exit status, or -1 when it did not start.
  int RunTool(const std::string& command, const std::string& cwd, bool& started);
  // A file a tool left, line by line; 65164 or 65165 in a box when it is
  // missing or unreadable.
  bool ReadToolFile(const std::string& path, std::vector<std::string>& lines);

  CheckerApp& app_;
  UiCalls& ui_;
  JobOutput& out_;
  std::thread worker_;
  std::atomic<bool> worker_busy_{false};
  std::atomic<int> keep_going_{0};
  std::atomic<bool> check_running_{false}, compile_running_{false}, header_running_{false};
  std::atomic<bool> stop_pressed_check_{false}, stop_pressed_compile_{false};
  bool started_by_[6] = {false, false, false, false, false, false};
  // The running tool's process group (0 none); shared with a late kill.
  std::shared_ptr<std::atomic<pid_t>> tool_group_ = std::make_shared<std::atomic<pid_t>>(0);
  // A second stop that came before the running tool's group was known: the
  // tool is ended as soon as it is.
  std::atomic<bool> end_tool_{false};
  void EndToolGroup(pid_t group);
  std::atomic<int> message_count_{0};
  // Sources of the run in progress that its tool did not check or compile.
  int not_done_ = 0;
  // Text id's "%1 of %2" line: the sources not done of those of the run.
  std::string NotDoneLine(int id, size_t sources) const;
  // Logs why a source was not checked: the program, the source, the reason.
  void NotChecked(const std::string& program, const std::string& source, const std::string& reason);
  std::atomic<bool> header_update_due_{false};
  std::string header_list_file_;
};

}  // namespace kzchk
