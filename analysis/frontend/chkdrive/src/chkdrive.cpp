// The checker's driver over libclang and cppcheck.
#include "kzfront/chkdrive.h"
#include "kzfront/family_words.h"

#include <clang-c/Index.h>
#include <climits>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "kzsys/cmdline.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/process.h"
#include "chkdrive_internal.h"

namespace kzfront {

namespace chk {
namespace {

// The text belongs to the CXString, so it is copied before the string is disposed; a null text
// becomes an empty string. The caller must not use the CXString afterwards.
std::string Take(CXString s) {
  const char* c = clang_getCString(s);
  std::string r = c ? c : "";
  clang_disposeString(s);
  return r;
}

std::string Native(const std::string& path) {
  // A path counts as Windows text when it holds a backslash or has ":" as its second character:
  // "C:\src\a.c" is converted, "/src/a.c" comes back as it is. When the conversion yields nothing,
  // the path is kept, so a later message can still name it.
  if (path.find('\\') == std::string::npos && !(path.size() > 1 && path[1] == ':')) return path;
  const std::string n = kzsys::to_native(path);
  return n.empty() ? path : n;
}

std::string Absolute(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  // The path is made absolute and "." and ".." are folded as text, without asking the disk:
  // "/a/b/../c.h" becomes "/a/c.h". Includes and findings are compared as strings, so one file has
  // to be spelled one way; symbolic links are not resolved.
  if (p.is_relative()) p = std::filesystem::current_path(ec) / p;
  return p.lexically_normal().string();
}

// Findings of both tools get their file name through here, which lets RunChecker sort and compare
// them by plain text.
std::string Windows(const std::string& native) { return kzsys::from_native(Absolute(native)); }

// One table: the code of a finding and the class under which a finding of
// both tools at one line counts once.
struct CodeRow {
  // Compared whole, never as a prefix.
  const char* key;  // cppcheck's id, or libclang's option
  const char* code;
  // Rows with the same kind hide each other at one line, even with different codes: nullPointer
  // and nullPointerRedundantCheck there give one finding. An empty kind makes RunChecker compare
  // code and text instead.
  const char* kind;
};
const CodeRow kCodes[] = {
    {"nullPointer", "E4101K", "null"},
    {"nullPointerArithmetic", "E4101K", "null"},
    {"uninitvar", "E4102K", "uninit"},
    {"-Wuninitialized", "E4102K", "uninit"},
    {"-Wsometimes-uninitialized", "E4102K", "uninit"},
    {"-Wconditional-uninitialized", "E4102K", "uninit"},
    {"arrayIndexOutOfBounds", "E4103K", "bounds"},
    {"arrayIndexOutOfBoundsCond", "E4103K", "bounds"},
    {"bufferAccessOutOfBounds", "E4103K", "bounds"},
    {"-Warray-bounds", "E4103K", "bounds"},
    {"memleak", "E4104K", "leak"},
    {"resourceLeak", "E4105K", "leak"},
    {"doubleFree", "E4106K", "free"},
    {"zerodiv", "E4107K", "zerodiv"},
    {"-Wdivision-by-zero", "E4107K", "zerodiv"},
    {"nullPointerRedundantCheck", "W8101K", "null"},
    {"uninitMemberVar", "W8102K", ""},
    {"-Wreturn-type", "W8103K", ""},
    {"-Wimplicit-function-declaration", "W8104K", ""},
};

// A line number of cppcheck's report; 0 for a text that is none.
unsigned LineNumber(const std::string& text) {
  // The limit is tested after each digit, so v is at most UINT_MAX before the next multiplication
  // and the 64-bit sum cannot overflow. An empty text skips the loop and gives 0.
  unsigned long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > UINT_MAX) return 0;
  }
  return static_cast<unsigned>(v);
}

}  // namespace

