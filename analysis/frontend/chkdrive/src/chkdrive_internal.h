// The readers of chkdrive's outside input, shared with the fuzz entries:
// its option words (the command line, the option file the checker writes
// from its project) and cppcheck's report.
#pragma once

#include <string>
#include <vector>

namespace kzfront::chk {

struct Settings {
  std::vector<std::string> include_dirs, macros;
  bool miss = false, trans = false, mainte = false, performance = false;
  std::string error_output, header_file, ipp_output, source, option_file;
  bool header_check = false;
};

struct Finding {
  std::string file;  // Windows text
  unsigned line;
  std::string code, text, kind;
};

// The options of the option file and the command line, in the file's syntax.
void ReadWords(const std::vector<std::string>& words, Settings& s);

// The option file's text read over s, then the command line's words again,
// so that they decide over the file's.
void ReadOptionFile(const std::string& text, const std::vector<std::string>& args, Settings& s);

// cppcheck's report (one "LINE@@SEVERITY@@ID@@FILE@@MESSAGE" line per
// finding) appended to out; a finding without a file is the source's.
void ReadCppcheckReport(const std::string& text, const std::string& source, std::vector<Finding>& out);

// A source's text for cppcheck, which stops at a character beyond ASCII in
// the code: each such character outside comments and literals becomes an
// ASCII name ("kz_u95A2_"), lines kept; names pairs each name with its
// character (empty: the text is the source's own).
struct AsciiCopy {
  std::string text;
  std::vector<std::pair<std::string, std::string>> names;
};
AsciiCopy AsciiCode(const std::string& text);

}  // namespace kzfront::chk
