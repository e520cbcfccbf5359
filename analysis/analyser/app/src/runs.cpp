// The analysis and compile runs and the settings signature.
#include "kzanalyser/runs.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "kzanalyser/compiler.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/option_sets.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/project.h"
#include "kzsys/cmdline.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/process.h"

namespace kzanalyser {

namespace {

// An empty native form is handed on as it is: PrependSourceLine, WriteOptionFile and
// CompileRun::Start test for it and treat it as a failure.
std::string native_of(const std::string& win) {
  std::string n = kzsys::to_native(win);
  return n.empty() ? n : kzsys::match_name_case(n);
}

std::string with_backslash(std::string s) {
  if (!HasTrailingBackslash(s)) s += '\\';
  return s;
}

// Each text starts with a blank and ends without one, so it can follow a command directly, but the
// caller adds the blank behind it. Any mode other than 0 and 1 gets the last text.
std::string cpp_macro_text(int mode) {
  if (mode == 0) return " -D__embedded_cplusplus -D__cplusplus -Dc_plusplus";
  if (mode == 1) return " -D__cplusplus -Dc_plusplus";
  return " -D__cplusplus";
}

// Replaces the first %s and no other; a text without one comes back unchanged. The argument is
// inserted as plain text, so a percent sign in a file name does no harm.
std::string format_with(const std::string& t, const std::string& arg) {
  std::string s = t;
  const size_t p = s.find("%s");
  if (p != std::string::npos) s.replace(p, 2, arg);
  return s;
}

}  // namespace

// The tool root, the compiler sets and the texts flag come from base, the rest from the open
// project. show_commands is not set here and stays false until the caller sets it.
AnaRunSetup MakeRunSetup(const AnaProjectApp& app, const AnaState& base) {
  AnaRunSetup s;
  s.state = base;
  // Every family's set is copied, not just the active one, so the option builders can index
  // state.options by any valid kind.
  for (int k = 0; k < kCompilerKinds; ++k) {
    const CompilerOptionSet& set = app.project.sets[k];
    OptionSet& o = s.state.options[k];
    o.includes = set.IncludePaths;
    o.defines = set.Macros;
    o.predefined = set.PredefinedMacros;
    o.line_comment = set.CppComment;
    o.language_mode = set.LangLevel;
  }
  s.state.project_folder = app.folder;
  s.state.project_file = app.project.project_file;
  s.kind = app.compiler;
  s.warning_level = app.warning_level;
  s.stack_analysis = app.stackcalc;
  s.sources = app.project.sources;
  s.project_folder = app.folder;
  s.output_folder = app.project.output_dir;
  s.analyser_options = app.option_c;
  s.cpu_name = app.cpu_name;
  s.memory_model = app.project.memory_model;
  s.ram_const = app.project.ram_const;
  return s;
}

// Only text between double quotes is converted; options outside quotes pass byte for byte. In
// -dir="C:\out\\" the quoted part ends with two backslashes, loses one and goes to to_native as
// C:\out\, while a quoted part that looks like no path is put back as it was.
std::string NativeCommandText(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      out += text[i++];
      continue;
    }
    const size_t close = text.find('"', i + 1);
    // A quote that is never closed ends the conversion: the rest of the text is copied with its
    // quote.
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    std::string part = text.substr(i + 1, close - i - 1);
    // A Linux folder the person typed is held in code page 932 as well (a
    // folder with Japanese characters): its native name is UTF-8.
    if (part.find('\\') != std::string::npos || (part.size() > 1 && part[1] == ':') ||
        (!part.empty() && part[0] == '/')) {
      // A doubled last backslash only kept the quote from being escaped.
      if (part.size() >= 2 && part.compare(part.size() - 2, 2, "\\\\") == 0) part.pop_back();
      // A path without a native form keeps its text, so the command still shows what was asked
      // for.
      std::string n = kzsys::to_native(part);
      if (!n.empty()) part = n;
    }
    out += '"' + part + '"';
    i = close + 1;
  }
  return out;
}

