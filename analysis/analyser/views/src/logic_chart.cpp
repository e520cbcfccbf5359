// The logic chart's document: the "#log" records read into chart lines,
// the drawing, the search and the logic database's staleness check.
#include "kzanalyser/logic_chart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

// Reads past the end give 0. The record walks below count on this: a cut-off length reads as 0 and
// fails their minimum-length checks. memcpy is used because the offsets need not be aligned.
int32_t Rd32(std::string_view s, size_t at) {
  if (at + 4 > s.size()) return 0;
  int32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
uint16_t Rd16(std::string_view s, size_t at) {
  if (at + 2 > s.size()) return 0;
  uint16_t v;
  std::memcpy(&v, s.data() + at, 2);
  return v;
}
// A zero-terminated text from at, ending at the end of s at the latest.
std::string_view Sz(std::string_view s, size_t at, size_t end) {
  end = std::min(end, s.size());
  if (at >= end) return {};
  const std::string_view t = s.substr(at, end - at);
  return t.substr(0, t.find('\0'));
}

// Folds ASCII letters only, whatever the locale.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// An empty pattern matches any text, even an empty one; Search turns an empty search text away
// before it gets here.
bool Contains(std::string_view text, std::string_view pattern, bool match_case) {
  if (pattern.size() > text.size()) return false;
  for (size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    size_t k = 0;
    for (; k < pattern.size(); ++k)
      if (match_case ? text[i + k] != pattern[k] : Fold(text[i + k]) != Fold(pattern[k])) break;
    if (k == pattern.size()) return true;
  }
  return false;
}

// With equal sizes Contains can only match at position 0, which makes this a whole-name comparison
// with the same case rule.
bool SameName(std::string_view name, std::string_view pattern, bool match_case) {
  return name.size() == pattern.size() && Contains(name, pattern, match_case);
}

// Fills one hole only: the first of "%s", "%1" and "%d", tried in that order, that the message
// has. A message without a hole comes back unchanged.
std::string Filled(std::string msg, const std::string& arg) {
  for (const char* hole : {"%s", "%1", "%d"})
    if (const size_t at = msg.find(hole); at != std::string::npos) {
      msg.replace(at, 2, arg);
      break;
    }
  return msg;
}

// The file name part of a recorded path (after its last '\' or '/').
std::string NamePart(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

}  // namespace

void LogicRecorder::Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) {
  char colour[8];
  // The mask keeps the number to six hex digits, which fit the buffer with their terminator.
  std::snprintf(colour, sizeof colour, "%06X", rgb & 0xFFFFFF);
  lines.push_back("TextOut " + std::to_string(x) + " " + std::to_string(y) + " \"" + std::string(text) + "\" " + colour);
}
void LogicRecorder::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width) {
  lines.push_back("Line " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
                  std::to_string(y2) + " " + std::to_string(width));
}
void LogicRecorder::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, int width) {
  lines.push_back("Ellipse " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                  std::to_string(b) + " " + std::to_string(width));
}

// log_ is only a view, into the shared buffer or into the entry's own record. buffer_ therefore
// has to be held for as long as log_ is read, and without a buffer the entry has to stay alive.
void CLogicDoc::SetBuffer(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer,
                          const std::string& output_folder) {
  entry_ = &entry;
  buffer_ = std::move(buffer);
  output_folder_ = output_folder;
  if (buffer_) {
    // A logic database: its head record, then the "#log" record.
    const std::string_view all(*buffer_);
    // The head record's length is also the offset of the record behind it. With a head of 32
    // bytes, the next length is read at 32 and the "#log" tag at 36.
    const int32_t head = Rd32(all, 0);
    const int32_t len = head >= 8 ? Rd32(all, static_cast<size_t>(head)) : 0;
    if (head >= 8 && len >= 8 && static_cast<size_t>(head) + static_cast<size_t>(len) <= all.size() &&
        all.substr(static_cast<size_t>(head) + 4, 4) == "#log")
      log_ = all.substr(static_cast<size_t>(head), static_cast<size_t>(len));
  } else {
    log_ = entry.log_record;
  }
}

// A null f is allowed and opens the chart without a start line. An undefined function is reported
// to the user, an external one is refused silently; in both cases the new buffer is already set.
// The result is false after loading only if there was no usable record, since a chart without
// lines still has its two head rows.
bool CLogicDoc::Open(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer, AnaFunction* f,
                     const std::string& source_path, const std::string& output_folder, bool in_header_list) {
  SetBuffer(entry, std::move(buffer), output_folder);
  if (f && !(f->flags & AnaFunction::kDefined)) {
    prompts_.Box(0x40, kMsgNotDefined, Filled(prompts_.Text(kMsgNotDefined), f->name));
    return false;
  }
  if (f && (f->flags & AnaFunction::kExternal)) return false;
  Retarget(f, source_path, in_header_list);
  return row_count_ > 0;
}

