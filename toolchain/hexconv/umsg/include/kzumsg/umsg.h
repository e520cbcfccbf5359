// The utility message module shared by the librarian and the hex-format
// converters: the message file toolmsg_a.msg / toolmsg_e.msg in the tool
// root's lib/ folder, the look-up of numbered messages, the printed message
// line with its argument expansion, suppression of warning classes, deferral
// of early messages to a work file, the help block, and the small text
// helpers the same tools share.
//
// One message file serves every user: the librarian loads the entries
// marked '@' and the help block tagged 0xF4, the converters those marked 'P'
// and the block tagged 0xF5. The UMsgLayout of a tool names its marker, the
// header fields whose sum is its entry count, its help tag, its line limit
// and the form of its line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kzumsg {

// ---- Arguments ----

inline constexpr uint8_t kUMsgArgNumber = 0;
inline constexpr uint8_t kUMsgArgString = 1;

// One argument of a message. By convention the list starts with the number
// slot 0 (a line number, 0 for none) and the string slot 1 (a file name, ""
// for none); the message's own arguments follow.
struct UMsgArg {
  uint8_t kind = kUMsgArgNumber;
  uint32_t number = 0;
  std::string text;
};

UMsgArg umsg_num(uint32_t value);
UMsgArg umsg_str(std::string_view text);
// The standard list: number 0, string "", then the given arguments.
std::vector<UMsgArg> umsg_args(std::initializer_list<UMsgArg> own = {});

// The n-th argument of kind string, counted from 0; null when there is none.
const char* msg_string_arg(int n, std::span<const UMsgArg> args);
// The n-th argument of kind number; false (value 0) when there is none.
bool msg_number_arg(int n, std::span<const UMsgArg> args, uint32_t* value);

// ---- Message file ----

// One loaded message: level (units digit the severity 0 I, 1 W, 2 E, 3 F;
// tens the warning class), the look-up number, the printed number, the text.
struct UMsgEntry {
  uint8_t level = 0;
  uint16_t number = 0;
  uint16_t displayed = 0;
  std::string text;
};

struct UMsgLayout {
  uint8_t marker;            // entries with this first byte are loaded
  size_t count_offset[2];    // 16-bit header fields that add up to the count
  uint8_t help_tag;          // tag of the help block in the block area
  size_t line_max;           // longest message line, in characters
  bool position_prefix;      // "file(line) " before the severity letter
};

extern const UMsgLayout kUMsgLibrarian;  // '@', 16 + 24, 0xF4, 8191, prefix
extern const UMsgLayout kUMsgConverter;  // 'P', 16 + 26, 0xF5, 1023

inline constexpr size_t kUMsgHeaderSize = 48;
inline constexpr size_t kUMsgBlockField = 46;  // block area offset / 256
inline constexpr uint32_t kUMsgFirstBuiltin = 60000;

// True when KVLANG asks for Japanese ("EUC" or "SJIS", compared exactly).
bool umsg_kvlang_japanese();
// True when KVLANG is exactly "SJIS" (texts converted from EUC-JP).
bool umsg_kvlang_sjis();
// <root>lib/toolmsg_a.msg, or toolmsg_e.msg for Japanese; root ends in '/'.
std::string umsg_file_path(const std::string& tool_root);

// Built-in entries 60000 (cannot open a file, shown 9998), 60001 and 60002
// (insufficient memory, shown 9001); null for any other number.
const UMsgEntry* umsg_builtin_entry(uint32_t number);

enum class UMsgLoad { ok, cannot_open, short_read, no_memory };

// The entries of one layout, read from one message file.
class UMsgTable {
 public:
  UMsgLoad load(const std::string& path, const UMsgLayout& layout, bool to_sjis);
  // Binary search by message number; null when absent.
  const UMsgEntry* find(uint32_t number) const;
  // Reads the help block; false when the file has none. The text is
  // converted to Shift-JIS when the table was loaded so.
  bool read_help(std::string& text) const;
  bool has_help() const { return help_pos_ != 0; }
  void clear();
  const std::vector<UMsgEntry>& entries() const { return entries_; }
  const std::string& path() const { return path_; }

 private:
  std::vector<UMsgEntry> entries_;
  std::string path_;
  uint32_t help_pos_ = 0;  // offset just after the help tag
  bool to_sjis_ = false;
};

// Expands text into line: "$d" becomes string argument d (nothing when
// absent), "#d" number argument d as "0x" and 8 upper-case hex digits; a '$'
// or '#' without a digit stays. Expansion stops when the line reaches
// line_max characters.
void umsg_expand_text(std::string& line, std::string_view text, std::span<const UMsgArg> args,
                      size_t line_max);