int AnaChildRunner::Run(const std::vector<std::string>& argv, const std::string& native_cwd,
                        const std::vector<std::string>& env, const std::function<void(std::string_view)>& chunk,
                        size_t chunk_size, bool& started) {
  started = false;
  // A cancelled runner starts no further child. Callers tell this from a child ended by a signal,
  // which also gives -1, by started being false.
  if (cancelled_.load() || argv.empty()) return -1;
  int fds[2];
  // Close-on-exec keeps the pipe's ends out of other programs started meanwhile; one that
  // inherited the write end would hold back the end of the output.
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  kzsys::ProcessOptions o;
  // With its own group the child's pid is also the group's number, so kill(-pid) reaches the
  // processes the driver starts as well, provided they stay in the group.
  o.new_process_group = true;
  o.output_fd = fds[1];
  o.cwd = native_cwd;
  o.env = env;
  pid_t pid = -1;
  if (!kzsys::spawn_process(argv, o, pid)) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  started = true;
  // The pid is stored before the flag is looked at again, while Cancel raises the flag before it
  // reads the pid. Whichever way the two threads interleave, at least one of them sees the other's
  // store and sends the signal; swapping either pair could lose a cancel.
  pid_.store(pid);
  ::close(fds[1]);
  if (cancelled_.load()) ::kill(-pid, SIGTERM);
  std::string buf(chunk_size, '\0');
  // The end of the output is seen because the parent's own write end was closed above. It comes
  // when the last process holding the write end is gone, which can be later than the driver's own
  // exit.
  for (;;) {
    const ssize_t n = ::read(fds[0], buf.data(), chunk_size);
    // A signal handled during the read is no end of output, so the read is repeated; any other
    // error ends the loop as the end does.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    chunk(std::string_view(buf.data(), static_cast<size_t>(n)));
  }
  ::close(fds[0]);
  // Waiting comes after the reading: a child blocked on a full pipe would never exit if it were
  // waited for first.
  const int status = kzsys::wait_process(pid);
  pid_.store(-1);
  return status;
}

// The flag is not lowered again in this class, so one Cancel holds for every later Run of the same
// runner.
void AnaChildRunner::Cancel() {
  cancelled_.store(true);
  const pid_t pid = pid_.load();
  // Without this test the idle value -1 would turn into kill(1, SIGTERM), a signal to process 1.
  if (pid > 0) ::kill(-pid, SIGTERM);
}

// The analysis run.

AnalysisRun::AnalysisRun(AnaRunSetup setup, AnaMessageSink& sink, std::function<std::string(int)> text,
                         AnaRunHooks hooks)
    : setup_(std::move(setup)), sink_(sink), collector_(sink), text_(std::move(text)), hooks_(std::move(hooks)) {}

// A std::thread destroyed while joinable ends the program, so the worker is joined here;
// cancelling first keeps the wait short.
AnalysisRun::~AnalysisRun() {
  Cancel();
  if (worker_.joinable()) worker_.join();
}

// Both steps are needed: stop_ ends the loop over the sources, the runner ends the child now
// running. Without stop_ the loop would go on and report each remaining source as not started.
void AnalysisRun::Cancel() {
  stop_.store(true);
  runner_.Cancel();
}

// busy_ is lowered in Wait, after the join, and not when the worker ends. A finished run therefore
// still needs Wait before the next start; assigning a thread to a joinable worker_ would end the
// program.
bool AnalysisRun::Start() {
  if (busy_.exchange(true)) return false;
  worker_ = std::thread([this] { result_.store(Run(nullptr, {})); });
  return true;
}

// The source is captured by value, since the caller's object may be gone while the worker still
// uses it.
bool AnalysisRun::StartSingle(const CSourcePathInfo& source, const std::string& folder) {
  if (busy_.exchange(true)) return false;
  // The folder text is kept to 1024 characters, as the single-source
  // mode's buffer holds.
  worker_ = std::thread([this, source, folder = folder.substr(0, 1024)] { result_.store(Run(&source, folder)); });
  return true;
}