// Adds to s rather than resetting it: a single value is overwritten by a later word, a flag can be
// set but not cleared, and folders and macros are appended. Reading several lists into one
// Settings therefore depends on their order.
void ReadWords(const std::vector<std::string>& words, Settings& s) {
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    // Taking a value moves i on, so the value is not read again as an option or as the source. An
    // option at the end of the list gets an empty value.
    auto next = [&]() { return i + 1 < words.size() ? words[++i] : std::string(); };
    // Accepts both spellings: "-Iinc" gives "inc" from the word itself, "-I" followed by "inc"
    // takes the next word.
    auto joined = [&](size_t n) { return w.size() > n ? w.substr(n) : next(); };
    // The order of the tests matters: exact words and prefixes come first, and a word that does
    // not begin with "-" is the source, the last such word winning. Options without use here, such
    // as "--cpu", must still consume their value, or it would be taken for the source.
    if (w == "-f") s.option_file = next();
    else if (w == "--error_output") s.error_output = next();
    else if (w == "--header_file_name") s.header_file = next();
    else if (w == "--message_file" || w == "--cc" || w == "--cpu" || w == "-e") next();
    else if (w == "-o") s.ipp_output = next();
    else if (w == "-P") s.header_check = true;
    else if (w.rfind("-I", 0) == 0) s.include_dirs.push_back(Native(joined(2)));
    else if (w.rfind("-D", 0) == 0) s.macros.push_back(joined(2));
    else if (w == "--checker_quality_miss") s.miss = true;
    else if (w == "--checker_quality_trans") s.trans = true;
    else if (w == "--checker_quality_mainte") s.mainte = true;
    else if (w.rfind("--checker_performance_", 0) == 0) s.performance = true;
    else if (!w.empty() && w[0] != '-') s.source = w;
  }
}

// RunChecker has already read args once into s, so a folder "a" from the command line and "b" from
// the file end up as a, b, a: the command line's folders are searched first.
void ReadOptionFile(const std::string& text, const std::vector<std::string>& args, Settings& s) {
  ReadWords(kzsys::SplitCommandLine(text), s);
  ReadWords(args, s);
}

void ReadCppcheckReport(const std::string& text, const std::string& source, std::vector<Finding>& out) {
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    // A last line without a newline is still read; at then passes the end and stops the loop.
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    std::vector<std::string> f;
    size_t from = 0;
    // Splits at the first four separators and leaves the rest alone, so a message that itself
    // holds "@@" stays whole. "12@@error@@zerodiv@@/s/a.c@@Division by zero." gives four fields
    // and the message after them.
    for (int k = 0; k < 4; ++k) {
      const size_t sep = line.find("@@", from);
      if (sep == std::string::npos) break;
      f.push_back(line.substr(from, sep - from));
      from = sep + 2;
    }
    // Blank lines and lines of another form are passed over.
    if (f.size() < 4) continue;
    const std::string message = line.substr(from);
    // Of the informational entries just a missing include is kept; FindingCode gives it the
    // general information code.
    if (f[1] == "information" && f[2] != "missingInclude") continue;
    // The kind starts empty and stays so for an id outside the table.
    Finding x{Windows(f[3].empty() ? source : f[3]), LineNumber(f[0]), FindingCode(f[2], f[1]), message, {}};
    for (const CodeRow& r : kCodes)
      if (f[2] == r.key) x.kind = r.kind;
    out.push_back(std::move(x));
  }
}

