// Tool output as the analyser's message window receives it: the text a
// tool prints is cut into lines of at most 1023 characters, "***" message
// lines kept whole and cut after the source place they name, and each line
// is sent as a ToolOutputLine (window message 2044) to an AnaMessageSink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzanalyser {

inline constexpr int kToolOutputMessage = 2044;
inline constexpr size_t kToolLineChars = 1022;  // a plain line ends before more

struct ToolOutputLine {
  std::string text;  // at most 1023 characters
  int32_t jump = 0;  // 1: a "***" message line that names a place
};

// Where output lines go (the message frame; a log in the test aid).
class AnaMessageSink {
 public:
  virtual ~AnaMessageSink() = default;
  virtual void append_line(const ToolOutputLine& line) = 0;
  virtual void caret_to_end() {}
};

// The complete lines of text, in order, and the rest (possibly empty).
// state: 1 while the text being cut belongs to a "***" message; set from
// the text's first characters. There is no limit on the number of lines.
struct SplitResult {
  std::vector<std::string> lines;
  std::string rest;
};
SplitResult SplitToolOutput(std::string_view text, int32_t& state);

// The record of one line: jump flag 1 when the text is at least 3
// characters, begins with "***" and holds ": " or ")".
ToolOutputLine MakeOutputLine(std::string_view text);

// The application's pending tool output: AppendToolOutput adds the text,
// sends every complete line and, unless keep_partial, the rest too (the
// pending text is then kept for the caller to empty); with keep_partial the
// rest stays pending and is not sent.
class ToolOutputCollector {
 public:
  explicit ToolOutputCollector(AnaMessageSink& sink) : sink_(sink) {}
  void AppendToolOutput(std::string_view text, bool keep_partial);
  const std::string& pending() const { return pending_; }
  void clear() { pending_.clear(); }

 private:
  AnaMessageSink& sink_;
  std::string pending_;
};

}  // namespace kzanalyser