// The join comes before busy_ is lowered, so no new run can start while the old worker lives.
// Without any run the result is 0.
int AnalysisRun::Wait() {
  if (worker_.joinable()) worker_.join();
  busy_.store(false);
  return result_.load();
}

// The worker may add a path at the same moment, so a copy is made under the lock.
std::vector<std::string> AnalysisRun::unchanged() const {
  std::lock_guard<std::mutex> lock(mu_);
  return unchanged_;
}

// The collector is emptied afterwards so that nothing of this message is left pending when a
// tool's output follows.
void AnalysisRun::Append(const std::string& text) {
  collector_.AppendToolOutput(text, false);
  collector_.clear();
  sink_.caret_to_end();
}

// In list mode the result is the part common to all sources and names none; BuildSourceCommandLine
// completes it per source. With single set it is already the whole command.
std::string AnalysisRun::BuildAnalyzerCommandLine(const std::string& folder, const CSourcePathInfo* single) const {
  const AnaState& st = setup_.state;
  const OptionSet& o = st.options[setup_.kind >= 0 && setup_.kind < kCompilerKinds ? setup_.kind : 0];
  std::string t = "\"" + with_backslash(st.tool_root) + "bin\\anadrive\" -c -arc=" + FamilyCode(setup_.kind) + " ";
  t += MakeMessageFileOption(st, setup_.kind, st.english_texts, false);
  t += " -w" + std::to_string(setup_.warning_level) + " ";
  if (single) t += "-va=log";
  t += " ";
  t += "-dir=\"" + folder;
  if (HasTrailingBackslash(t)) t += '\\';
  t += "\" ";
  if (t.back() != ' ') t += ' ';
  if (o.language_mode == 0) t += "-J e";
  else if (o.language_mode == 1) t += "-J a";
  else if (o.language_mode == 2) t += "-J c";
  if (!setup_.analyser_options.empty()) t += " " + setup_.analyser_options;
  t += " " + MakeIncludeOptions(st, setup_.kind, true);
  t += " " + MakeMacroOptions(st, setup_.kind, true, true);
  if (o.line_comment) t += " -B";
  if (single) {
    if (single->kind == 1) t += " --c";
    else if (single->kind == 0) t += cpp_macro_text(o.language_mode);
    t += " \"" + single->full_path + "\"";
  }
  return t;
}

// The language part is added per source because one list can mix C and C++. With language_mode 1,
// a C++ source C:\src\a.cpp adds -D__cplusplus -Dc_plusplus "C:\src\a.cpp" to the base.
std::string AnalysisRun::BuildSourceCommandLine(const std::string& base, const CSourcePathInfo& source) const {
  const OptionSet& o = setup_.state.options[setup_.kind >= 0 && setup_.kind < kCompilerKinds ? setup_.kind : 0];
  return base + (source.kind == 1 ? std::string(" --c ") : cpp_macro_text(o.language_mode)) + " \"" +
         source.full_path + "\"";
}

// With the output folder C:\out, the source C:\src\main.c gives C:\out\main.q.
std::string AnalysisRun::MakeDatabasePath(const std::string& source_path) const {
  return with_backslash(setup_.output_folder) + RemoveExtension(GetFileNameFromPath(source_path)) + ".q";
}

// Returns 1 once the tool has started, even if it then fails; the failure goes into last_status_
// and tool_failed_. On 0 last_status_ still holds the value of an earlier tool, so it may be read
// only after a 1. The started hook is called before the attempt, the ended hook only for a tool
// that did start.
int AnalysisRun::RunToolWithPipe(const std::string& command) {
  const std::vector<std::string> argv = kzsys::SplitCommandLine(NativeCommandText(command));
  if (hooks_.started) hooks_.started(argv);
  collector_.clear();
  bool started = false;
  const int status = runner_.Run(
      argv, {}, {}, [this](std::string_view c) { collector_.AppendToolOutput(c, true); }, 1999, started);
  if (!started) return 0;
  // A chunk can end in the middle of a line, and the collector keeps that piece pending; this call
  // brings out a last line that had no line end.
  if (!collector_.pending().empty()) collector_.AppendToolOutput({}, false);
  collector_.clear();
  last_status_ = status;
  if (status != 0) tool_failed_.store(true);
  if (hooks_.ended) hooks_.ended(status);
  return 1;
}