bool CLogicDoc::OpenRequest(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer,
                            const ClassSourceLocation& request, const std::string& output_folder,
                            bool in_header_list) {
  SetBuffer(entry, std::move(buffer), output_folder);
  RetargetRequest(request, in_header_list);
  return row_count_ > 0;
}

// Aims the chart at a class's definition instead of a function. request_mode_ lets LoadLogicLines
// look for the start line although function_ is null.
void CLogicDoc::RetargetRequest(const ClassSourceLocation& request, bool in_header_list) {
  request_mode_ = true;
  request_ = request;
  function_ = nullptr;
  function_name_.clear();
  source_path_ = request.definition_file;
  request_name_ = request.class_name;
  definition_line_ = request.line;
  // With mask 3, records that have flag bit 1 or 2 are left out on loading; in the header list
  // nothing is hidden. The mask has to be set before the load, which applies it.
  hide_mask = in_header_list ? 0 : 3;
  LoadLogicLines();
}

void CLogicDoc::Retarget(AnaFunction* f, const std::string& source_path, bool in_header_list) {
  request_mode_ = false;
  function_ = f;
  source_path_ = source_path;
  function_name_ = f ? f->name : std::string();
  definition_line_ = 0;
  // Without an item, or with one too short to hold offset 20, the definition line stays 0.
  if (f && f->item) {
    const std::string_view item(f->item, static_cast<size_t>(std::max(0, Rd32(std::string_view(f->item, 4), 0))));
    definition_line_ = Rd32(item, 20);
  }
  hide_mask = in_header_list ? 0 : 3;
  LoadLogicLines();
}

// Entries start at offset 16, each with its length, the file id at 8 and the name at 12, and a
// zero length ends them. With a single entry of 32 bytes the end mark is at 48 and the line
// section at 56. line_section_ is set only on success, and LoadLogicLines takes a value other than
// 0 to mean that the table has been read.
bool CLogicDoc::ReadFileTable() {
  files_.clear();
  size_t at = 16;
  while (true) {
    const int32_t len = Rd32(log_, at);
    // This has to come before the test for 0, because Rd32 also gives 0 past the end and a cut-off
    // table would pass for a finished one.
    if (at + 8 > log_.size()) return false;
    if (len == 0) break;
    if (len < 12 || at + static_cast<size_t>(len) > log_.size()) return false;
    LogicFileNode n;
    n.file_id = Rd32(log_, at + 8);
    n.name = std::string(Sz(log_, at + 12, at + static_cast<size_t>(len)));
    files_.insert(files_.begin(), std::move(n));  // each new node in front
    at += static_cast<size_t>(len);
  }
  line_section_ = at + 8;
  return true;
}

// Tries the recorded name as it is, then its native form if it looks like a Windows path, then the
// bare file name in the output folder. The caller owns the descriptor. Descriptor 0 is closed and
// not returned, because the node's fd uses 0 for "not open". The user is told once all attempts
// have failed.
int CLogicDoc::OpenSource(LogicFileNode& node) const {
  std::vector<std::string> tries{node.name};
  if (node.name.find('\\') != std::string::npos || (node.name.size() > 1 && node.name[1] == ':'))
    tries.push_back(kzsys::to_native(node.name));
  if (!output_folder_.empty()) tries.push_back(output_folder_ + "/" + NamePart(node.name));
  for (const std::string& path : tries) {
    if (path.empty()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd > 0) return fd;
    if (fd == 0) ::close(fd);
  }
  prompts_.Box(0x30, kMsgSourceMissing, Filled(prompts_.Text(kMsgSourceMissing), node.name));
  return -1;
}

// hits_ holds indexes into lines_ and grouped_ runs parallel to it, so all of this has to be
// cleared together, and before lines_ is rebuilt.
void CLogicDoc::ClearHits() {
  for (LogicLine& l : lines_) l.hit = false;
  hits_.clear();
  grouped_.clear();
  current_ = 0;
  groups_ = 0;
}

