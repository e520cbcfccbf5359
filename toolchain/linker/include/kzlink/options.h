// objlink's options: the table of all options with their handlers, the
// joining of the command line into one option text, the default option
// file, option files, the scanner and the input list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kzlink {

// What the scanner hands a handler: the option text so far ("-" and the
// option name); a handler that reads a value appends a blank and the value
// text read, for messages and for the option record file.
struct OptionCall {
  std::string text;
};

// Takes the text after the option word (blanks skipped) and returns the
// position after what it consumed.
using OptionHandler = const char* (*)(const char* rest, OptionCall& call);

// Argument kinds for joining the command line.
enum : uint8_t {
  kArgPlain = 0,     // no value, or one plain word
  kArgList = 1,      // the next argument is a comma-separated list
  kArgNameValue = 2, // the next argument is a list of name=value items
};

struct LinkOptionEntry {
  const char* name;  // without the leading "-"
  OptionHandler handler;
  uint8_t arg_kind;
};

// The whole table, sorted by name in byte order.
std::span<const LinkOptionEntry> option_table();
// Binary search by exact name; null when absent.
const LinkOptionEntry* find_option(std::string_view name);

// The command-line arguments after the program name, joined into one text,
// each followed by a blank and quoted as its predecessor's kind asks.
struct JoinedCommandLine {
  std::string text;
  bool drop_default_file = false;  // "-Xdof" was one of the arguments
};
JoinedCommandLine join_command_line(int count, const char* const* args);

// Path of the default option file to read, or empty when there is none
// (no regular file there).
std::string default_option_file_path();

// Option defaults, as option processing begins.
void reset_option_defaults();
// Resets the defaults, reads the default option file unless suppressed and
// scans the joined command line.
void process_options(int argc, const char* const* argv);
// Reads one option file and scans it. With record set, the line "-f " and
// the path goes to the option record file once the file is open. Returns 0
// when the file was read, else 1 (after 113 or 115).
int read_option_file(const char* path, bool record = false);
// Scans an option text.
void scan_options(std::string_view text);
// Appends an input file (".obj" added, wildcards expanded, duplicates 130).
void add_input(const char* name);
// Completes the library directories from LIB604 and the tool root.
void add_library_directories_from_environment();

// Value readers shared with the area, fill and check-sum options.
// A word up to the next blank or tab outside double quotes, quotes dropped.
const char* read_option_word(const char* p, std::string& out);
// A value in which blanks and tabs around the given separators are dropped.
const char* read_spaced_value(const char* p, std::string& out, std::string_view separators);

}  // namespace kzlink
