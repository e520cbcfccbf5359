// The logic chart of a source without a window: the "#log" records of an
// analysis database (the C database's own, or a C++ source's logic
// database in "logic/") read into chart lines with their source text, the
// drawing of the chart onto a small painter, the search (text or
// identifier) with its ring of hit groups, the word under a press, and
// the logic database's staleness check. Every length, count and offset of
// a record is checked against its record and the source's size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzanalyser/model.h"

namespace kzanalyser {

inline constexpr int kTextLogicTitle = 2032;
inline constexpr int kMsgNotDefined = 2077;
inline constexpr int kMsgNoLogicRecord = 2078;
inline constexpr int kMsgSourceMissing = 2079;
inline constexpr int kMsgSearchEmpty = 2080;
inline constexpr int kMsgSearchHits = 2081;
inline constexpr int kMsgSearchMiss = 2082;
inline constexpr int kMsgLogicOpenFailed = 2298;
inline constexpr int kMsgLogicReadFailed = 2299;
inline constexpr int kMsgLogicJobDone = 2303;
inline constexpr int kMsgLogicJobFailed = 2307;
inline constexpr int kMsgLogicJobRunning = 2699;

struct LogicFileNode {
  std::string name;  // as recorded (native)
  int32_t file_id = 0;
  int32_t xref_file_id = 0;
  int fd = 0;  // 0 closed, -1 failed
};

struct LogicLine {
  int32_t row = 0;
  std::string text;
  uint8_t kind = 0, depth = 0, include = 0, flags = 0, lsn = 0;
  bool arrow = false;  // flags 0x40: LogicArrowLine
  bool hit = false, bold = false, missing = false;
  int32_t file_id = 0, line = 0, value = 0;
};

// The 17 columns before a line's structure: include level, line, value.
std::string LogicPrefix(const LogicLine& l);

// What the chart draws on (colours 0xRRGGBB, pen widths 1 or 2).
class LogicPainter {
 public:
  virtual ~LogicPainter() = default;
  virtual void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) = 0;
  virtual void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width) = 0;
  virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, int width) = 0;
};
// Lines "TextOut X Y "TEXT" RRGGBB", "Line X1 Y1 X2 Y2 W", "Ellipse L T R B W".
class LogicRecorder : public LogicPainter {
 public:
  std::vector<std::string> lines;
  void Text(int32_t x, int32_t y, std::string_view text, uint32_t rgb) override;
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int width) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b, int width) override;
};

// The boxes of the chart (message id, its text filled in).
class LogicPrompts {
 public:
  virtual ~LogicPrompts() = default;
  virtual std::string Text(int id) = 0;
  virtual int Box(int kind, int id, const std::string& text) = 0;
};

class CLogicDoc {
 public:
  explicit CLogicDoc(LogicPrompts& prompts) : prompts_(prompts) {}

  // The chart of function f (null: the source's first line) over the
  // "#log" record: the C database's own (buffer null) or the one of a
  // logic database file (the whole file, shared with the other charts of
  // it). output_folder: where a source is looked for by its name when its
  // recorded path cannot be opened (native). in_header_list: the source is
  // a header of the project (nothing hidden then). False (after its box)
  // when no chart can be shown.
  bool Open(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer, AnaFunction* f,
            const std::string& source_path, const std::string& output_folder, bool in_header_list);
  // The chart of a class source request (request mode): positioned at the
  // class's line of its definition file.
  bool OpenRequest(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer, const ClassSourceLocation& request,
                   const std::string& output_folder, bool in_header_list);
  // Another function of the same database (RetargetLogicChart; request
  // mode ends).
  void Retarget(AnaFunction* f, const std::string& source_path, bool in_header_list);
  // Another class of the same database (RetargetLogicRequest).
  void RetargetRequest(const ClassSourceLocation& request, bool in_header_list);
  void LoadLogicLines();

