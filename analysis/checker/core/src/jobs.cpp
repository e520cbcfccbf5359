// The checker's run jobs, their workers and the checker and compile passes.
#include "kzchk/jobs.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "kzchk/app.h"
#include "kzchk/declarations.h"
#include "kzchk/members.h"
#include "kzchk/optfiles.h"
#include "kzsettings/ini.h"
#include "kzsettings/profile.h"
#include "kzsys/cmdline.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"

namespace kzchk {

// --- enabling ------------------------------------------------------------------

CommandState command_state(int id, const JobFlags& f) {
  // A pure function of the flags: it changes nothing, so Update can ask for any command at any
  // time. A start command needs an idle worker as well as no check or compile marked running,
  // because the worker ends a little after its running flag is cleared.
  bool check_or_compile = f.check_running || f.compile_running;
  CommandState s;
  switch (id) {
    case kCheckActive:
      s.enabled = !f.worker && f.source_view && !check_or_compile;
      // Only the command that started the job shows pressed, and it is released at the first stop
      // although the job may still be finishing its current source.
      s.pressed = f.started_by_check_active && f.check_running && !f.stop_pressed_check;
      break;
    case kCheckMarked:
    case kCheckAll:
      s.enabled = !f.worker && f.project_open && !check_or_compile;
      s.pressed = (id == kCheckMarked ? f.started_by_check_marked : f.started_by_check_all) && f.check_running &&
                  !f.stop_pressed_check;
      break;
    case kCompileActive:
      s.enabled = !f.worker && f.source_view && !check_or_compile;
      s.pressed = f.started_by_compile_active && f.compile_running && !f.stop_pressed_compile;
      break;
    case kCompileMarked:
    case kCompileAll:
      s.enabled = !f.worker && f.project_open && !check_or_compile;
      s.pressed = (id == kCompileMarked ? f.started_by_compile_marked : f.started_by_compile_all) &&
                  f.compile_running && !f.stop_pressed_compile;
      break;
    case kHeaderCheck:
      s.enabled = !f.worker && f.project_open && !check_or_compile && !f.header_running;
      break;
    // A stop pressed once shows pressed while its job runs on, and stays
    // enabled: pressed again it ends the running tool.
    case kStopCheck:
      s.enabled = f.worker && f.check_running;
      s.pressed = f.check_running && f.stop_pressed_check;
      break;
    case kStopCompile:
      s.enabled = f.worker && f.compile_running;
      s.pressed = f.compile_running && f.stop_pressed_compile;
      break;
    default:
      break;
  }
  return s;
}

// --- calls to the UI thread -----------------------------------------------------

void UiCalls::Call(std::function<void()> f) {
  // On the UI thread the function runs at once. Queued there, it would wait for a Pump that this
  // same thread, now blocked, could not make.
  if (std::this_thread::get_id() == ui_thread_) {
    f();
    return;
  }
  // These live on the caller's stack and the queued call refers to them, as it does to f. That
  // holds because Call does not return before done is set, which also lets callers capture their
  // own locals by reference.
  std::mutex done_m;
  std::condition_variable done_cv;
  bool done = false;
  {
    std::lock_guard<std::mutex> lock(m_);
    calls_.push_back([&] {
      f();
      // The notification is sent with done_m held, so the waiting thread cannot wake, return and
      // destroy done_cv while notify_one is still using it.
      std::lock_guard<std::mutex> l(done_m);
      done = true;
      done_cv.notify_one();
    });
  }
  cv_.notify_one();
  std::unique_lock<std::mutex> l(done_m);
  done_cv.wait(l, [&] { return done; });
}

// Runs queued calls in order until the queue is empty, including those added meanwhile, and tells
// whether there were any.
bool UiCalls::Pump() {
  bool any = false;
  for (;;) {
    std::function<void()> f;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (calls_.empty()) return any;
      f = std::move(calls_.front());
      calls_.pop_front();
    }
    // Run with m_ released, so that other threads can queue calls while this one works and the
    // call itself may use the queue.
    f();
    any = true;
  }
}

bool UiCalls::PumpWait(int timeout_ms) {
  {
    std::unique_lock<std::mutex> lock(m_);
    // woken_ is part of the condition, so a Wake that came before the wait began is not lost. It
    // ends the wait without a call to run, and Pump then returns false.
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return !calls_.empty() || woken_; });
    woken_ = false;
  }
  return Pump();
}

void UiCalls::Wake() {
  {
    std::lock_guard<std::mutex> lock(m_);
    woken_ = true;
  }
  cv_.notify_one();
}

// --- the job's snapshot ------------------------------------------------------------

struct Jobs::Snapshot {
  // The settings and members a job works with, copied by Launch before its thread starts. The
  // passes read these copies rather than the app's fields, so a change made in the windows during
  // a run does not reach it.
  int id = 0;
  int target = 0;
  bool prj_open = false, verbose = false, japanese_ui = false, english_forced = false;
  std::string prj_path, install_dir, work_dir, out_dir, list_file, source;
  // These arrays are indexed by target, 0 to 2.
  std::string chk_opt_file[3], cmp_opt_file[3], chg_cmp_opt_file[3];
  std::string comp_ins_dir[3];
  int check_language = -1, compile_language = -1, cpp_comment = 0;
  struct Member {
    std::string long_name, short_name, sum_path, zopt;
    int individual = 0;
    bool header = false;
  };
  std::vector<Member> members;
  // A path can be listed both as a source and as a header; the source entry wins. The comparison
  // is exact, including letter case.
  const Member* find(const std::string& path) const {
    for (const Member& m : members)
      if (!m.header && m.long_name == path) return &m;
    for (const Member& m : members)
      if (m.header && m.long_name == path) return &m;
    return nullptr;
  }
};

