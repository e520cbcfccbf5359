// Error-jump syntaxes ("*** %f(%l) %h:"), the percent-token reader they
// and tool command lines share, the matcher that finds file, line and help
// keyword in an output line, the syntax check, and the error-jump list kept
// in the framework profile under "Manager\ERRJMP".
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kzsettings {
class Profile;
}

namespace kzopt {

// NextLexeme: removes one lexeme (a white-space run as " ", or one
// character, a double-byte character whole) from the front of source.
std::string NextLexeme(std::string& source);

// The percent-token reader; its flags live in the object.
class TokenReader {
 public:
  // NextToken: removes one token; an invalid percent or escape sequence
  // shows its message, leaves source as it was and answers "". With quiet
  // set the message is not shown.
  std::string NextToken(std::string& source, bool escapes);
  bool percent_token = false;  // the last token was a percent letter
  bool set_end = false;        // a bare "]" was returned
  bool quiet = false;
};

struct ErrScanResult {
  std::string file;
  uint32_t line = 0;
  std::string help;
};

enum : int { kScanFile = 1, kScanLine = 2, kScanHelp = 4 };

// 0 when the line does not match, else kScanFile | kScanLine | kScanHelp
// as found. quiet keeps the reader from showing messages.
int MatchErrorLine(const std::string& line, const std::string& syntax, ErrScanResult& result, bool quiet = false);
// The same without the look-ahead that spares existence tests (for
// comparison).
int MatchErrorLinePlain(const std::string& line, const std::string& syntax, ErrScanResult& result);
// The native folder that relative file names of the matcher are taken
// against ("" for our own current folder).
void SetErrScanBase(const std::string& native_dir);
// Whether the matcher takes the candidate for an existing file (through the
// thread's batch when one lives).
bool ErrScanFileExists(const std::string& candidate);

// While one lives on a thread, the matcher tests each distinct file name of
// that thread's scan once and answers repeats from its table: for one pass
// over a log, during which the files are taken as unchanging.
class ErrScanBatch {
 public:
  ErrScanBatch();
  ~ErrScanBatch();
  ErrScanBatch(const ErrScanBatch&) = delete;
  ErrScanBatch& operator=(const ErrScanBatch&) = delete;

 private:
  friend bool ErrScanFileExists(const std::string& candidate);
  friend void SetErrScanBase(const std::string& native_dir);
  ErrScanBatch* outer_;
  std::unordered_map<std::string, bool> answers_;
};

// One pass of the error scan over a whole log, within one ErrScanBatch:
// the text is split at "\n" (the "\r"s before it are not part of the
// line) and each line is tried with the syntaxes in turn as
// MatchErrorLine(line, syntax, result, true) would; found(n, flags, result)
// is called for each line n (from 1) that one of them matches, with the
// first match. Answers the number of lines.
using ErrScanFound = std::function<void(uint32_t line_number, int flags, const ErrScanResult& result)>;
uint32_t ErrScanText(std::string_view text, const std::vector<std::string>& syntaxes, const ErrScanFound& found);
// ErrScanText over a file, mapped (read whole where it cannot be mapped:
// a pipe); false when it cannot be read. A log may grow during the scan,
// not shrink.
bool ErrScanFile(const std::string& native_path, const std::vector<std::string>& syntaxes, const ErrScanFound& found);

// 1 valid, 0 after the message.
int CheckErrJumpSyntax(const std::string& syntax);

struct ErrJumpEntry {
  std::string syntax, comment, kind;
  // The stored text when it had no "," (kept and written back as it was).
  std::string raw;
  bool usable = true;  // false: invalid syntax or no ","; skipped by scans
};

int ParseErrJumpEntry(const std::string& text, ErrJumpEntry& entry);
std::string FormatErrJumpEntry(const ErrJumpEntry& entry);

class CManErrJumpList {
 public:
  // Reads the list from profile ("Manager\ERRJMP").
  explicit CManErrJumpList(kzsettings::Profile* profile);
  ~CManErrJumpList();
  int AddEntry(const std::string& syntax, const std::string& comment, const std::string& kind);
  const std::vector<ErrJumpEntry>& entries() const { return entries_; }
  // Deletes every entry, first writing the list when save is set.
  void RemoveAll(bool save);
  // YciManDLLErrScan over the list: the first entry (kind not "OFF") that
  // matches.
  int Scan(const std::string& line, ErrScanResult& result) const;

 private:
  kzsettings::Profile* profile_;
  std::vector<ErrJumpEntry> entries_;
};

// The three entries of a first start, with "Count" 3.
void WriteDefaultErrJumpEntries(kzsettings::Profile& profile);
// Appends the "ERRJMP" entries of an older INI file that do not begin with
// "SYSTEM", from "Entry4" on.
void TakeOverErrJumpEntries(kzsettings::Profile& profile, const std::string& ini_native_path);
// The default syntaxes, in order.
const std::vector<std::string>& DefaultErrJumpSyntaxes();

}  // namespace kzopt
