// The text reports' fixed properties, jump rules and page count.
#include "kzanalyser/report_rules.h"

#include <algorithm>

namespace kzanalyser {

namespace {

// Plain comparisons take any char value; isdigit is undefined for negative ones, which code page
// 932 bytes can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Stops after nine significant digits, so the result can't overflow: "1234567890" gives 123456789.
// With no digit at the position, or a position past the end, it gives 0.
int32_t Digits(std::string_view s, size_t at) {
  int32_t n = 0;
  while (at < s.size() && IsDigit(s[at]) && n < 100000000) n = n * 10 + (s[at++] - '0');
  return n;
}

// The argument check's rule: the first quoted name, the first digits after it.
bool QuotedRule(std::string_view line, std::string& file, int32_t& number) {
  const size_t open = line.find('"');
  if (open == std::string_view::npos) return false;
  const size_t close = line.find('"', open + 1);
  // The name must have 1 to 259 bytes. On failure file and number keep their old values.
  if (close == std::string_view::npos || close - open - 1 > 259 || close == open + 1) return false;
  file = std::string(line.substr(open + 1, close - open - 1));
  number = 0;
  for (size_t i = close + 1; i < line.size(); ++i)
    if (IsDigit(line[i])) {
      number = Digits(line, i);
      break;
    }
  return true;
}

// A file list line: eight blanks or " [#", a letter at column 8.
bool FileListRule(std::string_view line, std::string& file, int32_t& number) {
  // The length test comes first because line[8] is read. " [#  1] C:\a.c" passes and yields the
  // text from column 8; the number in brackets is not returned.
  if (line.size() <= 8 || !(line.substr(0, 8) == "        " || line.substr(0, 3) == " [#") || !IsLetter(line[8]))
    return false;
  file = std::string(line.substr(8));
  number = 0;
  return true;
}

}  // namespace

// The rows are indexed by the enum's value, so their order must follow ReportKind.
const ReportTraits& TraitsOf(ReportKind kind) {
  static const ReportTraits kTraits[] = {
      {"CArgumentDoc", 2037, false, 14, false},   {"CArgGraphDoc", 2033, false, 2, false},
      {"CConstCheckDoc", 2046, false, 14, false}, {"CChkInlineDoc", 2045, false, 14, false},
      {"CStaticCheckDoc", 2882, false, 2, false}, {"CDupFuncDoc", 2049, false, 14, false},
      {"CGlobalVarDoc", 2040, false, 14, false},  {"CSummaryDoc", 2035, true, 2, true},
      {"CXrefcDoc", 2036, false, 4, true},
  };
  return kTraits[static_cast<int>(kind)];
}

// Index counts lines from 0. A number of 0 with a true result means the file is known but no line
// in it.
bool ReportJumpTarget(ReportKind kind, int index, std::string_view line, std::string& file, int32_t& number,
                      bool files_shown) {
  number = 0;
  switch (kind) {
    case ReportKind::kArgumentCheck: return QuotedRule(line, file, number);
    case ReportKind::kArgumentGraph:
      // The headings name a file in brackets; the checker's lines are
      // quoted; the file list last.
      if (FileListRule(line, file, number)) return true;
      // A line with a quote is settled here and never tried for brackets.
      if (line.find('"') != std::string_view::npos) return QuotedRule(line, file, number);
      if (const size_t open = line.find('['); open != std::string_view::npos) {
        const size_t close = line.find(']', open + 1);
        if (close == std::string_view::npos || close == open + 1) return false;
        file = std::string(line.substr(open + 1, close - open - 1));
        return true;
      }
      return false;
    case ReportKind::kConstCheck:
    case ReportKind::kGlobalVariable: return false;
    case ReportKind::kInlineCheck:
      if (index < 2 || line.size() <= 33 || line[32] != ' ') return false;
      file = std::string(line.substr(33));
      return true;
    case ReportKind::kStaticCheck: {
      if (index < 2) return false;
      const size_t first = line.find('\t');
      const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
      if (second == std::string_view::npos || second + 1 >= line.size()) return false;
      // Searching from the end lets the path hold parentheses: after the second tab, "x(1).c(45)"
      // gives x(1).c and 45.
      const size_t open = line.rfind('(');
      if (open == std::string_view::npos || open <= second) return false;
      file = std::string(line.substr(second + 1, open - second - 1));
      const size_t close = line.rfind(')');
      number = close != std::string_view::npos && close > open ? Digits(line.substr(0, close), open + 1) : 0;
      return !file.empty();
    }
    case ReportKind::kDuplicateFunction: {
      if (index < 3 || line.size() <= 59 || line.back() != ')') return false;
      // The mark fills columns 53 to 58 and the path starts at 59, so "(Def) a.c(12)" there gives
      // a.c and 12.
      const std::string_view mark = line.substr(53, 6);
      if (mark != "(Dec) " && mark != "(Def) " && mark != "(Ref) ") return false;
      const size_t open = line.find('(', 59);
      if (open == std::string_view::npos) return false;
      file = std::string(line.substr(59, open - 59));
      number = Digits(line, open + 1);
      return !file.empty();
    }
    case ReportKind::kFunctionSummary:
      if (index != 1 || line.size() <= 30) return false;
      file = std::string(line.substr(30));
      return true;
    // CReportView passes files_shown as false when its fourth table is switched off, and then no
    // line jumps.
    case ReportKind::kCrossReference: return files_shown && FileListRule(line, file, number);
  }
  return false;
}

ArgumentGraphLines ArgumentGraphLinesOf(std::string_view text, const size_t ranges[6]) {
  auto line_of = [text](size_t pos) {
    pos = std::min(pos, text.size());
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
  };
  ArgumentGraphLines h;
  int* out[6] = {&h.callee_first, &h.callee_last, &h.caller_first, &h.caller_last, &h.files_first, &h.files_last};
  for (int i = 0; i < 6; i += 2) {
    if (ranges[i + 1] <= ranges[i]) continue;
    *out[i] = line_of(ranges[i]);
    // The last line is the one of the range's last byte (its line end).
    *out[i + 1] = line_of(ranges[i + 1] - 1);
  }
  return h;
}

bool ArgumentGraphJumpTarget(const ArgumentGraphLines& h, int index, std::string_view line, std::string& file,
                             int32_t& number) {
  number = 0;
  auto bracketed = [&] {
    const size_t open = line.find('[');
    if (open == std::string_view::npos) return false;
    const size_t close = line.find(']', open + 1);
    // Without a closing bracket the rest of the line is the name.
    file = std::string(line.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    return !file.empty();
  };
  if (h.files_first >= 0 && index >= h.files_first) return FileListRule(line, file, number);
  if (h.caller_first < 0 || index < h.caller_first) return index == 0 && bracketed();
  if (index <= h.caller_last) return bracketed();
  return QuotedRule(line, file, number);
}

// Three lines a page are kept back: 200 lines at 60 a page give 200 / 57 + 1 = 4. Pages of three
// lines or fewer return 1, which also avoids dividing by zero.
int32_t ReportPageCount(int32_t lines, int32_t lines_per_page) {
  const int32_t per = lines_per_page - 3;
  return per > 0 ? lines / per + 1 : 1;
}

}  // namespace kzanalyser
