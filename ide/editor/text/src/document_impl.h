// Private state of EditDocument shared by its source files.
#pragma once

#include <string>
#include <vector>

#include "kzedtext/document.h"
#include "store.h"

namespace kzedtext {

struct EditDocument::Impl {
  detail::GapText text;
  detail::LineTable lines;
  SearchBuffers search;
  std::string frame;             // the framed line of a search
  std::vector<uint32_t> starts;  // scratch of the line rebuild
  std::vector<CommentRange> ranges;  // scratch of the comment scanner
  bool one_line = false;  // the edit stays inside one line and adds no line break

  // Length of line i without its line break (LF, or CR LF).
  uint32_t line_length(size_t i) const {
    const uint32_t s = lines.start(i);
    if (i + 1 >= lines.count()) return text.size() - s;
    uint32_t e = lines.start(i + 1) - 1;  // the LF
    if (e > s && text.at(e - 1) == '\r') --e;
    return e - s;
  }
};

struct EditDocument::FindState {
  unsigned flags = 0;
  int32_t direction = 1;
  int32_t start_pos = 0;
  uint32_t match_start = 0, match_end = 0;
  bool replacing = false;
  bool replace_pending = false;  // a find dialog's Replace came during the search
  std::string pattern, replacement;
  uint8_t empty_flags = 0;
};

}  // namespace kzedtext
