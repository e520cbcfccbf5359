// Cutting tool output into message lines.
#include "kzanalyser/tool_output.h"

namespace kzanalyser {

SplitResult SplitToolOutput(std::string_view text, int32_t& state) {
  SplitResult out;
  std::string line;
  size_t line_start = 0;  // the text position of the line's first byte
  const size_t n = text.size();
  auto end_line = [&](size_t next_start) {
    out.lines.push_back(line);
    line.clear();
    line_start = next_start;
  };
  size_t p;
  if (n >= 3 && text.substr(0, 3) == "***") {
    line = "***";
    state = 1;
    p = 3;
  } else {
    if (n > 0) line += text[0];
    state = 0;
    p = n > 0 ? 1 : 0;
  }
  while (p < n) {
    if (state == 0 && p + 2 < n && text.substr(p, 3) == "***") {
      // A message begins: the plain text before it is a line of its own
      // (none is made when nothing stands before it, as after a cut at ")").
      if (!line.empty()) end_line(p);
      line = "***";
      line_start = p;
      state = 1;
      p += 3;
      continue;
    }
    if (state == 1 && p + 1 < n && text[p] == ':' && text[p + 1] == ' ') {
      size_t j = line.rfind(')');
      if (j != std::string::npos) {
        // Cut after the ")" that closes the place; what follows is scanned
        // again as plain text.
        size_t text_j = line_start + j;
        line.resize(j + 1);
        end_line(text_j + 1);
        state = 0;
        p = text_j + 1;
        continue;
      }
      line += ": ";
      p += 2;
      continue;
    }
    if (state == 1 && text[p] == '\n') {
      line += '\n';
      end_line(p + 1);
      state = 0;
      ++p;
      continue;
    }
    if (line.size() >= kToolLineChars) end_line(p);
    line += text[p];
    ++p;
  }
  out.rest = line;
  return out;
}

ToolOutputLine MakeOutputLine(std::string_view text) {
  ToolOutputLine l;
  l.text = std::string(text.substr(0, 1023));
  l.jump = (text.size() >= 3 && text.substr(0, 3) == "***" &&
            (text.find(": ") != std::string_view::npos || text.find(')') != std::string_view::npos))
               ? 1
               : 0;
  return l;
}

void ToolOutputCollector::AppendToolOutput(std::string_view text, bool keep_partial) {
  pending_ += text;
  if (!pending_.empty()) {
    int32_t state = 0;
    SplitResult r = SplitToolOutput(pending_, state);
    for (const std::string& l : r.lines) sink_.append_line(MakeOutputLine(l));
    if (keep_partial) pending_ = r.rest;
    else sink_.append_line(MakeOutputLine(r.rest));
  }
  sink_.caret_to_end();
}

}  // namespace kzanalyser
