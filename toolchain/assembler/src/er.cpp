// The ER layer: counted errors and warnings with their first lines, the
// warning level, fatal errors, the message file's opening, the completion
// line, the exit status, the deletion of the work files and the end of the
// process. Every way out of a run ends in ERexit.
#include <cstdio>
#include <cstdlib>

#include "cap_internal.h"
#include "kvomf/omf.h"
#include "kzasm/cap.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"

namespace kzasm {

namespace {

// Keeps one global state for message counts, first lines and callbacks, and turns it into the exit
// status when the run ends. Reporters first resolve a position, count the message, and only then
// print it if a message file is loaded, so the counts hold without one. ERfinish derives the
// status from the counts and passes it to ERexit, while ERfatal goes to ERexit directly with 3.
// ERexit cleans up once, then flushes and ends the process. The line and statement callbacks must
// be installed before messages can carry a position.
struct ErState {
  uint32_t errors = 0;
  uint32_t warnings = 0;
  uint32_t first_error_line = 0;
  uint32_t first_warning_line = 0;
  bool first_error = true;
  bool first_warning = true;
  int text_code = kTextAscii;
  uint32_t (*line_source)() = nullptr;
  CurrentStatementFn statement_source = nullptr;
  std::vector<void (*)()> finish_hooks;
  // Set on the first entry to ERexit, so a nested call skips the cleanup and goes on to end the
  // process.
  bool exiting = false;
};

ErState g_er;

uint32_t logical_line() { return g_er.line_source ? g_er.line_source() : 0; }

void note_line(bool& first, uint32_t& first_line, uint32_t line) {
  if (first) {
    first_line = line;
    first = false;
  } else if (line < first_line) {
    first_line = line;
  }
}

MsgArgs make_args(int64_t line, const char* file, const char* arg) {
  MsgArgs a;
  if (file) {
    a.has_file = true;
    a.file = file;
  }
  if (line >= 0) {
    a.has_line = true;
    a.line = static_cast<uint32_t>(line);
  }
  if (arg && *arg) a.texts.emplace_back(arg);
  return a;
}

}  // namespace

void ERset_line_source(uint32_t (*fn)()) { g_er.line_source = fn; }
void ERset_statement_source(CurrentStatementFn fn) { g_er.statement_source = fn; }
void ERadd_finish_hook(void (*fn)()) { g_er.finish_hooks.push_back(fn); }
int ERtext_code() { return g_er.text_code; }
void ERset_text_code(int code) { g_er.text_code = code; }

// The two position callbacks survive a reset. Everything else returns to its default, including
// the text code and the finish hooks, which must be registered again.
void ERreset() {
  auto line_source = g_er.line_source;
  auto statement_source = g_er.statement_source;
  g_er = ErState{};
  g_er.line_source = line_source;
  g_er.statement_source = statement_source;
}

// Counts before testing for the message file, so the exit status still reflects an error that
// could not be printed. A null result means that nothing was printed.
const MsgTableEntry* ERerror(uint32_t number, int64_t line, const char* file, const char* arg) {
  note_line(g_er.first_error, g_er.first_error_line, logical_line());
  ++g_er.errors;
  if (!MSGloaded()) return nullptr;
  return MSGprint(number, make_args(line, file, arg), kSevError);
}

const MsgTableEntry* ERwarning(uint32_t number, int min_level, int64_t line, const char* file,
                               const char* arg) {
  // A filtered warning is not counted either, so it can't affect the exit status: with level 1 in
  // force, a min_level of 2 is dropped here.
  if (static_cast<int64_t>(AMopt_warning_level()) < min_level) return nullptr;
  note_line(g_er.first_warning, g_er.first_warning_line, logical_line());
  ++g_er.warnings;
  if (!MSGloaded()) return nullptr;
  return MSGprint(number, make_args(line, file, arg), kSevWarning);
}

// Level 1 is a warning with minimum level 1, and level 2 is an error. Any other level is ignored
// and gives null.
const MsgTableEntry* ERmessage(uint32_t number, int level, int64_t line, const char* file,
                               const char* arg) {
  if (arg && !*arg) arg = nullptr;
  if (level == 1) return ERwarning(number, 1, line, file, arg);
  if (level == 2) return ERerror(number, line, file, arg);
  return nullptr;
}

const MsgTableEntry* ERfatal_msg(uint32_t number, const char* arg) {
  if (!MSGloaded()) return nullptr;
  return MSGprint(number, make_args(-1, nullptr, arg), kSevFatal);
}

// Bypasses ERfinish, so the finish hooks don't run, no completion line is printed and the counts
// have no say in the status.
void ERfatal(uint32_t number, const char* arg) {
  ERfatal_msg(number, arg);
  ERexit(3);
}

bool ERlist_text(const MsgTableEntry* entry, int level, int64_t line, const char* file,
                 const char* arg, std::string& out) {
  out.clear();
  if (!MSGloaded()) return false;
  out = MSGformat(entry, make_args(line, file, arg), level == 1 ? kSevWarning : kSevError);
  return true;
}

void ERcounts(uint32_t& warnings, uint32_t& errors) {
  warnings = g_er.warnings;
  errors = g_er.errors;
}

void ERfirst_lines(uint32_t& first_warning, uint32_t& first_error) {
  first_warning = g_er.first_warning ? 0 : g_er.first_warning_line;
  first_error = g_er.first_error ? 0 : g_er.first_error_line;
}

// Reports against the line before the logical one, with 0 as the floor. Unlike ERwarning it
// applies no warning level, and it sets the first line only if none has been noted yet.
void ERmessage_here(uint32_t number, int level) {
  const uint32_t l = logical_line();
  const uint32_t line = l > 0 ? l - 1 : 0;
  if (level == 1) {
    ++g_er.warnings;
    if (g_er.first_warning) note_line(g_er.first_warning, g_er.first_warning_line, line);
  } else if (level == 2) {
    ++g_er.errors;
    if (g_er.first_error) note_line(g_er.first_error, g_er.first_error_line, line);
  }
  if (MSGloaded()) MSGprint_noarg(number);
}

// Returns 0 only when a message was printed; a filtered warning, an unloaded message file or
// another level gives -1. The file pointer borrows from pos, which must outlive the calls below.
int ERreport(int level, uint32_t number, const char* arg, int min_warning_level) {
  StatementPosition pos;
  const bool known = g_er.statement_source && g_er.statement_source(pos);
  if (arg && !*arg) arg = nullptr;
  const int64_t line = known ? static_cast<int64_t>(pos.line) : -1;
  const char* file = known ? pos.file.c_str() : nullptr;
  const MsgTableEntry* e = nullptr;
  if (level == 1) {
    e = ERwarning(number, min_warning_level, line, file, arg);
  } else if (level == 2) {
    e = ERerror(number, line, file, arg);
  }
  if (!e) return -1;
  if (known && pos.messages) MSGattach(pos.messages, e, arg, pos.line, level);
  return 0;
}

// Prints from texts passed by the caller, so it works before any message file is loaded.
void ERput_text(const char* english, const char* japanese, const char* arg) {
  std::string line = g_er.text_code == kTextAscii ? english : cap_japanese(japanese, g_er.text_code);
  if (arg) {
    line += " (";
    line += arg;
    line += ")";
  }
  std::fprintf(g_run.out, "%s\n", line.c_str());
}

void ERopen_msgfile() {
  const std::string path = MSGdir() + MSGfile_name(g_er.text_code);
  if (MSGload(path) == 0) return;
  ERput_text("*** F9905A: Cannot open message file", "*** F9905A: メッセージファイルがオープンできません",
             nullptr);
  ERfatal(905);
}

// Only raises the flag; the run is not ended here.
void ERcancel() { g_cancel.store(1, std::memory_order_relaxed); }

void ERcompleted(bool errors) {
  const std::string* src = AMsrc_get(1);
  std::fprintf(g_run.out, "COMPLETED Assembler, %s%s\n", errors ? "FOUND ERRORS : " : "FOUND NO ERROR : ",
               src ? FILtest_path(*src).c_str() : "");
}

void ERfinish() {
  // Hooks run before the counts are read, so an error reported by a hook still changes the status.
  for (auto fn : g_er.finish_hooks) fn();
  int status = 0;
  // Errors outrank warnings: 1 error and 5 warnings give 2. Warnings alone give 1 only with
  // kOptWarnStatus, otherwise 0.
  if (g_er.errors) {
    status = 2;
  } else if (g_er.warnings && AMopt_given(kOptWarnStatus)) {
    status = 1;
  }
  if (AMopt_given(kOptCompletion)) ERcompleted(status >= 2);
  ERexit(status);
}

namespace {

void close_quietly(int slot) {
  if (std::FILE* fp = AMwork_stream(slot)) {
    AMwork_discard(slot);
    (void)fp;
  }
}

// Closes the stream before removing the file, since some platforms refuse to delete an open file.
void delete_slot(int slot) {
  close_quietly(slot);
  if (const char* name = AMwork_name(slot)) FILremove(name);
}

}  // namespace

void ERdel_workfile() {
  if (AMopt_given(kOptKeepTemp)) {
    std::fputs("undelete tmp file\n", g_run.out);
    for (int slot : {4, 5, 6, 7, 8, 9, 10, 12, 13, 14}) close_quietly(slot);
    return;
  }
  const bool preproc_result =
      AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile) || AMopt_given(kOptNoPreproc);
  // Slots 4 and 5 are closed but their files stay when one of the preprocessor options asks for
  // them.
  for (int slot : {4, 5}) {
    if (preproc_result) {
      close_quietly(slot);
    } else {
      delete_slot(slot);
    }
  }
  for (int slot : {10, 6, 7, 8, 9, 12}) delete_slot(slot);
  // The name-area work files of the object-format library, which a fatal
  // error or an interrupt can leave open while the object is written.
  for (int slot : {13, 14}) {
    if (AMwork_name(slot)) {
      delete_slot(slot);
      // Clearing the name makes a later call skip this slot.
      AMwork_setname(slot, nullptr);
    }
  }
  omf_close_name_area();
  omf_close_debug_name_area();
}

void ERexit(int status) {
  if (!g_er.exiting) {
    g_er.exiting = true;
    ERdel_workfile();
    // An object or list file still open was not completed: its temporary
    // file goes, and the file under its final name stays as it was.
    AMwork_discard(kSlotObject);
    AMwork_discard(kSlotList);
    CAPfree();
    MSGunload();
    // The statistics must be printed before the pool they describe is freed.
    if (g_run.memory_statistics) MEMprint_statistics();
    MEMpool_free();
  }
  std::fflush(g_run.out);
  // If the installed exit routine is absent or returns, std::exit still ends the process.
  if (g_run.exit_process) g_run.exit_process(status);
  std::exit(status);
}

}  // namespace kzasm