// Walks the line section block by block, turns each record that is kept into a LogicLine with its
// text read from the source file, and then marks the definition. Source files are opened on demand
// and all closed again before the method ends.
void CLogicDoc::LoadLogicLines() {
  ClearHits();
  lines_.clear();
  max_width_ = 4;
  row_count_ = 0;
  scroll_shift_ = 0;
  start_ = -1;
  if (log_.size() < 24 || (line_section_ == 0 && !ReadFileTable())) {
    prompts_.Box(0x30, kMsgNoLogicRecord, prompts_.Text(kMsgNoLogicRecord));
    return;
  }
  // Rows 0 and 1 belong to the chart's head, so line i gets row i + 2; Draw relies on this to find
  // its first line.
  row_count_ = 2;
  const int32_t section = Rd32(log_, line_section_);
  // If the section's length is not plausible, the blocks are read up to the end of the record.
  size_t end = log_.size();
  if (section >= 8 && line_section_ + static_cast<size_t>(section) <= log_.size())
    end = line_section_ + static_cast<size_t>(section);
  std::string text;  // the text of the record before
  for (size_t at = line_section_ + 8; at + 16 <= end;) {
    const int32_t block = Rd32(log_, at);
    if (block < 16 || at + static_cast<size_t>(block) > end) break;
    int32_t count = Rd32(log_, at + 12);
    // A block is a 16-byte head and records of 24 bytes. A block of 64 bytes has room for (64 -
    // 16) / 24 = 2 records, so a count of 5 is cut to 2.
    const int32_t room = (block - 16) / 24;
    if (count < 0 || count > room) count = room;
    // current is the file id last opened. skip is the include level from which records are
    // dropped; 32767 is above any one-byte level, so nothing is dropped.
    int32_t current = -1, skip = 32767;
    for (int32_t i = 0; i < count; ++i) {
      const std::string_view r = log_.substr(at + 16 + static_cast<size_t>(i) * 24, 24);
      const uint8_t kind = static_cast<uint8_t>(r[0]), nest = static_cast<uint8_t>(r[2]),
                    include = static_cast<uint8_t>(r[3]), flags = static_cast<uint8_t>(r[14]),
                    lsn = static_cast<uint8_t>(r[15]);
      const int32_t file_id = Rd32(r, 4), line = Rd32(r, 8), start = Rd32(r, 16), last = Rd32(r, 20);
      const uint16_t value = Rd16(r, 12);
      // After a file at level 2 could not be opened, records of level 2 and deeper are passed over
      // until one of level 1 or 0 comes. That one ends the skipping even if it is hidden itself.
      if (include >= skip) continue;
      skip = 32767;
      if (flags & hide_mask) continue;
      if (!show_plain && kind <= 1) continue;
      LogicFileNode* node = nullptr;
      for (LogicFileNode& n : files_)
        if (n.file_id == file_id) {
          node = &n;
          break;
        }
      if (file_id != current) {
        // Going back to a lower file id closes the files with higher ids: from 3 to 1, files 2 and
        // 3 are closed. Going up keeps the lower ones open, as they may be needed again.
        if (file_id < current)
          for (LogicFileNode& n : files_)
            if (n.file_id > file_id && n.fd > 0) {
              ::close(n.fd);
              n.fd = 0;
            }
        if (!node) continue;  // a file id the table lacks
        if (node->fd <= 0) node->fd = OpenSource(*node);
        if (node->fd < 0) {
          // The last line kept before the missing file carries the mark, and DrawLine shows it in
          // a colour of its own.
          if (!lines_.empty()) lines_.back().missing = true;
          current = -1;
          skip = include;
          continue;
        }
        current = file_id;
      }
      if (line != 0) {
        text.clear();
        // Keeps the text plus four columns for each nesting level within 1023. Nesting 10 leaves
        // 983 characters.
        const int32_t limit = std::max(0, 1023 - 4 * nest);
        struct stat st {};
        const int64_t size = node && node->fd > 0 && ::fstat(node->fd, &st) == 0 ? st.st_size : 0;
        if (start >= 0 && last >= start && start < size) {
          // start and last are both included: 100 to 119 is 20 bytes. The file's present size also
          // bounds the read, since the source may be shorter now than when it was recorded.
          const int64_t n = std::min<int64_t>({static_cast<int64_t>(last) - start + 1, limit, size - start});
          std::string raw(static_cast<size_t>(n), '\0');
          const ssize_t got = ::pread(node->fd, raw.data(), raw.size(), start);
          raw.resize(got > 0 ? static_cast<size_t>(got) : 0);
          for (char c : raw) {
            if (c == '\t') {
              // Tab stops count from the start of this text, not of the source line: "ab" and a
              // tab gives six blanks.
              const size_t pad = 8 - text.size() % 8;
              text.append(pad, ' ');
            } else {
              text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
            }
          }
          // Tabs can make the text longer than the bytes read, so the limit is applied again.
          if (text.size() > static_cast<size_t>(limit)) text.resize(static_cast<size_t>(limit));
        }
      }
      max_width_ = std::max(max_width_, static_cast<int32_t>(text.size()) + 4 * nest);
      LogicLine l;
      l.row = row_count_++;
      l.text = text;
      l.kind = kind;
      // Kinds 6 and 255 stand at the nesting level itself, all others one step deeper: at nesting
      // 2 the depths are 2 and 3.
      l.depth = (kind == 6 || kind == 255) ? nest : static_cast<uint8_t>(nest + 1);
      l.include = include;
      l.flags = flags;
      l.lsn = lsn;
      l.arrow = (flags & 0x40) != 0;
      l.file_id = file_id;
      l.line = line;
      l.value = value;
      lines_.push_back(std::move(l));
      // Only the first match becomes the start line. The file may match by its recorded name, its
      // converted name or, ignoring case, just its last part, so a source recorded under another
      // folder is still found.
      if (start_ < 0 && (function_ || request_mode_) && kind > 1 && line == definition_line_ && node &&
          (node->name == source_path_ || kzsys::from_native(node->name) == source_path_ ||
           EqualNoCaseMb(NamePart(kzsys::from_native(node->name)), NamePart(source_path_)))) {
        start_ = static_cast<int32_t>(lines_.size() - 1);
        lines_.back().bold = true;
      }
    }
    at += static_cast<size_t>(block);
  }
  for (LogicFileNode& n : files_) {
    if (n.fd > 0) ::close(n.fd);
    n.fd = 0;
  }
  if (start_ >= 0) {
    const LogicLine& s = lines_[static_cast<size_t>(start_)];
    // The bold run goes on over lines flagged 0x10 and over lines from the same source line and
    // include level, and ends at the first other line.
    for (size_t i = static_cast<size_t>(start_) + 1; i < lines_.size(); ++i) {
      LogicLine& l = lines_[i];
      if (!((l.flags & 0x10) || (l.line == s.line && l.include == s.include))) break;
      l.bold = true;
    }
  }
  // Finds the smallest shift that brings the row count into the 16-bit signed range. For 70000
  // rows, 70004 >> 1 is 35002, still too big, and a shift of 2 gives 17501.
  if (row_count_ > 32764)
    for (scroll_shift_ = 1; ((row_count_ + 4) >> scroll_shift_) > 32767;) ++scroll_shift_;
}

