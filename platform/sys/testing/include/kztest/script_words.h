// The words of a test aid's script line: blanks separate words; a word in
// double quotes may hold blanks and the escapes \r \n \t \\ \" \xHH. quote
// writes a text back in that form (bytes outside printable ASCII as \xHH,
// or kept when keep_high and they are 0x80 or above).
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

std::vector<ScriptWord> split_script_line(const std::string& line);
std::string quote_script_text(std::string_view s, bool keep_high);

}  // namespace kztest