namespace {

bool Emit(const Settings& s, const std::string& text) {
  if (s.error_output.empty()) {
    std::fputs(text.c_str(), stdout);
    return true;
  }
  // The whole text is handed over in one call, so a run calls Emit once with its complete report
  // or failure line.
  return kzsys::write_file_atomic(Native(s.error_output), text, false);
}

// What stops the run, its paths as a person reads them (the findings keep
// the stored form the checker reads).
int Fail(const Settings& s, const std::string& what) {
  Emit(s, "*** F9016K: " + what + "\n");
  return 16;
}

// libclang gives a null file for a place outside any file; that becomes an empty name.
std::string FileName(CXFile f) { return f ? Absolute(Take(clang_getFileName(f))) : std::string(); }

// The non-system files a parse includes (native paths, in the order of
// their first inclusion).
std::vector<std::string> Includes(CXTranslationUnit tu) {
  struct Inc {
    CXTranslationUnit tu;
    std::vector<std::string> files;
  } inc{tu, {}};
  // The callback is a plain C function pointer and cannot capture, so the unit and the list travel
  // through the client data. The call is synchronous, which keeps the local inc valid for it.
  clang_getInclusions(
      tu,
      [](CXFile f, CXSourceLocation*, unsigned depth, CXClientData data) {
        auto* i = static_cast<Inc*>(data);
        // Depth 0 is the source itself, not an include. A header is judged by its first position,
        // which tells whether it was found as a system header.
        if (depth == 0 || clang_Location_isInSystemHeader(clang_getLocation(i->tu, f, 1, 1))) return;
        const std::string name = FileName(f);
        if (std::find(i->files.begin(), i->files.end(), name) == i->files.end()) i->files.push_back(name);
      },
      &inc);
  return inc.files;
}

// The libclang parse: its findings, and the non-system files the source
// includes (native paths). The family's words of the source are defined;
// those that only its headers hold are defined for a second parse.
bool Parse(const Settings& s, const std::string& source, std::vector<Finding>& out, std::vector<std::string>& includes) {
  const std::string ext = std::filesystem::path(source).extension().string();
  // The test is exact: ".c" is parsed as C, any other extension, ".C" included, as C++.
  const bool c = ext == ".c";
  std::string text;
  kzsys::read_file(source, text);
  std::vector<std::string> family = FamilyDefinitionsFor(text);
  CXIndex index = clang_createIndex(0, 0);
  CXTranslationUnit tu = nullptr;
  // Runs at most twice. If the source lacks "__interrupt" but a header holds it, the first parse
  // finds that header, its definition joins family, and the second parse has it. Without a new
  // word the first parse stands.
  for (int attempt = 0;; ++attempt) {
    std::vector<std::string> words = {"-x", c ? "c" : "c++", "-Wno-unknown-pragmas"};
    words.insert(words.end(), family.begin(), family.end());
    for (const std::string& d : s.include_dirs) words.push_back("-I" + d);
    for (const std::string& m : s.macros) words.push_back("-D" + m);
    if (s.miss) words.insert(words.end(), {"-Wuninitialized", "-Wsometimes-uninitialized", "-Warray-bounds"});
    std::vector<const char*> argv;
    // argv points into the strings of words, so words must not change from here until the parse
    // returns.
    for (const std::string& w : words) argv.push_back(w.c_str());
    if (tu) clang_disposeTranslationUnit(tu);
    tu = nullptr;
    // KeepGoing lets the parse continue past a fatal error such as a missing header, so the
    // findings after it are still collected. On failure there is no unit to dispose, just the
    // index.
    if (clang_parseTranslationUnit2(index, source.c_str(), argv.data(), static_cast<int>(argv.size()), nullptr, 0,
                                    CXTranslationUnit_KeepGoing, &tu) != CXError_Success) {
      clang_disposeIndex(index);
      return false;
    }
    // Replaced, not appended: the second parse may include other files once the words are defined.
    includes = Includes(tu);
    if (attempt > 0) break;
    bool more = false;
    for (const std::string& h : includes) {
      std::string header;
      if (!kzsys::read_file(h, header)) continue;
      for (const std::string& d : FamilyDefinitionsFor(header))
        if (std::find(family.begin(), family.end(), d) == family.end()) {
          family.push_back(d);
          more = true;
        }
    }
    if (!more) break;
  }
  const unsigned n = clang_getNumDiagnostics(tu);
  for (unsigned i = 0; i < n; ++i) {
    CXDiagnostic d = clang_getDiagnostic(tu, i);
    const CXDiagnosticSeverity sev = clang_getDiagnosticSeverity(d);
    // Notes and ignored diagnostics are dropped; the second test takes in fatal errors as well as
    // plain ones.
    if (sev == CXDiagnostic_Warning || sev >= CXDiagnostic_Error) {
      CXFile f = nullptr;
      unsigned line = 0;
      // The expansion location puts a finding inside a macro at the line that uses the macro, not
      // at its definition.
      clang_getExpansionLocation(clang_getDiagnosticLocation(d), &f, &line, nullptr, nullptr);
      const std::string option = Take(clang_getDiagnosticOption(d, nullptr));
      Finding x{Windows(f ? FileName(f) : source), line, {}, Take(clang_getDiagnosticSpelling(d)), {}};
      if (sev >= CXDiagnostic_Error) x.code = "E4001K";
      else {
        x.code = FindingCode(option, "clang");
        for (const CodeRow& r : kCodes)
          if (option == r.key) x.kind = r.kind;
      }
      out.push_back(std::move(x));
    }
    clang_disposeDiagnostic(d);
  }
  // The unit goes before its index, as libclang requires.
  clang_disposeTranslationUnit(tu);
  clang_disposeIndex(index);
  return true;
}

// Replaces every occurrence of from in text by to.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty from would match at each position and the loop would not end.
  if (from.empty()) return;
  // The search resumes behind the inserted text, so a replacement that contains from is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

// Walks the text once, tracking whether it is in code, a comment or a literal; bytes beyond ASCII
// are rewritten in code and copied unchanged elsewhere.
AsciiCopy AsciiCode(const std::string& text) {
  AsciiCopy out;
  out.text.reserve(text.size());
  enum { code, line_comment, block_comment, literal } state = code;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto b = static_cast<uint8_t>(c);
    if (state == code && b >= 0x80) {
      // One UTF-8 character (a byte that is none stands alone).
      size_t n = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
      // A character cut off by the end of the text is treated as a single byte.
      if (i + n > text.size()) n = 1;
      // The mask keeps the lead byte's payload bits, and each following byte adds six. For the
      // bytes E9 96 A2, n is 3 and the mask 0x0F: 9, then 0x256, then 0x95A2, which is named
      // "kz_u95A2_".
      uint32_t cp = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        // A byte that does not continue the character makes the lead byte stand alone; the bytes
        // after it are then looked at on their own.
        if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) {
          n = 1;
          cp = b;
          break;
        }
        cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
      }
      char name[24];
      std::snprintf(name, sizeof name, "kz_u%04X_", static_cast<unsigned>(cp));
      const std::string original = text.substr(i, n);
      if (std::find(out.names.begin(), out.names.end(), std::make_pair(std::string(name), original)) == out.names.end())
        out.names.emplace_back(name, original);
      out.text += name;
      // The loop's own ++i steps over the last byte.
      i += n - 1;
      continue;
    }
    out.text += c;
    switch (state) {
      case code:
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') state = line_comment;
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
          state = block_comment;
          out.text += text[++i];
        } else if (c == '"' || c == '\'') {
          state = literal;
          quote = c;
        }
        break;
      case line_comment:
        if (c == '\n') state = code;
        break;
      case block_comment:
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          out.text += text[++i];
          state = code;
        }
        break;
      case literal:
        // The character after a backslash is copied with it, so an escaped quote does not end the
        // literal. An unescaped line break does, which confines a stray quote to its line.
        if (c == '\\' && i + 1 < text.size()) out.text += text[++i];
        else if (c == quote || c == '\n') state = code;
        break;
    }
  }
  return out;
}