int AnalysisRun::Run(const CSourcePathInfo* single, const std::string& folder) {
  if (single) Append(format_with(text_(kMsgAnalysingSource), single->file_name));
  else Append(text_(kMsgAnalysisStart));
  const std::string command = BuildAnalyzerCommandLine(single ? folder : setup_.output_folder, single);
  // Single-source mode returns 1 even when the driver did not start; callers learn of a failing
  // exit through tool_failed().
  if (single) {
    if (setup_.show_commands) Append(NativeCommandText(command) + "\r\n");
    if (RunToolWithPipe(command) == 0) Append(text_(kMsgToolNotStarted));
    return 1;
  }
  int analysed = 0, failed = 0;
  for (const CSourcePathInfo& s : setup_.sources) {
    if (s.kind != 0 && s.kind != 1) continue;
    ++analysed;
    const std::string line = BuildSourceCommandLine(command, s);
    const std::string db = MakeDatabasePath(s.full_path);
    const std::string native_db = native_of(db);
    // The whole stamp (time in nanoseconds, size, file), so that a database
    // rewritten within the same second counts as renewed.
    kzsys::FileStamp before, after;
    // The stamp must be taken before the driver runs. If the one taken afterwards is equal, the
    // driver left the old database in place and its path goes into unchanged_; a database missing
    // before or after is not listed there.
    kzsys::stamp_path(native_db, before);
    Append(s.file_name + "\r\n");
    if (setup_.show_commands) Append(NativeCommandText(line) + "\r\n");
    if (hooks_.database) hooks_.database(db);
    // A source whose driver did not start or failed is named.
    if (RunToolWithPipe(line) == 0) {
      Append(text_(kMsgToolNotStarted));
      ++failed;
    } else if (last_status_ != 0) {
      Append(format_with(text_(kMsgSourceNotAnalysed), s.file_name));
      ++failed;
    }
    kzsys::stamp_path(native_db, after);
    if (before.exists && after.exists && before == after) {
      std::lock_guard<std::mutex> lock(mu_);
      unchanged_.push_back(db);
    }
    // Looked at after the source is finished, so its database has already been compared. A stop
    // during the last source also gives the stopped message and no closing count.
    if (stop_.load()) {
      Append(text_(kMsgAnalysisStopped));
      return 1;
    }
  }
  // With three sources, three failures give the "none" message and one failure gives the "some"
  // message with 1. A list without C or C++ sources has no failures and ends with the normal
  // message.
  if (failed > 0 && failed == analysed) Append(text_(kMsgNoneAnalysed));
  else if (failed > 0) Append(format_with(text_(kMsgSomeNotAnalysed), std::to_string(failed)));
  else Append(text_(kMsgAnalysisEnd));
  return 1;
}

// The dependency run.

DependencyRun::DependencyRun(AnaRunSetup setup, AnaMessageSink& sink, AnaPrompts& prompts,
                             std::function<std::string(int)> text, AnaRunHooks hooks)
    : AnaPromptedRun(std::move(setup), sink, prompts, std::move(text), std::move(hooks)) {}

// The base class would end the worker too, but only after cancelled_ and result_ are destroyed,
// and the worker uses both. It must therefore be joined here.
DependencyRun::~DependencyRun() {
  cancelled_.store(true);
  EndWorker();
}

void DependencyRun::Cancel() {
  cancelled_.store(true);
  runner_.Cancel();
}

// A worker that has ended stays joinable until Wait, so a second start needs Wait first.
bool DependencyRun::Start() {
  if (worker_.joinable()) return false;
  cancelled_.store(false);
  worker_ = std::thread([this] { result_.store(Run()); });
  return true;
}

int DependencyRun::Wait() {
  if (worker_.joinable()) worker_.join();
  return result_.load();
}