Jobs::Jobs(CheckerApp& app, UiCalls& ui, JobOutput& out) : app_(app), ui_(ui), out_(out) {}

Jobs::~Jobs() {
  // This only keeps the worker from taking another source. A tool already running is not ended
  // here, so the destructor waits until it finishes.
  keep_going_ = 0;
  if (worker_.joinable()) {
    // The worker may wait for the UI thread: serve it until it ends.
    while (worker_busy_.load()) ui_.PumpWait(50);
    worker_.join();
  }
}

JobFlags Jobs::Flags() const {
  JobFlags f;
  f.worker = worker_busy_.load();
  f.source_view = source_view_active;
  f.project_open = app_.prj_open != 0;
  f.check_running = check_running_;
  f.compile_running = compile_running_;
  f.header_running = header_running_;
  f.started_by_check_active = started_by_[0];
  f.started_by_check_marked = started_by_[1];
  f.started_by_check_all = started_by_[2];
  f.started_by_compile_active = started_by_[3];
  f.started_by_compile_marked = started_by_[4];
  f.started_by_compile_all = started_by_[5];
  f.stop_pressed_check = stop_pressed_check_;
  f.stop_pressed_compile = stop_pressed_compile_;
  return f;
}

namespace {

// The place of a start command in started_by_. The stop commands and the header check have none
// and give -1, so test the result before indexing with an id that may be one of them.
int started_index(int id) {
  switch (id) {
    case kCheckActive: return 0;
    case kCheckMarked: return 1;
    case kCheckAll: return 2;
    case kCompileActive: return 3;
    case kCompileMarked: return 4;
    case kCompileAll: return 5;
    default: return -1;
  }
}

bool is_check(int id) { return id == kCheckActive || id == kCheckMarked || id == kCheckAll; }

std::string trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

CommandState Jobs::Update(int id) {
  CommandState s = command_state(id, Flags());
  // A start command is enabled only when no check or compile runs, so its mark is left over from a
  // finished job and can be cleared here.
  if (s.enabled) {
    int i = started_index(id);
    if (i >= 0) started_by_[i] = false;
    // The press of a job that still runs is kept (a second press ends
    // its tool).
    if (id == kStopCheck && !check_running_) stop_pressed_check_ = false;
    if (id == kStopCompile && !compile_running_) stop_pressed_compile_ = false;
  }
  return s;
}

void Jobs::Reap() {
  // A finished thread stays joinable until joined, and Launch assigning a new thread over a
  // joinable one would terminate the program. Run calls this first; while the worker is busy it
  // does nothing, so it does not block.
  if (!worker_busy_.load() && worker_.joinable()) worker_.join();
}

void Jobs::Run(int id) {
  Reap();
  if (id == kStopCheck) return Stop(true);
  if (id == kStopCompile) return Stop(false);
  // One job at a time, of whatever kind. The stop commands are handled above this test because
  // they matter just when it would refuse.
  if (check_running_ || compile_running_ || header_running_ || worker_busy_) return;
  if (id == kCheckActive || id == kCompileActive) return StartActive(id);
  if (id == kCheckMarked || id == kCheckAll || id == kCompileMarked || id == kCompileAll || id == kHeaderCheck) {
    // The caller's hook may cancel the run by returning false; with no hook set the job starts.
    // The active-source commands skip it, as StartActive asks about its own source.
    if (save_modified_before_run && !save_modified_before_run()) return;
    return StartMembers(id);
  }
}

void Jobs::Stop(bool check) {
  // The first stop lets the running tool finish and keeps the worker from starting the next
  // source. The pressed flag remembers it, so that the next press takes the stronger path.
  std::atomic<bool>& pressed = check ? stop_pressed_check_ : stop_pressed_compile_;
  if (pressed) {
    // A second stop ends the running tool: SIGTERM to its group, SIGKILL
    // after two seconds.
    end_tool_ = true;
    // end_tool_ is set before the group is read, while RunTool stores the group before it tests
    // end_tool_. A stop that falls between the start of a tool and the storing of its group is
    // therefore still carried out.
    if (pid_t g = tool_group_->load(); g > 0) EndToolGroup(g);
    return;
  }
  pressed = true;
  if (worker_busy_) keep_going_ = 0;
}

void Jobs::EndToolGroup(pid_t g) {
  // The request is used up here, so that it does not also end a tool started later. The negative
  // id below addresses the whole process group.
  end_tool_ = false;
  ::kill(-g, SIGTERM);
  // The late kill holds the group's record itself: the jobs may be gone
  // by then (the window closed right after the stop).
  std::thread([group = tool_group_, g] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // RunTool sets the record to 0 when the tool has ended, so the kill is sent only if the same
    // group is still running.
    if (group->load() == g) ::kill(-g, SIGKILL);
  }).detach();
}

void Jobs::Log(int id, const std::string& path) {
  // The path as the person reads it.
  std::string line = (id ? app_.String(id) : std::string()) + kzsys::shown_path(path);
  // The worker waits until the UI thread has taken the line, which keeps log lines in order with
  // the other calls it makes.
  ui_.Call([&] { out_.Log(id, line); });
}

// Fills %1 with the number of sources not done and %2 with the number of sources: "%1 of %2"
// becomes "2 of 5" when two of five failed. A hole absent from the string is passed over.
std::string Jobs::NotDoneLine(int id, size_t sources) const {
  std::string line = app_.String(id);
  for (auto [hole, value] : {std::pair{"%1", static_cast<size_t>(not_done_)}, std::pair{"%2", sources}})
    if (size_t at = line.find(hole); at != std::string::npos) line.replace(at, 2, std::to_string(value));
  return line;
}