// The cross reference numbers files differently from the log, so the number is first translated
// through xref_file_id, which MarkName has to fill beforehand.
void CLogicDoc::MarkAt(int32_t xref_file, int32_t line) {
  int32_t file_id = 0;
  for (const LogicFileNode& n : files_)
    if (n.xref_file_id == xref_file) {
      file_id = n.file_id;
      break;
    }
  for (size_t i = 0; i < lines_.size(); ++i) {
    LogicLine& l = lines_[i];
    if (l.file_id != file_id || l.line < line) continue;
    // Takes the lines of one file to be in ascending order and stops at the first one past the
    // target. Several chart lines from the same source line are all reached before that.
    if (l.line > line) break;
    if (l.kind > 1) {
      l.hit = true;
      for (size_t k = i + 1; k < lines_.size() && (lines_[k].flags & 0x10); ++k) lines_[k].hit = true;
    }
  }
}

// Marks the lines where the name is recorded, in three passes: match the file numbers to the
// nodes, walk the cross-reference sections, then the macro record. It only sets hit; Search
// collects the marked lines afterwards.
void CLogicDoc::MarkName(const std::string& name) {
  const bool mc = match_case != 0;
  const std::string_view x = entry_ ? entry_->xref_record : std::string_view();
  // The file table of "#xre" (its first item): its numbers become the
  // nodes' xref ids. The sections are the items after it.
  const int32_t table = Rd32(x, 12) == 1 ? Rd32(x, 8) : 0;
  if (table < 0 || 8 + static_cast<size_t>(table) > x.size()) return;
  const size_t table_end = 8 + static_cast<size_t>(table);
  for (size_t at = 16; at + 12 <= table_end;) {
    const int32_t len = Rd32(x, at);
    if (len == 0) break;
    // A damaged file table ends the whole lookup, because the places found later could not be
    // matched to files. Damage in a section further on ends only the loop it is met in.
    if (len < 12 || at + static_cast<size_t>(len) > table_end) return;
    const std::string_view fname = Sz(x, at + 12, at + static_cast<size_t>(len));
    for (LogicFileNode& n : files_)
      if (n.name == fname || kzsys::from_native(n.name) == kzsys::from_native(fname)) n.xref_file_id = Rd32(x, at + 8);
    at += static_cast<size_t>(len);
  }
  for (size_t at = table_end; at + 8 <= x.size();) {
    const int32_t len = Rd32(x, at);
    if (len < 8 || at + static_cast<size_t>(len) > x.size()) break;
    const std::string_view section = x.substr(at, static_cast<size_t>(len));
    const int32_t kind = Rd32(section, 4);
    for (size_t e = 8; e + 16 <= section.size();) {
      const int32_t elen = Rd32(section, e);
      if (elen < 16 || e + static_cast<size_t>(elen) > section.size()) break;
      const std::string_view item = section.substr(e, static_cast<size_t>(elen));
      const int32_t nlen = Rd32(item, 8);
      // An entry of kind 49 holds a single place: file number at 12, line at 16 and the name at
      // 20. Other kinds hold a list of references.
      if (kind == 49) {
        if (nlen >= 0 && 20 + static_cast<size_t>(nlen) <= item.size() &&
            SameName(Sz(item, 20, 20 + static_cast<size_t>(nlen)), name, mc))
          MarkAt(Rd32(item, 12), Rd32(item, 16));
      } else {
        const int32_t tlen = Rd32(item, 12);
        // The name and type texts follow a 16-byte head, then the count, then references of 12
        // bytes. With lengths 8 and 4 the count is at 28 and the first reference at 32, its file
        // number at 34 and its line at 36.
        const size_t refs = 16 + static_cast<size_t>(std::max(0, nlen)) + static_cast<size_t>(std::max(0, tlen));
        if (nlen >= 0 && tlen >= 0 && refs + 4 <= item.size() &&
            SameName(Sz(item, 16, 16 + static_cast<size_t>(nlen)), name, mc)) {
          const int32_t count = Rd32(item, refs);
          // The entry's own size bounds the loop as well, so a count that is too large stops at
          // its end.
          for (int32_t k = 0; k >= 0 && k < count && refs + 4 + (static_cast<size_t>(k) + 1) * 12 <= item.size(); ++k) {
            const size_t r = refs + 4 + static_cast<size_t>(k) * 12;
            MarkAt(Rd16(item, r + 2), Rd32(item, r + 4));
          }
        }
      }
      e += static_cast<size_t>(elen);
    }
    at += static_cast<size_t>(len);
  }
  // The second top-level item of "#mac", laid out like kind 49; its
  // entries follow a zero word (where the cross reference reads them).
  const std::string_view m = entry_ ? entry_->mac_record : std::string_view();
  const int32_t first = Rd32(m, 8);
  if (first >= 8 && 8 + static_cast<size_t>(first) + 8 <= m.size()) {
    const size_t second = 8 + static_cast<size_t>(first);
    const int32_t len = Rd32(m, second);
    if (len >= 8 && second + static_cast<size_t>(len) <= m.size()) {
      const std::string_view item = m.substr(second, static_cast<size_t>(len));
      for (size_t e = 12; e + 20 <= item.size();) {
        const int32_t elen = Rd32(item, e);
        if (elen < 20 || e + static_cast<size_t>(elen) > item.size()) break;
        const std::string_view ent = item.substr(e, static_cast<size_t>(elen));
        const int32_t nlen = Rd32(ent, 8);
        if (nlen >= 0 && 20 + static_cast<size_t>(nlen) <= ent.size() &&
            SameName(Sz(ent, 20, 20 + static_cast<size_t>(nlen)), name, mc))
          MarkAt(Rd32(ent, 12), Rd32(ent, 16));
        e += static_cast<size_t>(elen);
      }
    }
  }
}