std::string DependencyRun::ResultPath(const CSourcePathInfo& source) const {
  return with_backslash(setup_.output_folder) + RemoveExtension(source.file_name) + ".dea";
}

// The trace path comes from ResultPath, which Run also uses for the stamps and the rewriting, so
// the two must stay in step. Here the "//" flag adds -B for C sources alone.
std::string DependencyRun::BuildDependencyCommand(const CSourcePathInfo& source) const {
  const AnaState& st = setup_.state;
  const int kind = setup_.kind >= 0 && setup_.kind < kCompilerKinds ? setup_.kind : 0;
  const OptionSet& o = st.options[kind];
  std::string t = "\"" + with_backslash(st.tool_root) + "bin\\anadrive\" -arc=" + FamilyCode(kind) + " -$ -Hf=\"" +
                  ResultPath(source) + "\" ";
  t += MakeIncludeOptions(st, kind, true) + " " + MakeMacroOptions(st, kind, true, true) + " ";
  if (source.kind == 1) t += o.line_comment ? "-B --c " : "--c ";
  else t += cpp_macro_text(o.language_mode) + " ";
  if (!setup_.analyser_options.empty()) t += setup_.analyser_options + " ";
  return t + "\"" + source.full_path + "\"";
}

// Unlike the analysis run, the first failure ends the whole run, and the remaining sources are not
// tried.
int DependencyRun::Run() {
  sink_.caret_to_end();
  auto append = [this](const std::string& text) {
    collector_.clear();
    collector_.AppendToolOutput(text, false);
    collector_.clear();
  };
  for (const CSourcePathInfo& s : setup_.sources) {
    if (s.kind != 0 && s.kind != 1) continue;
    const std::string command = BuildDependencyCommand(s);
    append(format_with(text_(kMsgDependencySource), s.file_name));
    if (setup_.show_commands) append(NativeCommandText(command) + "\r\n");
    const std::string result = native_of(ResultPath(s));
    kzsys::FileStamp before, after;
    kzsys::stamp_path(result, before);
    const std::vector<std::string> argv = kzsys::SplitCommandLine(NativeCommandText(command));
    if (hooks_.started) hooks_.started(argv);
    bool started = false;
    collector_.clear();
    const int status = runner_.Run(
        argv, {}, {}, [this](std::string_view c) { collector_.AppendToolOutput(c, true); }, 1023, started);
    // A last line without its end still reaches the window.
    if (started && !collector_.pending().empty()) {
      const std::string rest = collector_.pending();
      append(rest + "\r\n");
    }
    collector_.clear();
    if (hooks_.ended && started) hooks_.ended(status);
    // A failing driver counts as a cancel, so cancelled() is true after either.
    if (status != 0) cancelled_.store(true);
    kzsys::stamp_path(result, after);
    // True for a trace that is new or whose stamp changed. An old trace left in place must not
    // pass: it may already start with its source path, and a second one would be put in front.
    const bool renewed = after.exists && !(before.exists && before == after);
    // The rewriting stands last in the condition, so the trace is not touched when the driver
    // failed or the run was cancelled.
    if (!started || !renewed || cancelled_.load() ||
        !PrependSourceLine(ResultPath(s), s.full_path, prompts_, text_)) {
      append(text_(kMsgDependencyStopped));
      cancelled_.store(true);
      return 0;
    }
    sink_.caret_to_end();
  }
  return 1;
}

bool PrependSourceLine(const std::string& result_file, const std::string& source_path, AnaPrompts& prompts,
                       const std::function<std::string(int)>& text) {
  const std::string native = native_of(result_file);
  std::string old;
  // Cleared so that a failure that sets no errno is reported with code 1 and not with the code of
  // some earlier error.
  errno = 0;
  if (native.empty() || !kzsys::read_file(native, old)) {
    ReportFileException(errno == ENOENT || native.empty() ? 2 : errno == EACCES ? 5 : 1, result_file, prompts, text);
    return false;
  }
  std::string out = source_path + "\r\n";
  size_t p = 0;
  // An old text of x LF y CR LF becomes the source path, x and y, each ended by CR LF. A last line
  // without an end gets one, and a final line end adds no empty line.
  while (p < old.size()) {
    size_t e = old.find('\n', p);
    std::string line = old.substr(p, e == std::string::npos ? std::string::npos : e - p);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    if (e == std::string::npos) break;
    p = e + 1;
  }
  errno = 0;
  if (!kzsys::write_file_atomic(native, out)) {
    ReportFileException(errno == EACCES ? 5 : errno == ENOSPC ? 13 : 1, result_file, prompts, text);
    return false;
  }
  return true;
}