  const std::vector<LogicLine>& lines() const { return lines_; }
  const std::vector<LogicFileNode>& files() const { return files_; }
  int32_t row_count() const { return row_count_; }
  int32_t max_width() const { return max_width_; }
  int32_t scroll_shift() const { return scroll_shift_; }
  const LogicLine* start_line() const { return start_ < 0 ? nullptr : &lines_[static_cast<size_t>(start_)]; }
  AnaFunction* function() const { return function_; }
  AnaFileEntry* entry() const { return entry_; }
  const std::string& source_path() const { return source_path_; }
  const std::string& function_name() const { return function_name_; }
  bool request_mode() const { return request_mode_; }
  // The chart's own copy of its class source request (null: none).
  const ClassSourceLocation* request() const { return request_ ? &*request_ : nullptr; }
  const std::string& request_name() const { return request_name_; }
  int32_t definition_line() const { return definition_line_; }

  int32_t show_plain = 1;
  uint8_t hide_mask = 3;
  int32_t identifier_mode = 0, match_case = 0;
  char language_mark = 'C';
  std::string search_text, last_found_text;

  // The search of the text (identifier mode: as a whole name in "#xre"
  // and "#mac"); press_row: the row of the last press. The hits' groups,
  // 0 after its box (an empty text, no hit).
  int Search(int32_t press_row);
  // The next (or previous) hit group; its line's row (-1 without hits).
  int32_t NextGroup(bool forward);
  int32_t hit_group_count() const { return groups_; }
  // The row of the current hit (-1 none) and whether line index i belongs
  // to the current group.
  int32_t current_row() const;
  bool InCurrentGroup(size_t index) const;

  // The word of line row at text column c (none: "").
  std::string WordAt(int32_t row, int32_t column) const;

  // The rows first to last drawn (cell cw x lh, scrolled by left columns
  // and top rows).
  void Draw(LogicPainter& p, int32_t cw, int32_t lh, int32_t first, int32_t last, int32_t left, int32_t top) const;

 private:
  void SetBuffer(AnaFileEntry& entry, std::shared_ptr<const std::string> buffer, const std::string& output_folder);
  bool ReadFileTable();
  int OpenSource(LogicFileNode& node) const;
  void ClearHits();
  void MarkName(const std::string& name);
  void MarkAt(int32_t xref_file, int32_t line);
  void DrawLine(LogicPainter& p, const LogicLine& l, size_t index, int32_t cw, int32_t lh, int32_t left,
                int32_t top) const;

  LogicPrompts& prompts_;
  AnaFileEntry* entry_ = nullptr;
  std::shared_ptr<const std::string> buffer_;
  std::string_view log_;
  AnaFunction* function_ = nullptr;
  std::string source_path_, function_name_, output_folder_;
  bool request_mode_ = false;
  std::optional<ClassSourceLocation> request_;
  std::string request_name_;
  int32_t definition_line_ = 0;
  std::vector<LogicFileNode> files_;
  size_t line_section_ = 0;  // 0: the file table is not read yet
  std::vector<LogicLine> lines_;
  int32_t row_count_ = 0, max_width_ = 4, scroll_shift_ = 0;
  int32_t start_ = -1;
  // The hit ring: line indices in list order, each with its Grouped mark.
  std::vector<size_t> hits_;
  std::vector<char> grouped_;
  size_t current_ = 0;
  int32_t groups_ = 0;
};

// Where a C++ source's logic database lives (Windows texts): the output
// folder's "logic" folder and in it the source's name with the text after
// its last dot replaced by "q" (a name without a dot stays as it is).
struct LogicPaths {
  std::string folder, database;
};
LogicPaths LogicDatabasePaths(const std::string& output_folder, const std::string& source);
// 1 when the logic database must be made (missing, not newer than the
// source, or older than one of its includes), else 0; the logic folder
// is made when it is missing.
int CheckLogicDatabase(const std::string& source, const std::vector<std::string>& includes, const LogicPaths& paths);

}  // namespace kzanalyser