// The line of an unknown message number (without its line ends).
inline constexpr const char* kUMsgInternalError = "*** F9999U: Internal Error (Error Message Table)";

// ---- Process state of one tool ----

class UMsgContext {
 public:
  explicit UMsgContext(const UMsgLayout& layout) : layout_(layout) {}
  ~UMsgContext();
  UMsgContext(const UMsgContext&) = delete;
  UMsgContext& operator=(const UMsgContext&) = delete;

  char tool_letter = 'U';
  // Entries of severity 0 or 1 whose level is at least 10 times this are
  // not printed.
  int warning_threshold = 1;
  // Warnings count toward the highest severity only when this is on.
  bool count_warnings = false;
  std::FILE* out = stdout;
  // Every printed line is also written here when set.
  std::FILE* copy = nullptr;
  // Highest severity counted so far; the tool's exit status.
  int highest = 0;

  // Loads the message file of the tool root chosen by KVLANG. A file that
  // cannot be opened prints 60000 with its path, at once (60002 or 60001
  // when memory runs out); false then, with the highest severity raised.
  bool load_table(const std::string& tool_root, uint32_t memory_message = 60002);
  const UMsgTable& table() const { return table_; }
  void free_table() { table_.clear(); }

  // Formats the line of a message without printing it; severity gets the
  // message's severity, or -1 when the entry is suppressed.
  std::string format(uint32_t number, std::span<const UMsgArg> args, int* severity) const;
  // Prints one message (to the deferred-message file when deferred) and
  // returns its severity; 0 for a suppressed one.
  int print(uint32_t number, std::span<const UMsgArg> args, bool deferred = false);
  // Shorthand for print with the standard argument list.
  int report(uint32_t number, std::initializer_list<UMsgArg> own = {}, bool deferred = false);

  // Reserves the deferred-message file ("__XXXXXX" in folder, empty for the
  // current directory); false when it cannot be made.
  bool reserve_deferred(const std::string& folder);
  const std::string& deferred_path() const { return deferred_path_; }
  // Copies the deferred-message file to the output line by line and deletes
  // it (keeps it when keep is set).
  void replay_deferred(bool keep = false);
  // Deletes the deferred-message file unless keep is set.
  void remove_deferred(bool keep = false);

  // Prints the help block; 0, or 936 reported when memory runs out.
  void print_help();

 private:
  void emit(const std::string& line, bool deferred);

  const UMsgLayout& layout_;
  UMsgTable table_;
  std::string deferred_path_;
  std::FILE* deferred_fp_ = nullptr;
};

// ---- Text helpers ----

// Converts a NUL-terminated EUC-JP text to Shift-JIS in place.
void tool_euc_to_sjis(char* text);
// "0x" and eight upper-case hex digits, NUL-terminated (11 bytes).
char* tool_format_hex32(char* out, uint32_t value);
// 0-9, 10-15 for A-F and a-f, 16 for anything else.
int tool_hex_digit_value(int c);
// Decimal digits, or "0x"/"0X" and hex digits; the whole text must be the
// number. 0 on success, 1 otherwise; an empty text is 0 with value 0.
int tool_parse_whole_number(const char* text, uint32_t* value);
// Skips blanks and tabs, adding one to *counter (when given) per character.
const char* tool_skip_blanks_counted(const char* text, uint32_t* counter);
uint32_t tool_read_be32(const uint8_t* bytes);
// Writes value big-endian; returns the position after the four bytes.
uint8_t* tool_write_be32(uint8_t* out, uint32_t value);
// Copies text and returns the position of the terminating NUL in out.
char* tool_copy_string_end(char* out, const char* text);
// Copies a file name, in double quotes when it holds a blank or a tab;
// returns the end of the copy (its NUL).
char* tool_copy_quoted(char* out, const char* name);
// Removes the double quotes of path, ends it at the first blank or tab
// outside quotes, then appends extension when the last path component has
// no '.'.
void tool_default_extension(std::string& path, std::string_view extension);
// The folder part up to and including the last separator goes to folder;
// returns the file-name part. Separators are '/', and ':' and '\' that are
// not the trail byte of a double-byte character.
std::string_view tool_split_directory(std::string_view path, std::string& folder);
// The folder part of the program's path.
std::string tool_program_directory(std::string_view program_path);
// Creates a new empty file "__XXXXXX" (made unique) in folder, or in the
// current directory when folder is empty; returns its name, empty on
// failure.
std::string tool_make_temp_name(const std::string& folder);

}  // namespace kzumsg