// The compile run.

bool ProjectFolderCompileOptions::WriteOptionFile(std::string& path) {
  // The path is set before anything can fail, because CompileRun::Start may go on with it when the
  // person agrees. text_ is filled here too, so OptionText has to be called afterwards.
  path = with_backslash(folder_) + "AnaviewCcdriveCmp.opt";
  const std::string n = native_of(path);
  if (n.empty()) return false;
  if (!kzsys::read_file(n, text_)) {
    text_ = DefaultOptionFileText(kind_);
    if (!kzsys::write_file_atomic(n, text_)) return false;
  }
  return true;
}

std::string ProjectFolderCompileOptions::OptionText() { return text_; }

CompileRun::CompileRun(AnaRunSetup setup, AnaMessageSink& sink, AnaPrompts& prompts,
                       std::function<std::string(int)> text, AnaRunHooks hooks)
    : AnaPromptedRun(std::move(setup), sink, prompts, std::move(text), std::move(hooks)) {}

// As in the dependency run, the worker uses members of this class and must be joined before they
// are destroyed.
CompileRun::~CompileRun() {
  stop_.store(true);
  EndWorker();
}

void CompileRun::Cancel() {
  stop_.store(true);
  runner_.Cancel();
}

// The result is 1 in every case; a failing compiler is told by tool_failed().
int CompileRun::Wait() {
  if (worker_.joinable()) worker_.join();
  return 1;
}

bool CompileRun::Start(AnaCompileOptions& options) {
  if (worker_.joinable()) return false;
  std::string file;
  // A file that could not be written stops the start unless the box answers 6.
  if (!options.WriteOptionFile(file) && prompts_.Box(0x20, kMsgOptionFileNotWritten, text_(kMsgOptionFileNotWritten)) != 6)
    return false;
  option_file_ = file;
  std::string text = options.OptionText();
  bool has_c = false;
  for (const CSourcePathInfo& s : setup_.sources) has_c = has_c || s.kind == 1;
  if (!options.ForCSources() && has_c) {
    prompts_.Box(0x40, kMsgCSourceOptionFile, text_(kMsgCSourceOptionFile));
    c_option_file_ = with_backslash(setup_.project_folder) + "Temp.opt";
    // Works on a copy of the text, so the project's own option file keeps -J e. Both strings have
    // four characters: -c -J e -B becomes -c -J a -B, and the search goes on behind the
    // replacement.
    for (size_t p = 0; (p = text.find("-J e", p)) != std::string::npos; p += 4) text.replace(p, 4, "-J a");
    const std::string n = native_of(c_option_file_);
    if (n.empty() || !kzsys::write_file_atomic(n, text)) {
      prompts_.Box(0x10, kMsgOptionFileNotWritten, text_(kMsgOptionFileNotWritten));
      // Emptied so that OptionFileFor and c_option_file() do not name a file that was not written.
      c_option_file_.clear();
      return false;
    }
  }
  keep_running_.store(true);
  worker_ = std::thread([this] { Thread(); });
  return true;
}

void CompileRun::Thread() {
  for (const CSourcePathInfo& s : setup_.sources) {
    // The stop flag is looked at before each source; keep_running_ then also picks the closing
    // message.
    if (stop_.load()) keep_running_.store(false);
    if (!keep_running_.load()) break;
    if (s.kind == 0 || s.kind == 1) RunCompilerPass(s);
  }
  collector_.clear();
  collector_.AppendToolOutput(text_(keep_running_.load() ? kMsgCompileEnd : kMsgCompileStopped), false);
  collector_.clear();
}