// Marks the matching lines, gathers them into groups and makes the first group at or below
// press_row the current one. The result is the number of groups, not of lines; 0 means an empty
// search text or no match.
int CLogicDoc::Search(int32_t press_row) {
  if (search_text.empty()) {
    prompts_.Box(0x40, kMsgSearchEmpty, prompts_.Text(kMsgSearchEmpty));
    return 0;
  }
  ClearHits();
  if (identifier_mode) {
    MarkName(search_text);
  } else {
    for (LogicLine& l : lines_)
      if (Contains(l.text, search_text, match_case != 0)) l.hit = true;
  }
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].hit) {
      // In identifier mode a hit joins the one before it if it is flagged 0x10 or comes from the
      // same line and include level, so a statement spread over several rows counts once. In text
      // mode each hit is its own group. The first hit always starts a group.
      const bool g = identifier_mode && !hits_.empty() &&
                     ((lines_[i].flags & 0x10) || (lines_[i].line == lines_[hits_.back()].line &&
                                                    lines_[i].include == lines_[hits_.back()].include));
      hits_.push_back(i);
      grouped_.push_back(g ? 1 : 0);
      if (!g) ++groups_;
    }
  if (hits_.empty()) {
    prompts_.Box(0x30, kMsgSearchMiss, Filled(prompts_.Text(kMsgSearchMiss), search_text));
    return 0;
  }
  last_found_text = search_text;
  // The last hit is the fallback if none is at or below press_row. With hits in rows 5, 9 and 20,
  // press_row 10 picks 20, and so does 30.
  current_ = hits_.size() - 1;
  for (size_t k = 0; k < hits_.size(); ++k)
    if (lines_[hits_[k]].row >= press_row) {
      current_ = k;
      break;
    }
  // Steps back to the head of the group, which InCurrentGroup needs as its starting point.
  for (size_t guard = 0; grouped_[current_] && guard < hits_.size(); ++guard) current_ = current_ == 0 ? hits_.size() - 1 : current_ - 1;
  char count[16];
  std::snprintf(count, sizeof count, "%d", groups_);
  prompts_.Box(0x40, kMsgSearchHits, Filled(prompts_.Text(kMsgSearchHits), count));
  return groups_;
}

