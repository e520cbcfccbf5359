// Small routines the console tools share: reading a KV-OMF record with the
// tool's messages, number scanning and formatting, copying into fixed
// fields, Shift-JIS aware path handling, wildcard expansion of input names
// and the EUC-JP to Shift-JIS conversion of texts.
//
// Double-byte rules are the fixed code page 932 ones of kzsys/text.h. A path
// separator is '/', ':' or '\' that is not the trail byte of a double-byte
// character; a lead byte counts as one only when a valid trail byte follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kzmsg {
class MsgContext;
}

namespace kztool {

// ---- KV-OMF input ----

// One input file of a tool as the record reader sees it.
struct ToolInput {
  std::string path;
  std::FILE* stream = nullptr;
  bool failed = false;
  // Offset of the record the last read started at (the output writer of
  // the linker uses it).
  int64_t record_offset = 0;
};

// Reads the next record of the input (omf_read_record). 0 on success. On an
// error the input is marked failed: checksum or end of file report message
// 138, a read error 115 (both with the path as file name, slot 1) and return
// the message's result; no memory reports 936; any other code comes back
// minus 10 without a message.
int tool_read_omf_record(kzmsg::MsgContext& msg, ToolInput& in, const uint8_t** body, int* type,
                         uint32_t* length);

// ---- Numbers and fixed fields ----

// First character that is not a blank or a tab.
const char* tool_skip_blanks(const char* text);
// 0-9 for digits, 10-15 for A-F and a-f, 16 for anything else.
int tool_hex_digit_value(int c);
// Parses "0x" (lower-case x) and hex digits, else decimal digits, at the
// start of text; no digits give 0. The value wraps. Returns the rest.
const char* tool_parse_number(uint32_t* value, const char* text);
// Status 1 with the value (high word 0) and the blanks after the number
// skipped when text starts with a decimal digit; else status 3, or 0 for an
// empty text, and text is returned unchanged.
const char* tool_scan_number(const char* text, uint32_t* value, uint32_t* high, int* status);
// Copies source with its terminator; returns its length.
size_t tool_copy_string(char* dest, const char* source);
// Copies at most width characters, pads the field to width with blanks and
// terminates it; returns the position of the terminator (field + width).
char* tool_copy_padded(char* field, const char* source, size_t width);
// The low 16 bits of value as exactly digits decimal digits (higher digits
// dropped) and a terminator; returns the position of the terminator.
char* tool_format_decimal(char* buffer, uint32_t value, int digits);
// "0x" and 8 upper-case hex digits and a terminator (11 bytes).
char* tool_format_hex32(char* buffer, uint32_t value);
// The 16-bit big-endian number at bytes.
uint16_t tool_read_be16(const uint8_t* bytes);

// ---- Double-byte text ----

// Converts a NUL-terminated EUC-JP text to Shift-JIS in place.
void tool_euc_to_sjis(char* text);
// Marks of every byte of text: 0 single, 1 lead, 2 trail.
std::vector<uint8_t> tool_mark_dbcs_bytes(std::string_view text);
// True when the last character of text is a lead byte with a valid trail.
bool tool_ends_in_dbcs(std::string_view text);

// ---- Paths ----

// Copies the directory part (up to and including the last separator) into
// directory and returns the file-name part; without a separator the
// directory is empty.
std::string_view tool_split_path(std::string_view path, std::string& directory);
// The part after the last separator (the whole path without one).
std::string_view tool_file_name_part(std::string_view path);
// Removes the last '.' of the file-name part and what follows; 1 when it
// did, 0 when the file-name part has no '.'.
int tool_strip_extension(std::string& path);
// Appends extension (with its '.') when the file-name part has no '.';
// 1 when it did.
int tool_add_default_extension(std::string& path, std::string_view extension);

// ---- Wildcards ----

// The name list a tool collects its inputs in.
class ToolNameList {
 public:
  virtual ~ToolNameList() = default;
  virtual size_t size() const = 0;
  // False when the list refuses the name.
  virtual bool add(const std::string& name) = 0;
  // Sorts the names first..last (inclusive) by the list's own order.
  virtual void sort(size_t first, size_t last) = 0;
};

// Case-insensitive name order of the tools: bytes compared as signed
// characters with a-z folded to upper case; a name that ends first is
// smaller.
int tool_name_compare_nocase(std::string_view a, std::string_view b);

// Adds every file (not folder) matching pattern, as the pattern's directory
// part joined with the name, in file-system order, and sorts the names this
// call added when there are two or more. 0, or 1 when memory runs out (936,
// deferred) or the list refuses a name.
int tool_expand_wildcards(kzmsg::MsgContext& msg, std::string_view pattern, ToolNameList& list);
// The same into a plain vector, sorted with tool_name_compare_nocase.
int tool_expand_wildcards(kzmsg::MsgContext& msg, std::string_view pattern,
                          std::vector<std::string>& names);

}  // namespace kztool
