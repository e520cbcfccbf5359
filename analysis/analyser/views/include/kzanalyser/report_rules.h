// What the text report windows share without a window: the nine reports'
// kinds with their fixed properties (title, font, context sub-menu, keys),
// the jump rule of each (a line of the report to a file and a line), and
// the page count announced for printing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kzanalyser {

enum class ReportKind : int {
  kArgumentCheck,
  kArgumentGraph,
  kConstCheck,
  kInlineCheck,
  kStaticCheck,
  kDuplicateFunction,
  kGlobalVariable,
  kFunctionSummary,
  kCrossReference,
};

struct ReportTraits {
  const char* doc_class;
  int title;         // string id
  bool gothic_font;  // "ＭＳ ゴシック" (else "ＭＳ 明朝")
  int submenu;       // of menu 103
  bool per_function; // one window per function
};
const ReportTraits& TraitsOf(ReportKind kind);

// The place line number index (from 0; the text without its CR LF) of a
// report names; false when the line names none (file is the name as
// written, number 0 when the rule names no line). files_shown: the cross
// reference's file table is shown.
bool ReportJumpTarget(ReportKind kind, int index, std::string_view line, std::string& file, int32_t& number,
                      bool files_shown = true);

// The argument graph's three headings (the callee's, the caller's and the
// file list's) as lines of its text (from 0), each first to last; -1 when
// unknown.
struct ArgumentGraphLines {
  int callee_first = -1, callee_last = -1, caller_first = -1, caller_last = -1, files_first = -1, files_last = -1;
};
// The headings of a text from their byte ranges [start, end) in it.
ArgumentGraphLines ArgumentGraphLinesOf(std::string_view text, const size_t ranges[6]);
// The argument graph's jump by the place of the line: before the caller
// heading only line 0, and the caller heading's lines, name the file in
// brackets; the checker's lines after it the quoted file (and its line);
// the file list's lines the file from column 8.
bool ArgumentGraphJumpTarget(const ArgumentGraphLines& h, int index, std::string_view line, std::string& file,
                             int32_t& number);

// The pages announced for lines of text with lines_per_page lines per page.
int32_t ReportPageCount(int32_t lines, int32_t lines_per_page);

}  // namespace kzanalyser