int32_t CLogicDoc::NextGroup(bool forward) {
  if (hits_.empty()) return -1;
  const size_t n = hits_.size();
  // Wraps round at both ends. Adding n before taking 1 away keeps the unsigned index from running
  // below 0.
  auto step = [&] { current_ = forward ? (current_ + 1) % n : (current_ + n - 1) % n; };
  step();
  for (size_t guard = 0; grouped_[current_] && guard < n; ++guard) step();
  return current_row();
}

int32_t CLogicDoc::current_row() const { return hits_.empty() ? -1 : lines_[hits_[current_]].row; }

// Looks from the current hit up to the head of the next group, so it needs current_ to stand on a
// group's first hit, where Search and NextGroup leave it.
bool CLogicDoc::InCurrentGroup(size_t index) const {
  if (hits_.empty()) return false;
  for (size_t k = current_; k < hits_.size(); ++k) {
    if (k != current_ && !grouped_[k]) break;
    if (hits_[k] == index) return true;
  }
  return false;
}

std::string CLogicDoc::WordAt(int32_t row, int32_t column) const {
  if (row < 2 || row >= row_count_) return {};
  const LogicLine* l = nullptr;
  for (const LogicLine& x : lines_)
    if (x.row == row) {
      l = &x;
      break;
    }
  if (!l) return {};
  // Undoes DrawLine's layout: 17 prefix columns and 3 for each depth step. At depth 2 the text
  // starts at column 23, so column 25 is its byte 2.
  const int32_t c = column - (3 * l->depth + 17);
  const std::string& t = l->text;
  if (c < 0 || c >= static_cast<int32_t>(t.size())) return {};
  auto u = [&](size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0u; };
  auto word_char = [](unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_' || b == '#';
  };
  auto kana = [](unsigned char b) { return b >= 0xA0 && b <= 0xDF; };
  // The scan has to begin at the start of the text: in Shift_JIS a byte taken from the middle may
  // be the second half of a character and cannot be classed alone. Each pass takes a run of one
  // character class as a word.
  for (size_t i = 0; i < t.size() && static_cast<int32_t>(i) <= c;) {
    const unsigned char b = u(i);
    size_t end = i;
    bool token = true;
    if (word_char(b)) {
      while (end < t.size() && word_char(u(end))) ++end;
    } else if (kana(b)) {
      while (end < t.size() && kana(u(end))) ++end;
    } else if (b == 0x82 && u(i + 1) >= 0x4F && u(i + 1) <= 0xF2) {
      while (end + 1 < t.size() && u(end) == 0x82 && u(end + 1) >= 0x4F && u(end + 1) <= 0xF2) end += 2;
    } else if (b == 0x83 || (b == 0x81 && u(i + 1) == 0x5B)) {
      while (end + 1 < t.size() && (u(end) == 0x83 || (u(end) == 0x81 && u(end + 1) == 0x5B))) end += 2;
    } else if (b >= 0x88 && !kana(b)) {
      while (end + 1 < t.size() && u(end) > 0x88 && !kana(u(end))) end += 2;
      // The loop above does not accept 0x88 as a lead byte, so without this step such a character
      // would give an empty run.
      if (end == i) end = std::min(t.size(), i + 2);  // a lead byte 0x88 itself
    } else {
      token = false;
      end = b >= 0x80 ? std::min(t.size(), i + 2) : i + 1;
    }
    // end is the position after the word, so the column just behind it still selects it: in
    // "ab+c", byte 2 gives "ab".
    if (token && static_cast<int32_t>(end) >= c) return t.substr(i, end - i);
    i = end;
  }
  return {};
}