void Jobs::LogText(const std::string& line) {
  ui_.Call([&] { out_.Log(0, line); });
}

// The job is marked as running before the questions below are asked, so Run refuses another job
// while a message box is open. Each early return must go through abandon, or the commands would
// stay disabled.
void Jobs::StartActive(int id) {
  bool check = is_check(id);
  out_.ClearLog();
  ClearMessages();
  // A check shows every message of its run.
  if (check) app_.messages.set_view(MessageView::all);
  (check ? stop_pressed_check_ : stop_pressed_compile_) = false;
  end_tool_ = false;
  (check ? check_running_ : compile_running_) = true;
  started_by_[started_index(id)] = true;
  auto abandon = [&] {
    (check ? check_running_ : compile_running_) = false;
    started_by_[started_index(id)] = false;
  };
  if (!active.present) {
    app_.ui().MessageBox(65163, app_.String(65163), BoxIcon::none, BoxButtons::ok);
    return abandon();
  }
  std::string path = active.path;
  if (path.empty()) {
    int a = app_.ui().MessageBox(65160, app_.String(65160), BoxIcon::question, BoxButtons::yes_no);
    if (a == kAnswerYes) return abandon();  // the save dialog belongs to the windows
    // A source that was never saved and that the person does not want to save elsewhere goes to
    // the work folder under its title, because the tools read a file. For the title "Text1" the
    // file is Text1.cpp.
    path = app_.work_folder_text() + "\\" + active.title + ".cpp";
    if (active.save) active.save(path);
    active.path = path;
    std::string text = app_.String(65161);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, kzsys::shown_path(path));
    else text += kzsys::shown_path(path);
    app_.ui().MessageBox(65161, text, BoxIcon::none, BoxButtons::ok);
  } else if (active.modified) {
    std::string text = app_.String(65162);
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, kzsys::shown_path(path));
    // With any other answer the tool reads the file as it was last saved, and the text stays
    // marked as modified.
    if (app_.ui().MessageBox(65162, text, BoxIcon::question, BoxButtons::yes_no) == kAnswerYes && active.save) {
      active.save(path);
      active.modified = false;
    }
  }
  app_.current_source = path;
  app_.current_summary_file.clear();
  Snapshot s;
  s.source = path;
  // Paths in long_name_list each end in a comma, so searching with the comma keeps "C:\src\a.c"
  // from matching "C:\src\a.cpp". The loop below then needs an exact match to find the summary
  // file.
  if (check && app_.long_name_list.find(path + ",") != std::string::npos) {
    app_.members.SaveFileLists(app_);
    for (ProjectFileEntry* e : app_.members.InPageOrder())
      if (e->long_name == path) app_.current_summary_file = e->sum_path;
  }
  Launch(id, std::move(s));
}

void Jobs::StartMembers(int id) {
  // The header check uses a running flag of its own and has neither a stop flag nor a started
  // mark, which is why it is kept apart here and in the failure path.
  bool check = is_check(id);
  bool header = id == kHeaderCheck;
  out_.ClearLog();
  ClearMessages();
  // A check shows every message of its run.
  if (check) app_.messages.set_view(MessageView::all);
  if (header) {
    header_running_ = true;
  } else {
    (check ? stop_pressed_check_ : stop_pressed_compile_) = false;
    end_tool_ = false;
    (check ? check_running_ : compile_running_) = true;
    started_by_[started_index(id)] = true;
  }
  // Mode 1 limits the list to the marked members; 0 is used for the commands that take them all
  // and for the header check.
  int mode = id == kCheckMarked || id == kCompileMarked ? 1 : 0;
  // The list file written here is what the worker reads its sources from, so it must be complete
  // before Launch. On failure the flags set above are taken back.
  if (!app_.members.WriteCheckList(app_, mode)) {
    ReportFileException(app_, FileCauseOfErrno(errno), app_.work_folder_text() + "\\~checkRep");
    if (header) {
      header_running_ = false;
    } else {
      (check ? check_running_ : compile_running_) = false;
      started_by_[started_index(id)] = false;
    }
    return;
  }
  // Kept for UpdateHeaderMembers, which goes through the same sources after the job has ended.
  header_list_file_ = app_.list_file;
  if (check) app_.members.SaveFileLists(app_);
  Launch(id, Snapshot{});
}