namespace {

// cppcheck on the source with the same folders and macros; false with the
// reason when it cannot be run. cppcheck stops at a character beyond ASCII
// in the code (a UTF-8 identifier) and checks nothing more of the file:
// when the source or one of its headers holds one, it reads copies of the
// source and of all its headers, whose such characters are ASCII names,
// each at its own path below a work folder (so that an #include finds the
// copy beside its includer, and each include folder's copy before the
// folder), and its report names the files and the characters again.
bool RunCppcheck(const Settings& s, const std::string& source, const std::vector<std::string>& includes,
                 std::vector<Finding>& out, std::string& why) {
  const char* tmp = std::getenv("TMPDIR");
  kzsys::WorkFile report;
  if (!kzsys::create_work_file(std::string(tmp && *tmp ? tmp : "/tmp") + "/CHKDRIVEXXXXXX", report)) {
    why = "a work file cannot be made: " + std::string(std::strerror(errno));
    return false;
  }
  std::fclose(report.fp);
  report.fp = nullptr;
  std::string enable = "--enable=warning";
  if (s.mainte) enable += ",style";
  if (s.performance) enable += ",performance";
  if (s.trans) enable += ",portability";
  std::vector<std::string> argv = {"cppcheck", "--quiet", enable, "--inline-suppr",
                                   "--template={line}@@{severity}@@{id}@@{file}@@{message}",
                                   "--output-file=" + report.path};
  const std::string ext = std::filesystem::path(source).extension().string();
  argv.push_back(ext == ".c" ? "--language=c" : "--language=c++");
  std::string text;
  std::vector<std::pair<std::string, AsciiCopy>> copies;  // each file's path and its copy
  std::vector<std::pair<std::string, std::string>> names;
  std::vector<std::string> files = {source};
  files.insert(files.end(), includes.begin(), includes.end());
  for (const std::string& f : files) {
    if (!kzsys::read_file(f, text)) continue;
    copies.emplace_back(f, AsciiCode(text));
    for (const auto& n : copies.back().second.names)
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  }
  std::string folder;  // the copies' work folder (empty: cppcheck reads the files themselves)
  // One such character in any of the files is enough to have them all copied, since the copies
  // must find each other by relative includes.
  if (!names.empty()) {
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/CHKDRIVEXXXXXX";
    // mkdtemp writes the final name into the buffer, hence the modifiable string.
    if (::mkdtemp(name.data()) == nullptr) {
      why = "a work folder cannot be made: " + std::string(std::strerror(errno));
      kzsys::remove_work_file(report);
      return false;
    }
    folder = name;
    for (const auto& [path, copy] : copies) {
      // The paths are absolute, so joining is enough: "/tmp/CHKDRIVEab12cd" and "/src/a.c" give
      // "/tmp/CHKDRIVEab12cd/src/a.c".
      const std::string at = folder + path;
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(at).parent_path(), ec);
      std::FILE* fp = std::fopen(at.c_str(), "wb");
      const bool written = fp && std::fwrite(copy.text.data(), 1, copy.text.size(), fp) == copy.text.size();
      // fclose is called even after a short write, so the stream is released; its result counts
      // because buffered data may fail to reach the disk until then.
      if (!fp || std::fclose(fp) != 0 || !written) {
        why = "a work file cannot be made: " + std::string(std::strerror(errno));
        std::filesystem::remove_all(folder, ec);
        kzsys::remove_work_file(report);
        return false;
      }
    }
  }
  for (const std::string& d : s.include_dirs) {
    if (!folder.empty()) argv.push_back("-I" + folder + Absolute(d));
    argv.push_back("-I" + d);
  }
  // The copied source lies in another folder, so its real folder is added last, for headers that
  // have no copy.
  if (!folder.empty()) argv.push_back("-I" + std::filesystem::path(source).parent_path().string());
  for (const std::string& m : s.macros) argv.push_back("-D" + m);
  argv.push_back(folder + source);
  kzsys::ProcessOptions po;
  po.stdout_path = "/dev/null";
  pid_t pid = 0;
  if (!kzsys::spawn_process(argv, po, pid)) {
    // The reason is built before the clean-up, whose calls could change errno.
    why = std::string("cppcheck: ") + (errno == ENOENT ? "not found on PATH" : std::strerror(errno));
    kzsys::remove_work_file(report);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    return false;
  }
  const int status = kzsys::wait_process(pid);
  text.clear();
  kzsys::read_file(report.path, text);
  kzsys::remove_work_file(report);
  if (!folder.empty()) {
    // Undone before the report is parsed: "@@/tmp/CHKDRIVEab12cd/src/a.c@@" becomes
    // "@@/src/a.c@@". Otherwise the findings would name the work folder and not match libclang's.
    ReplaceAll(text, "@@" + folder + "/", "@@/");
    for (const auto& [name, original] : names) ReplaceAll(text, name, original);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  if (status != 0) {
    why = "cppcheck: ended with status " + std::to_string(status);
    return false;
  }
  ReadCppcheckReport(text, source, out);
  return true;
}

}  // namespace
}  // namespace chk