// first and last are rows, left and top the scroll position in cells; cw and lh turn cells into
// pixels. The head and the closing circle are drawn only if their rows are in range.
void CLogicDoc::Draw(LogicPainter& p, int32_t cw, int32_t lh, int32_t first, int32_t last, int32_t left,
                     int32_t top) const {
  const int32_t h = -left * cw;
  // The circle is lh wide and centred on column 17, where the chart's first vertical line runs.
  // With cw 8 and lh 16 it spans 129 to 145.
  const int32_t cl = h + (34 * cw - lh) / 2 + 1, cr = h + (lh + 34 * cw) / 2 + 1;
  const int32_t x0 = (17 - left) * cw;
  if (first <= 1) {
    p.Text(h, lh / 2 - top * lh, "(inc)(line)", 0x0000FF);
    p.Ellipse(cl, lh / 2 - top * lh, cr, 3 * lh / 2 - top * lh, 2);
    p.Line(x0, 3 * lh / 2 - top * lh, x0, (2 - top) * lh, 1);
    for (size_t i = 0; i < lines_.size() && lines_[i].row <= last; ++i) DrawLine(p, lines_[i], i, cw, lh, left, top);
  } else {
    // Rows run from 2 in list order: line i is row i + 2.
    for (size_t i = static_cast<size_t>(std::max(0, first - 2)); i < lines_.size() && lines_[i].row <= last; ++i)
      if (lines_[i].row >= first) DrawLine(p, lines_[i], i, cw, lh, left, top);
  }
  if (last >= row_count_) p.Ellipse(cl, (row_count_ - top) * lh, cr, (row_count_ - top + 1) * lh, 2);
}

void CLogicDoc::DrawLine(LogicPainter& p, const LogicLine& l, size_t index, int32_t cw, int32_t lh, int32_t left,
                         int32_t top) const {
  const int32_t y = (l.row - top) * lh;
  const int32_t x0 = (17 - left) * cw;
  // xt and xe are the left and right edge of the text. xe counts bytes, so a double-byte character
  // takes two cells.
  const int32_t xt = x0 + l.depth * 3 * cw;
  const int32_t xe = xt + cw * static_cast<int32_t>(l.text.size());
  p.Text(-left * cw, y + 1, LogicPrefix(l), 0);
  for (int32_t i = 1; i <= l.depth; ++i) {
    const int32_t x = x0 + (i - 1) * 3 * cw;
    // One vertical line for each depth step, drawn a pixel into the next row so that the rows join
    // up. Those scrolled off to the left are left out.
    if (x >= 0) p.Line(x, y, x, y + lh + 1, 1);
  }
  // Kind 255 is just a short stem and a small circle, without text, frame or arrow.
  if (l.kind == 255) {
    const int32_t m = y + (lh - cw) / 2;
    p.Line(xt, y, xt, m, 1);
    p.Ellipse(xt - cw / 2, m, xt - cw / 2 + cw, m + cw, 1);
    return;
  }
  if (!l.text.empty()) {
    uint32_t colour = 0;
    // A hit takes precedence over the missing-file colour, and the current group differs from the
    // other hits.
    if (l.hit) colour = InCurrentGroup(index) ? 0x008000 : 0xC00000;
    else if (l.missing) colour = 0xC0C000;
    p.Text(xt, y + 1, l.text, colour);
    // Bold is made by drawing the text a second time, one pixel to the right.
    if (l.bold || l.missing) p.Text(xt + 1, y + 1, l.text, colour);
  }
  // Flag 0x80 leaves out frame and connector. Kinds 4 and 5 get a box, kinds from 6 up a double
  // bracket on each side, and the rest only a connector.
  if (!(l.flags & 0x80)) {
    const int32_t mid = y + lh / 2;
    if (l.kind == 4 || l.kind == 5) {
      const int32_t a = xt - cw / 2, b = xe + cw / 2;
      p.Line(a, y + 1, a, y + lh - 1, 1);
      p.Line(a, y + lh - 1, b, y + lh - 1, 1);
      p.Line(b, y + lh - 1, b, y + 1, 1);
      p.Line(b, y + 1, a, y + 1, 1);
      if (l.kind == 4) p.Line(xt - cw / 2, mid, xt - 3 * cw, mid, 1);
    } else {
      if (l.kind >= 6) {
        const int32_t r = cw / 4;
        // bar is the upright's x, arm the end of its two short strokes, always on the side towards
        // the text. With cw 8 the left uprights are 2 and 8 pixels before the text.
        auto bracket = [&](int32_t bar, int32_t arm) {
          p.Line(arm, y, bar, y, 1);
          p.Line(bar, y, bar, y + lh, 1);
          p.Line(bar, y + lh, arm, y + lh, 1);
        };
        bracket(xt - r, xt + r);
        bracket(xt - cw, xt - cw + 2 * r);
        bracket(xe + r, xe - r);
        bracket(xe + cw, xe + cw - 2 * r);
      }
      // The connector runs to the vertical line of the innermost depth step, three cells to the
      // left. Rows flagged 0x10 go on from the row above and get none.
      if (l.kind != 6 && !(l.flags & 0x10)) p.Line(xt - cw, mid, xt - 3 * cw, mid, 1);
    }
  }
  if (l.arrow) {
    const int32_t len = static_cast<int32_t>(l.text.size());
    // This comes to xe + 6 * cw: the tip is six cells behind the text, and the five-cell shaft
    // leaves one cell free.
    const int32_t px = cw * (2 * (len + 3 * l.depth) + 47) / 2 - left * cw - cw / 2;
    const int32_t ym = y + lh / 2;
    p.Line(px, ym, px - cw / 2, ym - cw / 2, 1);
    p.Line(px - cw / 2, ym + cw / 2, px, ym, 1);
    p.Line(px, ym, px - 5 * cw, ym, 1);
  }
}