void Jobs::Launch(int id, Snapshot s) {
  // All of the snapshot is filled on the calling thread, before the worker exists. Only source
  // comes from the caller, and only for the active-source commands.
  s.id = id;
  s.target = app_.current_target;
  s.prj_open = app_.prj_open != 0;
  s.verbose = app_.verbose;
  s.japanese_ui = app_.ui_lang == 1041;
  s.english_forced = app_.english_forced;
  s.prj_path = app_.prj_path;
  s.install_dir = app_.install_dir;
  s.work_dir = app_.work_folder_text();
  // The folder a compile runs in: the project's Output folder, or the work folder when no project
  // is open.
  s.out_dir = app_.prj_open ? app_.prj_path + "\\Output" : s.work_dir;
  s.list_file = app_.list_file;
  for (int t = 0; t < 3; ++t) {
    s.chk_opt_file[t] = app_.chk_opt_file[t];
    s.cmp_opt_file[t] = app_.cmp_opt_file[t];
    s.chg_cmp_opt_file[t] = app_.chg_cmp_opt_file[t];
    // The compiler's folder is looked up from the narrowest setting to the widest: the target
    // family's section, then "StartUp" in the profile, then the install folder. An entry that is
    // present but empty counts as missing.
    std::string base = app_.profile().get_string("StartUp", "CompInsDir", app_.install_dir);
    s.comp_ins_dir[t] = app_.ReadStringProjectOrProfile(family(t).cmp_section, "CompInsDir", base);
    if (s.comp_ins_dir[t].empty()) s.comp_ins_dir[t] = base;
  }
  const TargetFamily& f = family(s.target);
  int def_lang = s.japanese_ui ? 0 : 1;
  s.check_language = app_.ReadIntProjectOrProfile(f.chk_section, "Language", def_lang);
  s.compile_language = app_.ReadIntProjectOrProfile(f.cmp_section, "Language", def_lang);
  s.cpp_comment = app_.ReadIntProjectOrProfile(f.common_section, "CppComment", 0);
  for (ProjectFileEntry* e : app_.members.InPageOrder())
    s.members.push_back({e->long_name, e->short_name, e->sum_path, e->zopt, e->individual,
                         kind_of(*e) == MemberKind::header});
  // The run state is reset before the thread starts. Set afterwards, worker_busy_ could overwrite
  // the false that a very short job had already stored, and the commands would stay disabled for
  // good.
  keep_going_ = 1;
  message_count_ = 0;
  not_done_ = 0;
  worker_busy_ = true;
  worker_ = std::thread([this, s = std::move(s)] {
    bool check = is_check(s.id);
    bool active = s.id == kCheckActive || s.id == kCompileActive;
    std::vector<std::string> sources;
    if (active) {
      sources.push_back(s.source);
    } else {
      std::ifstream list(native(s.list_file), std::ios::binary);
      std::string line;
      // One path to a line, with or without a carriage return; blank lines are skipped.
      while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) sources.push_back(line);
      }
    }
    bool header = s.id == kHeaderCheck;
    if (header) {
      LogText("");
      Log(65409);
      LogText("");
    }
    for (const std::string& src : sources) {
      // The point where a first stop takes effect between sources. A pass can also clear
      // keep_going_ itself, when the compiler driver is missing or a header check fails fatally,
      // and the rest is then skipped too.
      if (!keep_going_) break;
      if (header) HeaderCheckPass(s, src);
      else if (check) CheckerPass(s, src);
      else CompilePass(s, src);
    }
    // Read once, so that a stop pressed during the closing lines cannot mix the two endings. A
    // pass that cleared keep_going_ ends the job as stopped.
    bool stopped = !keep_going_;
    if (header) {
      if (stopped) {
        LogText("");
        Log(65412);
      } else {
        Log(65410);
      }
      header_running_ = false;
      // Signals that UpdateHeaderMembers is due. It is set after a stop as well; keep_going_ is 0
      // then and that method returns at once.
      header_update_due_ = true;
    } else if (check) {
      // The message list is changed on the UI thread, so it is saved there too. This happens
      // before the stop is looked at: messages gathered until then are kept.
      ui_.Call([&] { SaveMessages(s.work_dir + "\\~msgfile.cmg"); });
      LogText("");
      if (stopped) {
        if (active) LogText("");
        Log(65116);
      } else if (not_done_ > 0) {
        // In place of the all-checked line: how many sources were not.
        LogText(NotDoneLine(65137, sources.size()));
      } else if (!active) {
        Log(s.id == kCheckMarked ? 65124 : 65117);
      }
      check_running_ = false;
    } else {
      if (stopped) {
        LogText(" ");
        Log(65127);
      } else if (active) {
        LogText(" ");
      } else {
        LogText(s.id == kCompileMarked ? " " : "");
        // In place of the all-compiled line: how many sources were not.
        if (not_done_ > 0) LogText(NotDoneLine(65133, sources.size()));
        else Log(s.id == kCompileMarked ? 65132 : 65128);
      }
      compile_running_ = false;
    }
    // Must stay after the last log line. Once it is false, Reap joins the worker without serving
    // the queue, and a Call made later would leave both threads waiting for each other. Wake then
    // ends a PumpWait early, so the UI notices the end without waiting out its timeout.
    worker_busy_ = false;
    ui_.Wake();
  });
}

// --- tools -----------------------------------------------------------------------

