// The texts of the analyser's text reports, built from the analysis model
// (CP932 bytes, CR LF line ends, the columns of each report); the report
// windows only show them. Interface texts come by string id.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/model.h"

namespace kzanalyser {

// The interface text of a string id ("" when missing).
using ReportText = std::function<std::string(int id)>;

// The name of a file number in a database's "#xre" file table (its first
// item); none when the table ends (kind 528) first.
std::optional<std::string_view> FileNameByNumber(int32_t number, const AnaFileEntry& file);

// The global variable report: every variable, its type and the functions
// that use it.
std::string BuildGlobalVariableReport(const GlobalsIndex& globals, const ReportText& text);
// The const check: variables no function writes and not yet qualified.
std::string BuildConstCheckReport(const GlobalsIndex& globals, const ReportText& text);

// The inline check: defined functions without other marks, of databases
// without a kind-65 item, outside call cycles, not calling "_setjmp", called
// only from other functions of their own database.
std::vector<AnaFunction*> SelectInlineCandidates(AnalysisModel& model);
// The candidates of at most limit bytes, ascending by size.
std::string BuildInlineCheckReport(const std::vector<AnaFunction*>& candidates, uint32_t limit,
                                   const ReportText& text);

// The static check: functions called only from their own source file that
// are not declared file-local, with their declaration.
std::vector<AnaFunction*> SelectStaticCandidates(const AnalysisModel& model);
std::string BuildStaticCheckReport(const AnalysisModel& model, const std::vector<AnaFunction*>& candidates,
                                   const ReportText& text);

// The duplicate function report: names declared with different types or
// defined more than once, with every location.
std::string BuildDuplicateFunctionReport(const AnalysisModel& model, const ReportText& text);
// The summary of one function: name, source, storage class, sizes, callees,
// callers and the counters of its entry.
std::string BuildFunctionSummary(const AnaFunction& f, const ReportText& text);

// The cross reference of a defined function: four tables of lines (the
// first of each its heading) made from the function's database.
struct CrossReference {
  enum Table { kIdentifiers, kTypes, kMacros, kFiles };
  std::vector<std::string> tables[4];  // empty: the table has no rows
  int truncations = 0;                 // names or texts cut
};
// None (after box 2136 for a function that is not defined) when the
// database lacks its file list or "#xre", or no identifier is referenced.
// Memory running out while a table's line is added shows box 2709 and
// that table stops growing (its lines so far stay); running out elsewhere
// shows the box and gives none.
std::optional<CrossReference> BuildCrossReference(const AnaFunction& f, const ReportText& text, AnaPrompts& prompts);
// A byte range [start, end) of a text.
struct TextRange {
  size_t start, end;
  bool operator==(const TextRange& o) const { return start == o.start && end == o.end; }
};
// The text of the shown tables, in the order identifiers, types, macros,
// files; headings gets the range of each shown table's heading line (its
// first line feed included), drawn in the heading format.
std::string ShowCrossReference(const CrossReference& x, const bool shown[4], std::vector<TextRange>* headings = nullptr);

// The int32 size field of a function's entry (0 for an external record).
int32_t FunctionEntrySize(const AnaFunction& f);
// Ordering of CP932 texts without case (ASCII letters folded, double-byte
// characters compared as they are): <0, 0, >0.
int CompareNoCaseMb(std::string_view a, std::string_view b);

}  // namespace kzanalyser
