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

// The pages announced for lines of text with lines_per_page lines per page.
int32_t ReportPageCount(int32_t lines, int32_t lines_per_page);

}  // namespace kzanalyser