bool Jobs::ReadToolFile(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in(native(path), std::ios::binary);
  if (!in) {
    // Two messages tell the cases apart: 65165 for a file that exists but cannot be opened, 65164
    // for one that is not there. The box is shown on the UI thread and the worker waits for its
    // answer.
    int id = file_exists(path) ? 65165 : 65164;
    ui_.Call([&] { app_.ui().MessageBox(id, app_.String(id), BoxIcon::stop, BoxButtons::ok); });
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// Runs one tool to its end on the worker thread and returns its status. When it cannot be started,
// started is false and the result is -1; CheckerPass then takes the reason from errno, so nothing
// that may change errno belongs before that return.
int Jobs::RunTool(const std::string& command, const std::string& cwd, bool& started) {
  std::vector<std::string> words = kzsys::SplitCommandLine(command);
  for (std::string& w : words) {
    // Every path item reaches the file system natively, also after "=" or
    // "," inside an option.
    size_t at = 0;
    // at is where a path may begin inside the word: 19 is the length of the message file option up
    // to and including "=", and 2 skips a language prefix, so "c,C:\src\a.c" is converted from
    // "C:" on. Other words are tested from their start.
    if (w.rfind("-Tp,--message_file=", 0) == 0) at = 19;
    else if (w.size() > 2 && w[1] == ',' && (w[0] == 'c' || w[0] == 'p')) at = 2;
    std::string rest = w.substr(at);
    // Only text starting with a backslash or with a drive, colon and backslash is taken as a path.
    // If the conversion gives nothing, the word is passed as it was.
    if (!rest.empty() && (rest[0] == '\\' || (rest.size() > 2 && rest[1] == ':' && rest[2] == '\\'))) {
      std::string n = kzsys::to_native(rest);
      if (!n.empty()) w = w.substr(0, at) + n;
    }
  }
  if (!words.empty() && words[0].size() > 4 && words[0].compare(words[0].size() - 4, 4, ".exe") == 0)
    words[0].resize(words[0].size() - 4);
  kzsys::ProcessOptions po;
  // A group of its own, whose id is the tool's pid, lets EndToolGroup reach the tool together with
  // the processes it starts, without signalling the checker itself.
  po.new_process_group = true;
  po.cwd = native(cwd);
  pid_t pid = 0;
  started = kzsys::spawn_process(words, po, pid);
  if (!started) return -1;
  tool_group_->store(pid);
  // The tool may have started (and been stopped twice) before its group was known.
  if (end_tool_) EndToolGroup(pid);
  int status = kzsys::wait_process(pid);
  tool_group_->store(0);
  return status;
}

namespace {

std::string quote(const std::string& s) { return "\"" + s + "\""; }

// A command line as a person reads it: its quoted paths shown, the
// program named as it is run (without ".exe").
std::string ShownCommand(const std::string& command) {
  std::string shown = kzsys::shown_text(command);
  // Only a command that starts with a quote is changed: end is the closing quote of the program's
  // name, and the four characters before it go if they are ".exe".
  if (size_t end = shown.find('"', 1); shown.rfind('"', 0) == 0 && end != std::string::npos && end > 4 &&
                                        shown.compare(end - 4, 4, ".exe") == 0)
    shown.erase(end - 4, 4);
  return shown;
}

std::string after_last_backslash(const std::string& s) {
  size_t b = s.rfind('\\');
  return b == std::string::npos ? s : s.substr(b + 1);
}

// The work folder's subfolder of a source for its header check's files (the
// preprocessed text and the declaration file), named after the whole path
// so that sources of one base name keep files of their own.
std::string header_check_folder(const std::string& work, const std::string& source) {
  // The name depends on the exact spelling of the path, letter case included. HeaderCheckPass
  // writes to this folder and UpdateHeaderMembers finds it again by the same calculation, so both
  // must pass the same text.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : source) h = (h ^ c) * 1099511628211ull;
  // Room for the backslash, the "h", 16 hexadecimal digits and the terminator, 19 characters in
  // all.
  char name[24];
  std::snprintf(name, sizeof name, "\\h%016llx", static_cast<unsigned long long>(h));
  return work + name;
}

// The declaration file's name in that folder: the source's base name.
std::string declaration_file(const std::string& work, const std::string& source) {
  // "C:\src\a.cpp" gives "a.dec". HeaderCheckPass cuts those last four characters to name the
  // ".ipp" file, so the ending must keep its length.
  std::string base = after_last_backslash(source);
  if (size_t dot = base.rfind('.'); dot != std::string::npos) base.erase(dot);
  return header_check_folder(work, source) + "\\" + base + ".dec";
}

}  // namespace

void Jobs::NotChecked(const std::string& program, const std::string& source, const std::string& reason) {
  // The count decides the job's closing line: when it is above 0, the number of sources not
  // checked replaces the line that says all were.
  ++not_done_;
  LogText(app_.String(65136) + kzsys::shown_path(program) + ": " + kzsys::shown_path(source) + ": " + reason);
}

// Checks one source on the worker thread: it picks the option file and language, runs chkdrive,
// turns its error file into message records and counts, and stores the counts in the member's
// summary file. Whatever touches the app's messages or windows goes through ui_.Call.
void Jobs::CheckerPass(const Snapshot& s, const std::string& source) {
  // The option file and the message language of the source.
  const Snapshot::Member* m = s.prj_open ? s.find(source) : nullptr;
  std::string opt = s.chk_opt_file[s.target];
  int language = s.check_language, cpp_comment = s.cpp_comment;
  // A member with individual options replaces the option file and both settings; other sources
  // keep the values Launch read for the project.
  if (m != nullptr && m->individual) {
    FileOptionPaths p = file_option_paths(s.prj_path, m->short_name, !m->header);
    opt = p.chk[s.target];
    // The member's own settings are read from its control file directly.
    kzsettings::IniFile ctl(native(p.ctl));
    language = ctl.read_int(family(s.target).chk_section, "Language",
                            s.japanese_ui ? 0 : 1);
    cpp_comment = ctl.read_int(family(s.target).common_section, "CppComment", 0);
  }
  ui_.Call([&] { app_.active_chk_opt_file = opt; });
  Log(65126, source);
  if (!file_exists(source)) {
    Log(65119, source);
    return;
  }
  std::string err_file = s.work_dir + "\\~checker.tmp";
  // Japanese messages need all three: a Japanese interface, English not forced, and language 0.
  // Target 1 takes the 817 message files, the other targets the 604 ones.
  bool japanese = s.japanese_ui && !s.english_forced && language == 0;
  std::string msg_file = s.target == 1 ? (japanese ? "817\\Zpp817_s.chk" : "817\\Zpp817_a.chk")
                                       : (japanese ? "604\\Zpp604_s.chk" : "604\\Zpp604_a.chk");
  std::string command = quote(s.install_dir + "\\bin\\chkdrive.exe") + " -f " + quote(opt) + " --error_output " +
                        quote(err_file) + " --message_file " + quote(s.install_dir + "\\lib\\" + msg_file) + " " +
                        (cpp_comment ? "--line_comment" : "--no_line_comment") + " " + quote(source);
  if (s.verbose) LogText(ShownCommand(command));
  ::unlink(native(err_file).c_str());
  bool started = false;
  const std::string program = s.install_dir + "\\bin\\chkdrive";
  const int status = RunTool(command, s.work_dir, started);
  if (!started) {
    NotChecked(program, source, std::strerror(errno));
    return;
  }
  // After a stop the results of this source are dropped, as its tool may have been ended halfway.
  // The error file left behind is removed before the next check.
  if (!keep_going_) return;
  // An old error file was removed before the run, so one found here was written by this run. None
  // at all means there is no result to read.
  if (!file_exists(err_file)) {
    NotChecked(program, source, app_.String(65138));
    return;
  }
  std::vector<std::string> lines;
  if (!ReadToolFile(err_file, lines)) return;
  for (std::string& l : lines)
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
  for (const std::string& l : lines)
    if (s.verbose || l.find("***") != std::string::npos) LogText(kzsys::shown_text(l));
  // 16 or more: chkdrive could not work (its "***" line says why).
  if (status >= 16 || status < 0) {
    NotChecked(program, source, app_.String(65140) + std::to_string(status));
    ::unlink(native(err_file).c_str());
    return;
  }
  // The records of the diagnostics kept, and the counts.
  int errors = 0, warnings = 0, infos = 0;
  std::vector<MessageRecord> records;
  for (const std::string& l : lines) {
    // Takes apart lines such as *** "C:\src\a.cpp"(12) W8012x: text. This gives the path, line
    // "12", code "W8012" without the last character before the colon, and the text. The colon is
    // searched for after the closing parenthesis, so the one in "C:" is not found. Lines of
    // another shape are skipped.
    if (l.rfind("***", 0) != 0) continue;
    size_t q1 = l.find('"');
    size_t q2 = q1 == std::string::npos ? q1 : l.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    std::string path = trim(l.substr(q1 + 1, q2 - q1 - 1));
    size_t close = l.find(')', q2);
    if (close == std::string::npos) continue;
    std::string line_no = trim(l.substr(q2 + 2, close - q2 - 2));
    size_t colon = l.find(':', close);
    if (colon == std::string::npos) continue;
    std::string code = trim(l.substr(close + 1, colon - close - 1));
    // Tested first because pop_back on an empty string is undefined. A code of one character is
    // empty afterwards, which the switch below allows for.
    if (code.empty()) continue;
    code.pop_back();
    std::string text = trim(l.substr(colon + 1));
    bool keep = false;
    // All three kinds are counted, but only errors and the warnings whose code starts with "W8"
    // become records. The totals in the log can therefore be higher than the number of messages
    // listed.
    switch (code.empty() ? '\0' : code[0]) {
      case 'E': ++errors; keep = true; break;
      case 'W': ++warnings; keep = code.size() > 1 && code[1] == '8'; break;
      case 'I': ++infos; break;
      default: break;
    }
    if (!keep) continue;
    size_t b = path.rfind('\\');
    records.push_back({b == std::string::npos ? path : path.substr(b + 1), line_no, code, text,
                       b == std::string::npos ? std::string() : path.substr(0, b)});
  }
  ui_.Call([&] {
    app_.messages.AppendRecords(records);
    message_count_ += static_cast<int>(records.size());
  });
  Log(65118, source);
  Log(65125);
  LogText(app_.String(65120) + std::to_string(errors) + ")  " + app_.String(65122) + std::to_string(warnings) +
          ")  " + app_.String(65121) + std::to_string(infos) + ")");
  Log(65125);
  // Lines and comment lines of the source.
  SourceSteps steps;
  // If the lines cannot be counted, the summary file keeps its former values as a whole, rather
  // than new message counts beside old line counts.
  if (!CountSteps(source, steps)) {
    ::unlink(native(err_file).c_str());
    return;
  }
  // Only a project member with a summary file has a place for the counts.
  if (s.prj_open && m != nullptr && !m->sum_path.empty()) {
    const std::pair<const char*, int> values[] = {{"Error", errors},         {"Warning", warnings},
                                                  {"Information", infos},    {"SourceSteps", steps.lines},
                                                  {"CommentSteps", steps.comments}};
    for (const auto& [k, v] : values) CheckerApp::WriteIniInt(m->sum_path, "SummaryInformation", k, v);
  }
  ::unlink(native(err_file).c_str());
}

void Jobs::CompilePass(const Snapshot& s, const std::string& source) {
  const std::string& ci = s.comp_ins_dir[s.target];
  std::string driver = ci + (s.target == 1 ? "\\bin\\ccdrive817.exe" : "\\bin\\ccdrive.exe");
  // The driver is looked for without ".exe", the name RunTool starts it by.
  if (!file_exists(driver.substr(0, driver.size() - 4))) {
    ui_.Call([&] { app_.ui().MessageBox(65362, app_.String(65362), BoxIcon::none, BoxButtons::ok); });
    // The remaining sources would need the same driver, so the job ends here and the message box
    // appears once instead of for each source.
    keep_going_ = 0;
    return;
  }
  const Snapshot::Member* m = s.prj_open ? s.find(source) : nullptr;
  std::string zopt = m ? m->zopt : std::string();
  std::string opt;
  int language = s.compile_language;
  if (m != nullptr && m->individual) {
    FileOptionPaths p = file_option_paths(s.prj_path, m->short_name, !m->header);
    opt = p.cmp[s.target];
    kzsettings::IniFile ctl(native(p.ctl));
    language = ctl.read_int(family(s.target).cmp_section, "Language", s.japanese_ui ? 0 : 1);
  } else {
    std::string ext;
    std::string name = after_last_backslash(source);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos)
      for (char c : name.substr(dot)) ext += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The language option set for the member decides first, the file's ending only when there is
    // none. ".C" is lowered to ".c" and so also selects the C option file.
    bool as_c = zopt == "c" || (zopt.empty() && ext == ".c");
    opt = as_c ? s.chg_cmp_opt_file[s.target] : s.cmp_opt_file[s.target];
  }
  ui_.Call([&] { app_.active_cmp_opt_file = opt; });
  bool japanese = s.japanese_ui && !s.english_forced && language == 0;
  std::string msg = s.target == 1 ? (japanese ? "\\lib\\817\\qcc817_s.msg" : "\\lib\\817\\qcc817_a.msg")
                                  : (japanese ? "\\lib\\604\\ccdrive_s.msg" : "\\lib\\604\\ccdrive_a.msg");
  std::string log_file = s.work_dir + "\\~compile.log";
  std::string head = quote(driver) + " -Tp,--message_file=" + quote(ci + msg) + " -@error_output " + quote(log_file);
  // A language option gives -@Z c,"C:\src\a.c", which splits into a word starting with "c,";
  // RunTool relies on that form to find the path.
  std::string tail = (zopt.empty() ? std::string() : "-@Z " + zopt + ",") + quote(source);
  std::string options;
  {
    // The text is read only to show the options in the log line; the driver gets the file itself
    // through -f. A file that cannot be opened still ends this source and counts it as not done.
    std::ifstream f(native(opt), std::ios::binary);
    if (!f) {
      ++not_done_;
      ui_.Call([&] { app_.ui().MessageBox(65165, app_.String(65165), BoxIcon::stop, BoxButtons::ok); });
      return;
    }
    std::string l;
    while (std::getline(f, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      options += l;
    }
  }
  std::string command = head + " -f " + quote(opt) + " " + tail;
  LogText(ShownCommand(s.verbose ? command : head + " " + options + tail));
  bool started = false;
  const int status = RunTool(command, s.out_dir, started);
  // The box is shown only in verbose mode, but the log line and the count are made in both, so the
  // closing line stays correct.
  if (!started) {
    if (s.verbose) ui_.Call([&] { app_.ui().MessageBox(65265, app_.String(65265), BoxIcon::stop, BoxButtons::ok); });
    ++not_done_;
    LogText(kzsys::shown_path(source) + app_.String(65130));
    return;
  }
  std::ifstream in(native(log_file), std::ios::binary);
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    LogText(l);
  }
  // A driver that ended fatally (a tool it could not start, a signal) did
  // not compile the source; errors in the source still end a compile.
  if (status < 0 || status >= 3) {
    ++not_done_;
    // A tool ended by a stop gives no failure line of its own, since the job's closing lines
    // already report the stop.
    if (keep_going_) LogText(kzsys::shown_path(source) + app_.String(65131));
  } else {
    Log(65129, source);
  }
  ::unlink(native(log_file).c_str());
}

// Runs chkdrive to write the source's declaration file and logs its lines. The members are not
// changed here: UpdateHeaderMembers reads the same files after the job.
void Jobs::HeaderCheckPass(const Snapshot& s, const std::string& source) {
  const Snapshot::Member* m = nullptr;
  if (s.prj_open)
    for (const Snapshot::Member& e : s.members)
      if (!e.header && e.long_name == source) m = &e;
  // The target indexes arrays of three, so a value outside 0 to 2 is taken as 0.
  int target = s.target >= 0 && s.target <= 2 ? s.target : 0;
  std::string opt = s.chk_opt_file[target];
  int language = s.check_language;
  if (m != nullptr && m->individual) {
    FileOptionPaths p = file_option_paths(s.prj_path, m->short_name, true);
    opt = p.chk[target];
    kzsettings::IniFile ctl(native(p.ctl));
    language = ctl.read_int(family(target).chk_section, "Language",
                            s.japanese_ui ? 0 : 1);
  }
  ui_.Call([&] { app_.active_chk_opt_file = opt; });
  Log(65411, source);
  if (!file_exists(source)) {
    Log(65119, source);
    return;
  }
  std::string dec = declaration_file(s.work_dir, source);
  std::string ipp = dec.substr(0, dec.size() - 4) + ".ipp";
  // Made before the run, since both output files named in the command go into this folder.
  if (!folder_exists(header_check_folder(s.work_dir, source))) make_folder(header_check_folder(s.work_dir, source));
  std::string err_file = s.work_dir + "\\~checker.tmp";
  bool japanese = s.japanese_ui && !s.english_forced && language == 0;
  std::string msg_file = target == 1 ? (japanese ? "817\\Zpp817_s.chk" : "817\\Zpp817_a.chk")
                                     : (japanese ? "604\\Zpp604_s.chk" : "604\\Zpp604_a.chk");
  std::string command = quote(s.install_dir + "\\bin\\chkdrive.exe") + " -f " + quote(opt) + " --message_file " +
                        quote(s.install_dir + "\\lib\\" + msg_file) + " -P -o " + quote(ipp) + " -e 10000 --error_output " +
                        quote(err_file) + " --header_file_name " + quote(dec) + " " + quote(source);
  if (s.verbose) LogText(ShownCommand(command));
  bool started = false;
  int status = RunTool(command, s.work_dir, started);
  if (started) {
    if (!keep_going_) return;
    std::vector<std::string> lines;
    if (!ReadToolFile(err_file, lines)) return;
    for (std::string& line : lines) {
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
      if (s.verbose || line.find("***") != std::string::npos) LogText(kzsys::shown_text(line));
    }
    ::unlink(native(err_file).c_str());
    // From 16 on the whole job ends, not just this source. With keep_going_ at 0,
    // UpdateHeaderMembers then leaves the project's headers as they are.
    if (status >= 16) {
      keep_going_ = 0;
      return;
    }
  }
  std::vector<std::string> decl;
  if (!ReadToolFile(dec, decl)) return;
  for (const std::string& line : decl) LogText(kzsys::shown_path(line));
  LogText("");
}

namespace {

std::string lower_text(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void Jobs::UpdateHeaderMembers() {
  // Replaces the project's header members with those found by the last header check. It uses the
  // windows directly, without ui_.Call, so it belongs on the UI thread after the job has ended. A
  // stopped job changes nothing, so the old headers are not lost to a partial result.
  if (!keep_going_) return;
  CheckerApp& a = app_;
  // Phase 1: the old header members go.
  if (a.ReadSettingInt("HSourceFile", "HFileCnt", 0) > 0) {
    ProjectFileEntry e;
    // TakeHeader hands over one header at a time until none is left. Each must also go from the
    // two name lists and their files, or the path test in phase 2 would take it as still present
    // and not add it again.
    while (a.members.TakeHeader(e)) {
      if (!RewriteMemberList(a.mem_l_file, a.prj_path + "\\~MemLFNameWk", e.long_name, a.long_name_list, true) ||
          !RewriteMemberList(a.mem_s_file, a.prj_path + "\\~MemSFNameWk", e.short_name, a.short_name_list, false)) {
        ReportFileException(a, FileCauseOfErrno(errno), a.mem_l_file);
        return;
      }
    }
    a.members.SaveFileLists(a);
  }
  // Phase 2: the headers the declaration files name join.
  std::ifstream list(native(header_list_file_), std::ios::binary);
  if (!list) return;
  message_count_ = 0;
  std::string source;
  while (keep_going_ && std::getline(list, source)) {
    if (!source.empty() && source.back() == '\r') source.pop_back();
    // The same calculation as in HeaderCheckPass, so it gives the file that pass had written.
    std::string dec = declaration_file(a.work_folder_text(), source);
    std::ifstream d(native(dec), std::ios::binary);
    if (!d) {
      int id = file_exists(dec) ? 65165 : 65164;
      a.ui().MessageBox(id, a.String(id), BoxIcon::stop, BoxButtons::ok);
      return;
    }
    std::ofstream mem_l(native(a.mem_l_file), std::ios::binary | std::ios::app);
    std::ofstream mem_s(native(a.mem_s_file), std::ios::binary | std::ios::app);
    if (!mem_l || !mem_s) {
      a.ui().MessageBox(65165, a.String(65165), BoxIcon::stop, BoxButtons::ok);
      return;
    }
    std::string p;
    while (std::getline(d, p)) {
      if (!p.empty() && p.back() == '\r') p.pop_back();
      if (p.empty()) continue;
      // Short names are each preceded by a space; the one added at the end lets a search for a
      // whole name also match the last of them.
      std::string u = lower_text(a.short_name_list + " ");
      std::string n = after_last_backslash(p);
      // The base name ends at the first dot, the ending starts at the last: "my.types.h" gives
      // "my" and ".h".
      std::string y = lower_text(n.substr(0, n.find('.')));
      size_t last_dot = n.rfind('.');
      std::string ext = last_dot == std::string::npos ? std::string() : lower_text(n.substr(last_dot));
      // A listed path has a short name starting with its base name, so the longer search is made
      // only when such a name exists. Paths are compared in lower case, and a header named by
      // several sources joins once.
      if (u.find(" " + y) != std::string::npos) {
        a.long_name_list = lower_text(a.long_name_list);
        if (a.long_name_list.find(lower_text(p) + ",") != std::string::npos) continue;
      }
      a.long_name_list += p + ",";
      mem_l << p << "\n";
      if (ext != ".c" && ext != ".cpp" && ext != ".cxx" && ext != ".cc") {
        // Source files do not count as clashes: "a.h" may stand beside "a.cpp". Their names are
        // taken out of this copy. Putting one space back keeps the neighbours apart, and searching
        // on from the same place finds a name that follows directly.
        std::string u2 = u;
        for (const char* e : {".c", ".cpp", ".cxx", ".cc"}) {
          std::string pat = " " + y + e + " ";
          for (size_t at = u2.find(pat); at != std::string::npos; at = u2.find(pat, at)) u2.replace(at, pat.size(), " ");
        }
        if (u2.find(" " + y + ".") != std::string::npos || u2.find(" " + y + " ") != std::string::npos) {
          // A header whose base name is taken gets a number: a second "util.h" becomes "util#1.h".
          // If that is taken too, the next number is added to the changed name, giving
          // "util#1#2.h".
          for (int k = 1; k < 10000; ++k) {
            size_t dot = n.rfind('.');
            std::string keep = dot == std::string::npos ? std::string() : n.substr(dot);
            std::string stem = dot == std::string::npos ? n : n.substr(0, dot);
            n = stem + "#" + std::to_string(k) + keep;
            std::string t = lower_text(stem + "#" + std::to_string(k));
            if (u2.find(" " + t) == std::string::npos) break;
          }
        }
      }
      // List, file and member must receive the same short name, and in this round the list also
      // serves the clash test for the next header.
      a.short_name_list += " " + n;
      mem_s << n << "\n";
      a.members.AddFile(a, n, p, false);
    }
  }
  a.members.SaveFileLists(a);
  a.ui().BuildDeclarationTree();
}

// --- the message list's file -----------------------------------------------------------

void Jobs::ClearMessages() { app_.messages.ClearMessages(); }

bool Jobs::SaveMessages(const std::string& windows_path) const { return app_.messages.SaveMessages(windows_path) == 1; }

void Jobs::AppendMessages(const std::string& windows_path) { app_.messages.AppendMessages(windows_path); }

}  // namespace kzchk
