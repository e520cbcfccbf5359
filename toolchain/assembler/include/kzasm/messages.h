// The assembler's numbered messages: its message file (asm604_a.msg,
// asm604_s.msg, asm604_e.msg), the message line "*** file(line) E4012A: text"
// with its arguments, the per-statement message records the listing prints,
// and the ER layer over them: error and warning counts, the first error and
// warning lines, the warning level, fatal errors, the completion line, the
// exit status and the end of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzasm {

// ---- Message file ----
inline constexpr const char* kMsgFileEnglish = "asm604_a.msg";
inline constexpr const char* kMsgFileSjis = "asm604_s.msg";
inline constexpr const char* kMsgFileEuc = "asm604_e.msg";
inline constexpr size_t kMsgHeaderSize = 48;

// Text codes: the message language.
inline constexpr int kTextAscii = 0;
inline constexpr int kTextSjis = 1;
inline constexpr int kTextEuc = 2;

// Severities and the letters they print with.
inline constexpr int kSevInfo = 0;
inline constexpr int kSevWarning = 1;
inline constexpr int kSevError = 2;
inline constexpr int kSevFatal = 3;

struct MsgTableEntry {
  uint8_t kind = 0;        // the severity the message normally has
  uint16_t number = 0;     // lookup key
  uint16_t display = 0;    // printed number, before the severity's base
  std::string text;        // in the file's character code
};

// Arguments of a message: text item 0 is the file name and number item 0
// the line of the position; texts[k] is text item k + 1 and numbers[k]
// number item k + 1.
struct MsgArgs {
  bool has_file = false;
  std::string file;
  bool has_line = false;
  uint32_t line = 0;
  std::vector<std::string> texts;
  std::vector<uint32_t> numbers;
};

// The file name for a given text code.
const char* MSGfile_name(int text_code);
// Builds the table from the file: 0, or -1 when it cannot be opened or is
// malformed (then no table is kept).
int MSGload(const std::string& path);
void MSGunload();
bool MSGloaded();
// Binary search of the table; null when the number is not in it.
const MsgTableEntry* MSGfind(uint32_t number);
// The message line without its line end. An absent number gives the
// internal-error line.
std::string MSGformat(const MsgTableEntry* entry, const MsgArgs& args, int severity);
// Prints the line and a line end to the run's output; returns the entry,
// or null when the number is not in the table (the internal-error line is
// printed then). Prints nothing while no table is loaded.
const MsgTableEntry* MSGprint(uint32_t number, const MsgArgs& args, int severity);
// Prints a message without arguments at its table kind.
const MsgTableEntry* MSGprint_noarg(uint32_t number);
// The directory of the message files: MSG604 when asm604_a.msg is there,
// else the library directory when it is there, else the program directory.
std::string MSGdir();
inline constexpr const char* kMsgInternalErrorLine =
    "*** F9999A: Internal Error ( Error Message Table )";

// ---- Statement message records ----
// A message issued while a statement was processed, kept for the listing.
struct StmtMessage {
  StmtMessage* next = nullptr;
  const MsgTableEntry* entry = nullptr;
  std::string text;      // copy of the message's text argument
  bool has_text = false;
  uint32_t line = 0;
  int severity = kSevError;  // 1 warning, 2 error
};

// Where the statement being processed stands, as the statement list tells.
struct StatementPosition {
  uint32_t line = 0;
  std::string file;
  // The message list of the statement the record goes to (the predecessor
  // of an empty continuation node); null keeps no record.
  StmtMessage** messages = nullptr;
};
using CurrentStatementFn = bool (*)(StatementPosition& out);
// Installed by the statement list; without it messages carry no position
// and no record is kept.
void ERset_statement_source(CurrentStatementFn fn);
// Appends a record at the end of a statement's list.
StmtMessage* MSGattach(StmtMessage** list, const MsgTableEntry* entry, const char* text,
                       uint32_t line, int severity);
void MSGfree_records(StmtMessage*& list);

// ---- ER layer ----
// The logical line of the statement walk or reader, for the first error and
// warning lines (installed by the statement list; 0 without it).
void ERset_line_source(uint32_t (*fn)());
// Level 1 through ERwarning (minimum level 1), 2 through ERerror; other
// levels report nothing. An empty argument counts as none.
const MsgTableEntry* ERmessage(uint32_t number, int level, int64_t line, const char* file,
                               const char* arg);
// A line below 0 means no position line; a null file no file name.
const MsgTableEntry* ERerror(uint32_t number, int64_t line, const char* file, const char* arg);
const MsgTableEntry* ERwarning(uint32_t number, int min_level, int64_t line, const char* file,
                               const char* arg);
const MsgTableEntry* ERfatal_msg(uint32_t number, const char* arg);
[[noreturn]] void ERfatal(uint32_t number, const char* arg = nullptr);
// The listing's message line (level 1 a warning, others an error); "" and
// false without a table.
bool ERlist_text(const MsgTableEntry* entry, int level, int64_t line, const char* file,
                 const char* arg, std::string& out);
void ERcounts(uint32_t& warnings, uint32_t& errors);
void ERfirst_lines(uint32_t& first_warning, uint32_t& first_error);
// Reports a message without arguments at the last logical line read.
void ERmessage_here(uint32_t number, int level);
// Reports for the current statement and attaches the record; warnings
// above the -w level are neither printed nor attached. Returns -1 when
// nothing was printed, else 0.
int ERreport(int level, uint32_t number, const char* arg, int min_warning_level = 1);
// Loads the message file of the current text code; on failure prints the
// F9905A line and ends the run with status 3.
void ERopen_msgfile();
// Prints a two-language text (UTF-8 literals) in the message language,
// with " (arg)" appended when an argument is given.
void ERput_text(const char* english, const char* japanese, const char* arg);
void ERcancel();
[[noreturn]] void ERfinish();
void ERcompleted(bool errors);
[[noreturn]] void ERexit(int status);
void ERdel_workfile();
// Routines run by ERfinish before the counters are read (frees of the
// front end, the debug-directive types and the like).
void ERadd_finish_hook(void (*fn)());
// The message language of the ER layer.
int ERtext_code();
void ERset_text_code(int code);
// Resets counters and first lines (for a new run in tests).
void ERreset();

}  // namespace kzasm
