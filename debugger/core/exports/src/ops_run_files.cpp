// The command operations of run control (the wait forms, run to the
// cursor, start or end, call clear, setup wizard, initialisation, quit) and
// of files and logging.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core_ops.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/host_frame.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/exports.h"
#include "module_state.h"
#include "run/breaks.h"
#include "run/target_calls.h"

using dbgmod::Core;

namespace {

// Carries out the run, file and logging commands of the debugger. A command gets an optional
// request: a filled one answers for the user, while for a null one the file commands open a
// chooser. A file name then usually passes through the default extension and the project folder
// before a service function does the work. Calls into the break and call engine run inside a scope
// that holds the engine lock, and error display and window updates follow once it is released. Log
// and capture commands do no writing here; they become numbered requests that the command or trace
// window executes.
constexpr uint32_t kStrBatchRunning = 8059, kStrWizardQuestion = 8076, kStrAppendQuestion = 8302,
                   kStrStartBeforeLoad = 8306;

// A null request and a null text both come out as the empty string, so callers have just one "no
// name" case to test.
std::string text(const DebCmdRequest* r) { return r && r->text ? r->text : ""; }
DebDialogs& dialogs() { return DebDialogs::Instance(); }

// The step unit: the request's (word 2), else the execution setting's.
int unitOf(const DebCmdRequest* r) {
  // The 3 serves the case without a core. It never reaches a run, because waitRun then returns -1
  // before using the unit.
  if (has(r, DebCmdRequest::kValue)) return int(r->value);
  return Core() ? int(Core()->debSetting.GetExecFlag()) : 3;
}
// Without a number in the request the step runs once.
uint32_t countOf(const DebCmdRequest* r) { return has(r, DebCmdRequest::kNumber) ? uint32_t(r->number) : 1; }

// The modes used in this unit are 1 to run (see runToCursor), 2 to step into, 3 to step over and 4
// to step out. Any nonzero result of the run is shown to the user and handed back as plain -1, so
// callers can't tell one failure from another.
int waitRun(int mode, int unit, uint32_t count) {
  CDebCore* core = Core();
  if (!core) return -1;
  if (core->RunAndWait(mode, unit, count) != 0) {
    ErrorsShow();
    return -1;
  }
  return 0;
}

// The dot must come after the last slash, so that a dot in a folder name isn't taken for an
// extension: "v1.2/prog" has none, "v1.2/prog.abs" has one. A name that ends in a dot counts as
// having one.
bool hasExtension(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A relative name is taken from the project folder (no change of the
// process's current folder).
std::string projectPath(const std::string& name) {
  // An empty name stays empty, so callers can still recognise "none named" after this call.
  if (name.empty() || name[0] == '/') return name;
  char dir[521] = "";
  // Without a project folder the name goes back as it came and is then resolved against the
  // process's current folder. The buffer is one byte longer than the size passed, which leaves
  // room for the terminator set below.
  if (ManWrap().YciManDLLGetProjectDir(dir, 520) <= 0 || !dir[0]) return name;
  dir[520] = 0;
  std::string d = dir;
  // The slash is added when the folder lacks it: "/prj" and "a.LST" give "/prj/a.LST".
  if (d.back() != '/') d += '/';
  return d + name;
}

bool readable(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

// A file chooser of the seam: the chosen name, empty on Cancel.
std::string choose(DebDialog which, DebDialogData* data = nullptr) {
  // A caller that passes its own data can preset the dialog and read the other fields afterwards,
  // as the load of a module does with its options. Otherwise a local record is used and dropped.
  DebDialogData own;
  DebDialogData& d = data ? *data : own;
  return dialogs().Show(which, d) ? d.text : std::string();
}

std::string withExtension(const std::string& name, const char* ext) { return WithDefaultExtension(name, ext); }

// The file a load or save names: the request's text, else the chooser's;
// with the default extension, from the project folder. Empty when none is
// named.
std::string namedFile(const DebCmdRequest* r, DebDialog which, const char* ext) {
  // A request that is there but has no text does not open the chooser: the result is empty and the
  // command ends quietly. With ".LST" and the project folder "/prj", "short" becomes
  // "/prj/short.LST".
  const std::string name = r ? text(r) : choose(which);
  return name.empty() ? std::string() : projectPath(withExtension(name, ext));
}

// An alias file loaded or saved under the name asked for; the name is
// remembered when that works.
int aliasFile(const DebCmdRequest* r, DebDialog which, int (*run)(const char*)) {
  CDebCore* core = Core();
  if (!core) return -1;
  const std::string path = namedFile(r, which, ".LST");
  // No name, whether from an empty request or a cancelled chooser, counts as nothing to do and not
  // as a failure.
  if (path.empty()) return 0;
  const int result = run(path.c_str());
  // DoSaveAliasFile writes to this remembered path without asking. A failed load or save leaves
  // the former one in place.
  if (result == 0) core->debSetting.recentAliasFile = path;
  return result;
}

// The file a log or capture opens and whether it appends: the request's,
// else the chooser's (of a file that is there, the question whether to
// append). False for none: *cancelled tells a cancelled question.
bool logFileOf(const DebCmdRequest* r, std::string* path, int* append, bool* cancelled) {
  std::string name;
  *append = 0;
  *cancelled = false;
  // A request never leads to a question: its value decides between append and overwrite, and
  // without a value the file is overwritten.
  if (r) {
    name = text(r);
    if (has(r, DebCmdRequest::kValue)) *append = r->value != 0;
  } else {
    DebDialogData d;
    // Cancel in the chooser leaves *cancelled false. Just a cancelled append question sets it, and
    // DoLogOpen returns different results for the two.
    if (!dialogs().Show(DebDialog::LoggingFile, d)) return false;
    name = d.text;
    // The test uses the full project path, the one opened later, while the question shows the name
    // as the user gave it. No default extension is added to log names.
    if (!name.empty() && readable(projectPath(name))) {
      std::string q = CoreString(kStrAppendQuestion);
      const size_t at = q.find("%1");
      // The 2 is the length of the "%1" mark. A text without the mark is shown unchanged.
      if (at != std::string::npos) q.replace(at, 2, name);
      const int a = CoreUi().messageBox(q, kBoxYesNoCancel, 0);
      if (a == kAnswerCancel) {
        *cancelled = true;
        return false;
      }
      *append = a == kAnswerYes;
    }
  }
  if (name.empty()) return false;
  *path = projectPath(name);
  return true;
}

}  // namespace

// "prog" with ".BIN" gives "prog.BIN", while "prog.dat" stays as it is. The extension must be
// passed with its dot.
std::string WithDefaultExtension(const std::string& name, const char* ext) {
  return hasExtension(name) ? name : name + ext;
}

// ---- Run control ----

int CoreCommandOps::DoStepIntoWait(const DebCmdRequest* r) { return waitRun(2, unitOf(r), countOf(r)); }
int CoreCommandOps::DoStepOverWait(const DebCmdRequest* r) { return waitRun(3, unitOf(r), countOf(r)); }
// Step out in wait mode always runs once.
int CoreCommandOps::DoStepOutWait(const DebCmdRequest* r) { return waitRun(4, unitOf(r), 1); }

// Asks the active window for the address at its cursor, sets a temporary break there and starts
// the target. The two commands below differ in whether they wait for the stop.
static int runToCursor(bool wait) {
  CDebCore* core = Core();
  if (!core) return -1;
  DebWndRequest q;
  q.nCode = 4;
  // When the active window has no address to give, nothing runs and the command still counts as
  // done.
  if (core->winUpdater.WinMgrQueryActive(&q) != 1) return 0;
  const TargetAddress a = q.addr;
  {
    // The lock covers the setting of the break and is released before the run starts, so a waiting
    // run doesn't hold it. The break has to be in place first, or the target could pass the cursor
    // address.
    EngineLockGuard engine(EngineLock());
    if (ubSetTempBreak(&a) != 0) return -1;
  }
  const int r = wait ? core->RunAndWait(1, 0, 1) : core->StartExecutionAsync(1, 0, 1);
  if (r != 0) {
    ErrorsShow();
    return -1;
  }
  return 0;
}
int CoreCommandOps::DoRunToCursor(const DebCmdRequest*) { return runToCursor(false); }
// A failed start is reported (-1) rather than taken as success.
int CoreCommandOps::DoRunToCursorWait(const DebCmdRequest*) { return runToCursor(true); }

// One command for both directions: it ends a running session and starts one otherwise, and hands
// on the result of the function it calls.
int CoreCommandOps::DoDebugStartEnd(const DebCmdRequest*) {
  if (!Core()) return -1;
  return Core()->IsDebugStarted() ? ::DoDebugEnd(nullptr) : ::DoDebugStart(nullptr);
}

int CoreCommandOps::DoCallClear(const DebCmdRequest*) {
  if (!Core()) return -1;
  // Declared outside the locked scope so that the error can be shown after the lock is released.
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = ufEndCall();
  }
  if (r != 0) ErrorsShow();
  // The windows are updated even after a failure, and the command then returns 0, since the error
  // has already been shown.
  Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}

int CoreCommandOps::DoSetupWizard(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (!core) return -1;
  // Refusing the question gives -1, while leaving the file selection below without a file gives 0.
  if (CoreUi().messageBox(CoreString(kStrWizardQuestion), kBoxOkCancel, 0) != kAnswerOk) return -1;
  char file[521] = "";
  if (ManWrap().YciManDLLSelectDebsupfile(file, 520) == 0 || !file[0]) return 0;
  file[520] = 0;
  // A running session must end before the new one starts. If it can't be ended, the chosen file is
  // not used.
  if (core->IsDebugStarted() && core->EndDebugSession() == -1) return -1;
  return core->StartDebugSession(1, file);
}

int CoreCommandOps::DoInitEnvironment(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  // Any nonzero value becomes 1. A missing request or value gives 0.
  const int option = has(r, DebCmdRequest::kValue) ? (r->value != 0) : 0;
  // The reset comes before the apply, so the settings are applied to a cleared environment. Errors
  // of both steps are shown together afterwards.
  core->ResetEnvironment();
  core->ApplyEnvironment(option);
  ErrorsShow();
  PostMainFrameNotify(1, 0, 1);
  NotifyDebuggerInfo(kDebInfoEnvironmentInit, 0);
  return 0;
}

int CoreCommandOps::DoQuitDebugger(const DebCmdRequest* r) {
  // The abort of the current command is requested before the main frame is notified. A nonzero
  // value in the request selects notice 255, and everything else, a null request included, selects
  // 13.
  DebDispatcher().RequestCommandAbort();
  const bool close = has(r, DebCmdRequest::kValue) && r->value != 0;
  PostMainFrameNotify(close ? 255 : 13, 0, 1);
  return 0;
}

// ---- Files ----

int CoreCommandOps::DoOpenSourceFile(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  std::string name = text(r);
  // Unlike namedFile, this also opens the chooser for a request that carries no text.
  if (name.empty()) name = choose(DebDialog::SourceFile);
  if (name.empty()) return 0;
  if (!core->IsDebugStarted()) return 0;
  CDebWndTemplate* t = core->winUpdater.Template(kWndSource);
  if (!t) return 0;
  // The jump to a line follows only when the window reports the file as open and the request has a
  // number. The name is a local string, so the pointer in the update is good for the length of the
  // call.
  if (t->Open(1, name.c_str(), nullptr) == 1 && has(r, DebCmdRequest::kNumber)) {
    DebWndRequest u;
    u.nCode = 4;
    u.nValue = uint32_t(r->number);
    u.nParam = 1;
    u.pszLine = name.c_str();
    t->Update(&u);
  }
  return 0;
}

int CoreCommandOps::DoRunProcedureFile(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  std::string name;
  int v1 = 0, v2 = 0, iconic = 0;
  if (r) {
    name = has(r, DebCmdRequest::kText) ? text(r) : "";
    if (has(r, DebCmdRequest::kValue | DebCmdRequest::kSecond)) v1 = int(r->value), v2 = int(r->second);
    if (has(r, DebCmdRequest::kNumber)) iconic = r->number != 0;
  } else {
    // The dialog data is kept because its options word carries the iconic choice next to the name.
    DebDialogData d;
    name = choose(DebDialog::ProcedureFile, &d);
    iconic = d.options != 0;
  }
  if (name.empty()) return 0;
  const std::string path = projectPath(withExtension(name, ".PRC"));
  core->ProgressSetText(CoreString(kStrBatchRunning), 0);
  core->ProgressCheckAbort(0);
  const int result = SvcRunProcedureFile(path.c_str(), v1, v2, iconic);
  // While a batch is still running the progress display is left to it; ending it here would take
  // it away too early.
  if (!TheCoreCmdCore().batchRunning()) core->ProgressEnd();
  return result;
}

int CoreCommandOps::DoLoadModuleFile(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  // A module is loaded into a project. Without one the user is asked to open it, and -1 from there
  // ends the command.
  if (ManWrap().YciManDLLGetProject(nullptr, 0) == 0 && CmnWrap().YciFrmOpenProject() == -1) return -1;
  // Loading also needs a session, so one is started here after the user agrees. Declining or a
  // failed start gives -1.
  if (!core->IsDebugStarted()) {
    if (CoreUi().messageBox(CoreString(kStrStartBeforeLoad), kBoxOkCancel, 0) != kAnswerOk) return -1;
    if (::DoDebugStart(nullptr) == -1) return -1;
  }
  std::string name;
  int options = 2;  // debug information only, automatic map, on demand: 0, 1, 0
  if (r) {
    name = text(r);
    if (has(r, DebCmdRequest::kValue)) options = int(r->value);
  } else {
    DebDialogData d;
    d.options = options;
    name = choose(DebDialog::LoadModule, &d);
    options = d.options;
  }
  if (name.empty()) return 0;
  // The limit applies to the name before the project folder is put in front: 260 characters pass,
  // 261 are refused with error 6.
  if (name.size() >= 261) {
    ErrorPush(6);
    return -1;
  }
  name = projectPath(name);
  // The record starts zeroed and the copy stops one byte short, so its text is terminated whatever
  // the length. Both notices get its address, so it must outlive the load.
  YiDebBreakInfo record{};
  std::strncpy(record.text, name.c_str(), sizeof record.text - 1);
  NotifyDebuggerInfo(kDebInfoLoadBegins, YiWord(&record));
  // The three low bits of the options become three separate arguments: 5 gives 1, 0, 1. The loaded
  // notice follows only on success, so a listener may see a begin without it.
  const int result = SvcLoadModule(name.c_str(), options & 1, (options & 2) ? 1 : 0, (options & 4) ? 1 : 0);
  if (result == 0) NotifyDebuggerInfo(kDebInfoLoaded, YiWord(&record));
  return result;
}

// The progress total of a binary load: what is left after the offset, at
// most the length (0 counts as 1).
uint32_t BinaryLoadTotal(uint64_t size, uint64_t offset, int64_t length) {
  // The smaller of size and offset is subtracted so that an offset past the end gives 0 and
  // doesn't wrap. Size 1000 and offset 200 leave 800; a length of 500 cuts that to 500, and a
  // length of -1 keeps 800.
  uint64_t total = size - std::min(size, offset);
  if (length >= 0 && uint64_t(length) < total) total = uint64_t(length);
  // The total is never 0, and anything beyond 32 bits is held at the largest 32-bit value.
  return total == 0 ? 1 : uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

int CoreCommandOps::DoLoadBinaryFile(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  std::string name;
  TargetAddress address{};
  uint32_t unit = 1, offset = 0;
  int64_t length = -1;
  if (r) {
    name = text(r);
    // A unit of zero or less counts as 1. The length travels in the request's switch word, and a
    // negative one means up to the end of the file.
    unit = r->value > 0 ? uint32_t(r->value) : 1;
    address = r->address;
    offset = uint32_t(r->number);
    length = r->switchWord;
  } else {
    // The dialog supplies the name and the address; offset 0, length -1 and unit 1 keep their
    // defaults, which loads the whole file.
    DebDialogData d;
    name = choose(DebDialog::BinaryLoad, &d);
    address = d.address;
  }
  if (name.empty()) return 0;
  const std::string path = projectPath(withExtension(name, ".BIN"));
  struct stat st{};
  // A file that can't be examined counts as size 0. The progress total is then 1, and the load is
  // still called and gives the result.
  const uint64_t size = stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
  core->ProgressSetTotal(BinaryLoadTotal(size, offset, length));
  const int result = SvcLoadBinary(path.c_str(), &address, offset, length, unit);
  core->winUpdater.WinMgrUpdateAll(0);
  return result;
}

int CoreCommandOps::DoLoadAliasFile(const DebCmdRequest* r) { return aliasFile(r, DebDialog::AliasFile, SvcLoadAlias); }

int CoreCommandOps::DoLoadSetupFile(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const std::string path = namedFile(r, DebDialog::SetupFile, ".SUP");
  if (path.empty()) return 0;
  // Checked before the question and before the session is ended, so a wrong name doesn't cost the
  // user the current session.
  if (!readable(path)) {
    ErrorPush(515);
    return -1;
  }
  if (CoreUi().messageBox(CoreString(kStrWizardQuestion), kBoxOkCancel, 0) != kAnswerOk) return -1;
  if (core->IsDebugStarted() && core->EndDebugSession() != 0) return -1;
  const int result = core->StartDebugSession(1, path.c_str());
  core->winUpdater.WinMgrUpdateAll(0);
  return result == 0 ? 0 : -1;
}

static int saveBinary(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  std::string name;
  TargetAddress range[2] = {};
  if (r) {
    name = text(r);
    range[0] = r->address;
    range[1] = TargetAddress{r->rangeEnd, 0, 0};
  } else {
    DebDialogData d;
    name = choose(DebDialog::BinarySave, &d);
    range[0] = d.address;
    range[1] = TargetAddress{d.end, 0, 0};
  }
  if (name.empty()) return 0;
  core->ProgressSetTotal(range[1].offset - range[0].offset);
  const std::string path = projectPath(withExtension(name, ".BIN"));
  return SvcSaveBinary(path.c_str(), range);
}
// Both save commands take the same path: the request or the chooser names the file and the range.
int CoreCommandOps::DoSaveBinaryArea(const DebCmdRequest* r) { return saveBinary(r); }
int CoreCommandOps::DoSaveBinaryFileAs(const DebCmdRequest* r) { return saveBinary(r); }

int CoreCommandOps::DoSaveAliasFile(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (!core) return -1;
  // The name comes from the last alias load or "save as" that worked. Without one nothing is saved
  // and the result is 0.
  const std::string name = core->debSetting.recentAliasFile;
  if (name.empty()) return 0;
  return SvcSaveAlias(name.c_str());
}

int CoreCommandOps::DoSaveSetupFile(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (!core) return -1;
  const std::string name = CSetupBase::GetSetupFilePath();
  if (name.empty()) return 0;
  core->SaveSetupFile(name.c_str(), 1);
  return 0;
}

int CoreCommandOps::DoSaveAliasFileAs(const DebCmdRequest* r) { return aliasFile(r, DebDialog::AliasSave, SvcSaveAlias); }

int CoreCommandOps::DoSaveSetupFileAs(const DebCmdRequest* r) {
  CDebCore* core = Core();
  if (!core) return -1;
  const std::string path = namedFile(r, DebDialog::SetupSave, ".SUP");
  if (path.empty()) return 0;
  const int result = core->SaveSetupFile(path.c_str(), 0);
  // Set only after a successful save, so that DoSaveSetupFile goes on writing to a file that could
  // be written.
  if (result == 0) CSetupBase::SetSetupFilePath(path);
  return result;
}

int CoreCommandOps::DoCloseWindow(const DebCmdRequest*) {
  if (!Core()) return -1;
  return Core()->winUpdater.WinMgrCloseActive() ? 0 : -1;
}

// ---- Logging: requests to the command window (or the trace window) ----

int CoreCommandOps::logRequest(uint32_t code, uintptr_t word8, const char* name, uint32_t kind) {
  if (!Core()) return -1;
  CDebWndTemplate* t = Core()->winUpdater.Template(kind);
  // A window kind without a template drops the request and still gives 0.
  if (!t) return 0;
  DebWndRequest q;
  q.nCode = code;
  // The request's text field isn't const, hence the cast. Callers pass the text of a local string,
  // so the pointer holds just until Execute returns.
  q.pszText = const_cast<char*>(name);
  q.nValue = word8;
  t->Execute(&q);
  return 0;
}

int CoreCommandOps::DoLogOpen(const DebCmdRequest* r) {
  std::string path;
  int append = 0;
  bool cancelled = false;
  // Cancelling the append question gives 0; a cancelled chooser or an empty name gives -1.
  if (!logFileOf(r, &path, &append, &cancelled)) return cancelled ? 0 : -1;
  return logRequest(10, uintptr_t(append), path.c_str());
}
int CoreCommandOps::DoLogSettings(const DebCmdRequest*) { return logRequest(15); }
int CoreCommandOps::DoLogEnable(const DebCmdRequest*) { return logRequest(12); }
int CoreCommandOps::DoLogDisable(const DebCmdRequest*) { return logRequest(13); }
int CoreCommandOps::DoLogEnd(const DebCmdRequest*) { return logRequest(14); }
// The word selects what is logged: 1 commands, 2 results, and 3 both.
int CoreCommandOps::DoLogAllOutput(const DebCmdRequest*) { return logRequest(11, 3); }
int CoreCommandOps::DoLogCommandsOnly(const DebCmdRequest*) { return logRequest(11, 1); }
int CoreCommandOps::DoLogResultsOnly(const DebCmdRequest*) { return logRequest(11, 2); }

int CoreCommandOps::openCapture(const DebCmdRequest* r, uint32_t kind) {
  std::string path;
  int append = 0;
  bool cancelled = false;
  // Here every way of ending without a file gives -1, a cancelled append question included.
  if (!logFileOf(r, &path, &append, &cancelled)) return -1;
  return logRequest(17, uintptr_t(append), path.c_str(), kind);
}
int CoreCommandOps::DoCaptureOpen(const DebCmdRequest* r) { return openCapture(r, kWndCommand); }
int CoreCommandOps::DoCaptureClose(const DebCmdRequest*) { return logRequest(18); }
// Trace captures use the same request codes as command captures, 17 to open and 18 to close. The
// window kind alone tells them apart.
int CoreCommandOps::DoTraceCaptureOpen(const DebCmdRequest* r) { return openCapture(r, kWndTrace); }
int CoreCommandOps::DoTraceCaptureClose(const DebCmdRequest*) { return logRequest(18, 0, nullptr, kWndTrace); }
