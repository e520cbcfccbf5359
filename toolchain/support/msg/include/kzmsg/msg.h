// Numbered messages of the console tools: the binary message file of a tool
// (one per language), the common message line "*** E0104L: text", argument
// expansion, suppression by warning level, deferral of early messages to a
// work file, and what a fatal or out-of-memory message does to the tool.
//
// All state of one tool's messages lives in one MsgContext, which the tool
// owns for the whole process. Output streams, the clean-up routine and the
// routine that ends the process are settings, so that tests can capture the
// output and catch the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/files.h"

namespace kzmsg {

// Kinds of an argument slot.
inline constexpr uint8_t kMsgArgNumber = 0;
inline constexpr uint8_t kMsgArgString = 1;

// Number of argument slots a context keeps. Slot 0 is the line number,
// slot 1 the current file name, slots 2 and 3 the message's own strings.
inline constexpr int kMsgSlots = 8;

// A message line (without its newline) never exceeds this many characters.
inline constexpr size_t kMsgLineMax = 1024;

// First number that is never looked up in the message file.
inline constexpr uint32_t kMsgFirstBuiltin = 60000;

// Tag of the help block in the block area of a message file.
inline constexpr uint8_t kMsgHelpTag = 0xF3;

// One argument slot: a number, or a string (null counts as no text).
struct MsgArg {
  uint8_t kind = kMsgArgNumber;
  uint32_t number = 0;
  const char* text = nullptr;
};

// One loaded message. The level's units digit is the severity (0 I, 1 W,
// 2 E, 3 F), its tens digit the warning class used by suppression.
struct MsgEntry {
  uint8_t level = 0;
  uint16_t number = 0;
  uint16_t displayed = 0;
  std::string text;
};

// Value of the index-th string slot among the first count slots; null when
// there is none (a string slot holding null yields null too).
const char* msg_string_arg(int index, int count, std::span<const MsgArg> slots);
// Value of the index-th number slot among the first count slots; 0 when none.
uint32_t msg_number_arg(int index, int count, std::span<const MsgArg> slots);

// The built-in entry of 60000 (cannot open file) or 60001 (pre-link failed);
// null for any other number.
const MsgEntry* msg_builtin_entry(uint32_t number);

// Appends text to out with $d replaced by string slot d and #d by number
// slot d as "0x" and 8 upper-case hex digits. The line, counted from column
// (the characters already in the line), is cut at kMsgLineMax characters.
void msg_expand_text(size_t column, std::string& out, std::string_view text,
                     std::span<const MsgArg> slots, int count);

class MsgContext {
 public:
  MsgContext();
  ~MsgContext();
  MsgContext(const MsgContext&) = delete;
  MsgContext& operator=(const MsgContext&) = delete;

  // ---- Settings of the tool ----
  char tool_letter = 'L';
  // Message file stem; the files are <stem>_a.msg and <stem>_e.msg.
  std::string stem = "toolmsg604";
  // Tool root (kzsys::tool_root()); may be empty for a relative path.
  std::string tool_root;
  // Folder of the message file below the tool root.
  std::string lib_folder = "lib/604/";
  int warning_level = 1;
  // On while the tool reports about a position in an input (file(line)).
  bool position_prefix = false;
  // On from msg_load_table until msg_replay_file: msg_report defers.
  bool deferred = false;
  // Folder of the message work file; empty takes TMP, else the current
  // directory. The file name starts with work_prefix.
  std::string work_folder;
  std::string work_prefix = "_MSG";
  // Standard output (a test may put another stream here) and the tool's
  // list file, which receives a copy of every line when open.
  std::FILE* out = stdout;
  std::FILE* list_file = nullptr;
  // The tool's current phase; 20 and above count warnings and late errors.
  int phase = 0;
  // Clean-up run before the process ends on a fatal or out-of-memory
  // message, and the routine that ends it (std::exit by default; a test
  // replaces it, and the code copes when it returns).
  std::function<void()> cleanup;
  std::function<void(int)> exit_process;
  // Run at the end of msg_replay_file (the linker adds its message 940).
  std::function<void()> after_replay;

  // ---- Counters and results ----
  uint32_t error_count = 0;
  uint32_t warning_count = 0;
  uint32_t late_error_count = 0;  // errors from phase 20 on
  // Maximum severities of the phases 20, 30, 40, 50 and of all other
  // phases; the last one is the tool's exit status.
  int phase_max_severity[4] = {0, 0, 0, 0};
  int exit_status = 0;
  bool out_of_memory = false;
  bool table_loaded = false;

  // ---- Argument slots ----
  MsgArg args[kMsgSlots];
  // Stores a copy of text in a string slot (null leaves the slot empty).
  void msg_set_string(int slot, const char* text);
  void msg_set_number(int slot, uint32_t value);
  // Slot 0 back to line 0, slot 1 back to the empty file name.
  void msg_reset_args();

  // ---- Messages ----
  // Loads the message file chosen by KVLANG and turns deferral on. A file
  // that cannot be opened is reported as 60000 and ends the tool.
  void msg_load_table();
  // Reports a message with up to two strings (slots 2 and 3) or a number
  // shown in decimal as slot 2, deferred while deferral is on. Ends the tool
  // when the out-of-memory message has been raised. Returns the severity.
  int msg_report(uint32_t number, const char* first = nullptr, const char* second = nullptr,
                 int32_t value = 0);
  // Prints one message line and returns its severity, or 0 when suppressed.
  int msg_print(uint32_t number, std::span<const MsgArg> slots, int count, bool to_work_file);
  // The table entry of a number (binary search); null when absent.
  const MsgEntry* msg_find(uint32_t number) const;
  // Ends deferral: copies the message work file to the output and removes it.
  void msg_replay_file();
  // Prints the help block of the message file, if it has one.
  void msg_print_help();

  // ---- Queries ----
  const std::vector<MsgEntry>& table() const { return table_; }
  const std::string& message_file_path() const { return path_; }
  // Path of the message work file while it exists, else empty.
  const std::string& work_file_path() const { return work_.path; }
  bool converts_to_sjis() const { return to_sjis_; }
  bool has_help() const { return help_pos_ != 0; }

 private:
  bool load_file(std::FILE* fp);
  void write_line(const std::string& line, bool to_work_file);
  bool open_work_file();
  void account(int severity);
  void end_process(int status);
  // A native file name (UTF-8) in the code of the messages.
  std::string in_message_code(const char* file) const;

  std::vector<MsgEntry> table_;
  std::string path_;
  bool to_sjis_ = false;
  bool euc_ = false;  // the messages are EUC-JP
  uint32_t help_pos_ = 0;  // offset of the help block's length field
  kzsys::WorkFile work_;
  std::string store_[kMsgSlots];
  bool ending_ = false;
};

}  // namespace kzmsg
