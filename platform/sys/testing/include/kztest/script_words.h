// The words of a test aid's script line: blanks separate words; a word in
// double quotes may hold blanks and the escapes of the aid's rule (by
// default \r \n \t \\ \" \xHH, any other refused). quote writes a text
// back in that form (bytes outside printable ASCII as \xHH, or kept when
// keep_high and they are 0x80 or above).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kztest {

struct ScriptWord {
  std::string text;
  bool quoted = false;
};

// Thrown by split_script_line for a line that is not well formed.
struct ScriptLineError {
  std::string what;
};

// The escapes a quoted word takes.
enum class ScriptEscapes {
  all,         // \r \n \t \\ \" \xHH; any other backslash refused
  c_kept,      // \r \n \t \\ \"; any other backslash kept as written
  quotes_kept  // \\ \" only; any other backslash kept as written
};

// A line's rule: its escapes, and whether a word may follow a closing
// quotation mark straight away (`"";` is two words) or is refused.
struct ScriptSyntax {
  ScriptEscapes escapes = ScriptEscapes::all;
  bool touching_words = false;
};

std::vector<ScriptWord> split_script_line(const std::string& line, ScriptSyntax syntax = {});
// The words' texts alone; false with the reason in *error.
bool split_script_words(const std::string& line, std::vector<std::string>* words, std::string* error,
                        ScriptSyntax syntax = {});
std::string quote_script_text(std::string_view s, bool keep_high);

}  // namespace kztest