// The separate C file is used just for C sources of these two families; the others compile C with
// the common file even when Temp.opt was written.
std::string CompileRun::OptionFileFor(const CSourcePathInfo& s) const {
  const bool kz = setup_.kind == kKindKZ || setup_.kind == kKindKZV;
  return kz && s.kind == 1 && !c_option_file_.empty() ? c_option_file_ : option_file_;
}

namespace {

struct CommandParts {
  std::string head, tail;
};

// The command is cut where the options belong: RunCommand puts -f with the option file there,
// RunCompilerPass the file's text for the echo. The programs table is indexed by kind, so a new
// family needs an entry at its place.
CommandParts compile_parts(const AnaRunSetup& setup, const CSourcePathInfo& s) {
  static const char* const programs[] = {"ccdrive", "ccdrive733", "ccdrive352", "ccdrive", "ccdrive817"};
  static const char* const models[] = {" -model small", " -model medium", " -model compact", " -model large"};
  const int kind = setup.kind >= 0 && setup.kind < kCompilerKinds ? setup.kind : 0;
  const AnaState& st = setup.state;
  CommandParts p;
  p.head = "\"" + with_backslash(st.compilers[kind].compiler_dir) + "bin\\" + programs[kind] + "\" " +
           MakeMessageFileOption(st, kind, st.english_texts, true) + " -cpu " +
           (kind == kKindANSI ? std::string("QC44011") : setup.cpu_name);
  if (kind == kKindHalda16) {
    if (setup.ram_const) p.head += " -ramconst";
    // Memory model 2 gives -model compact; a value outside 0 to 3 adds no option and keeps the
    // index within the table.
    if (setup.memory_model >= 0 && setup.memory_model <= 3) p.head += models[setup.memory_model];
  }
  const bool c_only = s.kind == 1 || kind == kKindHalda16 || kind == kKindHalda8;
  p.tail = MakeIncludeOptions(st, kind, false) + " " + MakeMacroOptions(st, kind, false, c_only) + " " +
           (st.options[kind].line_comment ? "-B " : "") + "\"" + s.full_path + "\"";
  return p;
}

}  // namespace

std::string CompileRun::RunCommand(const CSourcePathInfo& s) const {
  const CommandParts p = compile_parts(setup_, s);
  return p.head + " -f \"" + OptionFileFor(s) + "\" " + p.tail;
}

void CompileRun::RunCompilerPass(const CSourcePathInfo& s) {
  const CommandParts p = compile_parts(setup_, s);
  const std::string opt = OptionFileFor(s);
  // Read for the echo alone, as the compiler gets the file itself through -f. If it cannot be
  // opened, the source is skipped without a compiler start.
  std::ifstream in(native_of(opt), std::ios::binary);
  if (!in) {
    ReportFileException(2, opt, prompts_, text_);
    return;
  }
  std::string joined, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The echo takes the lines up to the first empty one: -c, -B, an empty line and more shows as
    // -c -B.
    if (line.empty()) break;
    joined += (joined.empty() ? "" : " ") + line;
  }
  collector_.clear();
  collector_.AppendToolOutput(NativeCommandText(p.head + " " + joined + " " + p.tail) + "\r\n", false);
  collector_.clear();
  const std::vector<std::string> argv = kzsys::SplitCommandLine(NativeCommandText(RunCommand(s)));
  if (hooks_.started) hooks_.started(argv);
  std::vector<std::string> env;
  for (const std::string& e : setup_.state.compilers[setup_.kind].tool_env) {
    // In an entry without "=", eq + 1 wraps round to 0, so the whole entry is treated as the value
    // and nothing is put in front of it.
    const size_t eq = e.find('=');
    std::string v = e.substr(eq + 1);
    // Values without a backslash pass unchanged, as does one that has no native form.
    if (v.find('\\') != std::string::npos) {
      std::string n = kzsys::to_native(v);
      if (!n.empty()) v = n;
    }
    env.push_back(e.substr(0, eq + 1) + v);
  }
  bool started = false;
  const int status = runner_.Run(
      argv, native_of(setup_.project_folder), env, [this](std::string_view c) { collector_.AppendToolOutput(c, true); },
      1023, started);
  if (!started) {
    collector_.AppendToolOutput(s.full_path + text_(kMsgCompilerNotStarted) + "\r\n", false);
    collector_.clear();
    return;
  }
  if (!collector_.pending().empty()) collector_.AppendToolOutput("\r\n", false);
  collector_.clear();
  if (status != 0) tool_failed_.store(true);
  if (hooks_.ended) hooks_.ended(status);
}

