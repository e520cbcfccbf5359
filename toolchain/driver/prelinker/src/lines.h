// Line reading shared by the option file, the listing and the
// instantiation files: lines of at most 65536 characters, LF or CR LF; and
// the deleter that closes their files.
#pragma once

#include <cstdio>
#include <string>

namespace kzprelink {

inline constexpr size_t kMaxLine = 65536;

enum class LineResult { kLine, kEnd, kTooLong };

// Reads the next line without its line end.
inline LineResult read_line(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() >= kMaxLine) return LineResult::kTooLong;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return LineResult::kEnd;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return LineResult::kLine;
}

// Closes a file held by a std::unique_ptr.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace kzprelink