// The 17 characters are three fields of five with a blank between them. DrawLine and WordAt count
// on this width, so a change here has to be made there too.
std::string LogicPrefix(const LogicLine& l) {
  // Include level, line (its last five digits), value.
  char prefix[18];
  std::memset(prefix, ' ', 17);
  prefix[17] = 0;
  char field[16];
  if (l.include != 0) {
    std::snprintf(field, sizeof field, "%5d", l.include);
    std::memcpy(prefix, field, 5);
  }
  if (l.line != 0) {
    std::snprintf(field, sizeof field, "%05ld", static_cast<long>(l.line % 100000));
    std::memcpy(prefix + 6, field, 5);
  }
  // The flag stands for 65536 on top of the 16-bit value: value 10 prints as 65546. A flagged
  // value of 0 is still shown, while an unflagged 0 leaves the field blank.
  if (l.flags & 0x04) {
    std::snprintf(field, sizeof field, "%5ld", static_cast<long>(l.value) + 65536);
    std::memcpy(prefix + 12, field, 5);
  } else if (l.value != 0) {
    std::snprintf(field, sizeof field, "%5ld", static_cast<long>(l.value));
    std::memcpy(prefix + 12, field, 5);
  }
  return std::string(prefix, 17);
}

// For the folder "C:\out" and a file name of main.c this gives "C:\out\logic" and, in it, main.q.
// A name without a dot is kept as it is.
LogicPaths LogicDatabasePaths(const std::string& output_folder, const std::string& source) {
  LogicPaths p;
  p.folder = output_folder;
  if (!p.folder.empty() && p.folder.back() != '\\') p.folder += '\\';
  p.folder += "logic";
  std::string name = GetFileNameFromPath(source);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot + 1) + "q";
  p.database = p.folder + "\\" + name;
  return p;
}

// Returns 1 if the database has to be made and 0 if the present one can be used. If the logic
// folder is missing, it is created here, ready for the new database.
int CheckLogicDatabase(const std::string& source, const std::vector<std::string>& includes, const LogicPaths& paths) {
  int64_t source_time = 0;
  GetFileWriteTime(source, source_time);
  const std::string folder = kzsys::to_native(paths.folder);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::mkdir(folder.c_str(), 0777);
    return 1;
  }
  int64_t db_time = 0;
  if (!GetFileWriteTime(paths.database, db_time) || db_time == 0) return 1;
  // As old as its source: made again.
  if (!(source_time < db_time)) return 1;
  // An include file has to be strictly newer to count, unlike the source, where an equal time is
  // enough. With the database at 100, a source at 100 gives 1, but a source at 99 and an include
  // at 100 give 0. Includes whose time cannot be read are passed over.
  for (const std::string& inc : includes) {
    int64_t t = 0;
    if (GetFileWriteTime(inc, t) && db_time < t) return 1;
  }
  return 0;
}

}  // namespace kzanalyser