// The signature.

std::vector<uint8_t> BuildSettingsSignature(const AnaRunSetup& setup) {
  // The result is a 20-byte head, with the lengths of four texts from byte 4 on, followed by the
  // texts themselves.
  const int kind = setup.kind >= 0 && setup.kind < kCompilerKinds ? setup.kind : 0;
  const OptionSet& o = setup.state.options[kind];
  std::string includes, macros, sources;
  // The folders C:\a and C:\b give C:\a*C:\b* and a zero byte, so the length stored at byte 8 is
  // 11.
  for (const std::string& i : o.includes) includes += i + "*";
  includes += '\0';
  for (const std::string& m : o.defines) macros += m + "*";
  macros += '\0';
  for (const CSourcePathInfo& s : setup.sources) {
    sources += s.full_path + "&";
    // The kind is a raw byte and is 0 for a C++ source, so this text can hold zero bytes before
    // its end; its stored length marks the end, not the first zero.
    sources += static_cast<char>(s.kind);
  }
  sources += '\0';
  const std::string options = setup.analyser_options + '\0';
  std::vector<uint8_t> b(20, 0);
  // Kind in bits 0 to 2, stack analysis in bit 3, warning level in bits 4 to 6: kind 1 with stack
  // analysis and level 2 gives 1 + 8 + 32 = 41.
  b[0] = static_cast<uint8_t>((kind & 7) | (setup.stack_analysis ? 8 : 0) | ((setup.warning_level & 7) << 4));
  b[1] = static_cast<uint8_t>((o.language_mode & 3) << 2);
  const int field = kind == kKindKZV ? KzvCpuPosition(setup.cpu_name) : 0;
  // With the "//" flag set and position 3 this is 1 + 6 = 7; families other than kKindKZV have 0
  // as position.
  b[2] = static_cast<uint8_t>((o.line_comment ? 1 : 0) | ((field & 15) << 1));
  // Lowest byte first, whatever the machine's own order: 300 is stored as 44, 1, 0, 0.
  auto put32 = [&b](size_t at, size_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
  };
  put32(4, options.size());
  put32(8, includes.size());
  put32(12, macros.size());
  put32(16, sources.size());
  // The texts must follow in the same order as their lengths above.
  for (const std::string* part : std::initializer_list<const std::string*>{&options, &includes, &macros, &sources})
    b.insert(b.end(), part->begin(), part->end());
  return b;
}

int WriteSignatureFile(const std::vector<uint8_t>& signature, const std::string& name, AnaPrompts& prompts,
                       const std::function<std::string(int)>& text) {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  if (folder.back() != '/') folder += '/';
  std::string base = name;
  while (!base.empty() && base.back() == '.') base.pop_back();
  const std::string path = folder + base + ".tm1";
  // A refused name, empty after the dots are dropped or holding a slash, makes no system call, so
  // errno stays 0 and code 1 is reported. Refusing the slash keeps the file directly in the
  // temporary folder.
  errno = 0;
  if (base.empty() || base.find('/') != std::string::npos ||
      !kzsys::write_file_atomic(path, std::string(signature.begin(), signature.end()))) {
    ReportFileException(errno == ENOENT ? 2 : errno == EACCES ? 5 : 1, kzsys::from_native(path), prompts, text);
    return 0;
  }
  return 1;
}

}  // namespace kzanalyser