// The table decides before the severity: nullPointer gets E4101K even when reported as a warning.
// An unlisted id falls back to its severity's general code, and an unknown severity to I0001K.
std::string FindingCode(const std::string& id, const std::string& severity) {
  for (const chk::CodeRow& r : chk::kCodes)
    if (id == r.key) return r.code;
  if (severity == "error") return "E4100K";
  if (severity == "warning") return "W8100K";
  if (severity == "style") return "W1100K";
  if (severity == "performance") return "W1200K";
  if (severity == "portability") return "W1300K";
  if (severity == "clang") return "W1000K";
  return "I0001K";
}

int RunChecker(const std::vector<std::string>& args) {
  using namespace chk;
  Settings s;
  // Read before the option file, to learn that file's name and, if given here, where a failure is
  // to be written. The source has to be among these words, as the next test comes before the file
  // is read.
  ReadWords(args, s);
  if (s.source.empty()) return Fail(s, "no source file named");
  if (!s.option_file.empty()) {
    std::string text;
    if (!kzsys::read_file(Native(s.option_file), text))
      return Fail(s, Native(s.option_file) + ": the option file cannot be read");
    ReadOptionFile(text, args, s);
  }
  const std::string source = Absolute(Native(s.source));
  if (::access(source.c_str(), R_OK) != 0) return Fail(s, source + ": the source cannot be read");

  std::vector<Finding> findings;
  std::vector<std::string> includes;
  if (!Parse(s, source, findings, includes)) return Fail(s, "libclang: the source cannot be parsed");
  if (s.header_check) {
    std::string dec;
    for (const std::string& i : includes) dec += Windows(i) + "\r\n";
    if (!s.header_file.empty() && !kzsys::write_file_atomic(Native(s.header_file), dec, false))
      return Fail(s, Native(s.header_file) + ": cannot be written");
    if (!s.ipp_output.empty() && !kzsys::write_file_atomic(Native(s.ipp_output), std::string()))
      return Fail(s, Native(s.ipp_output) + ": cannot be written");
    // A header check reports what stops the parse only.
    findings.erase(std::remove_if(findings.begin(), findings.end(), [](const Finding& f) { return f.code[0] != 'E'; }),
                   findings.end());
  } else {
    std::string why;
    if (!RunCppcheck(s, source, includes, findings, why)) return Fail(s, why);
  }
  // Each finding once: the first of its class at a line, in line order.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
  std::set<std::tuple<std::string, unsigned, std::string>> seen;
  std::string text;
  size_t count = 0;
  for (const Finding& f : findings) {
    if (!seen.insert({f.file, f.line, f.kind.empty() ? f.code + f.text : f.kind}).second) continue;
    text += "*** \"" + f.file + "\"(" + std::to_string(f.line) + ") " + f.code + ": " + f.text + "\n";
    ++count;
  }
  // Called even without findings, with an empty text. If the named file cannot be written, the
  // failure goes to standard output, since Fail would try the same file again.
  if (!Emit(s, text)) {
    std::printf("*** F9016K: %s: cannot be written\n", Native(s.error_output).c_str());
    return 16;
  }
  return count ? 1 : 0;
}

}  // namespace kzfront
