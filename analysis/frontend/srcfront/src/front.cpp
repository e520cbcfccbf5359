// The front end over libclang: the parse (with the family's keywords and
// macros, unknown "__name" words defined away), the messages, the include
// trace, and the records or the logic stream of the source.
#include <clang-c/Index.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "front_internal.h"
#include "kzanarec/records.h"
#include "kzfront/family_words.h"
#include "kzfront/srcfront.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzfront {

// Takes over the CXString: the text is copied before the disposal that frees it, and a null text
// becomes an empty one.
std::string Take(CXString s) {
  const char* c = clang_getCString(s);
  std::string r = c ? c : "";
  clang_disposeString(s);
  return r;
}

// Works on the text alone, so the file need not exist and symbolic links are not followed:
// "/w/src/../a.c" becomes "/w/a.c".
std::string AbsoluteNative(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) {
    std::error_code ec;
    p = std::filesystem::current_path(ec) / p;
  }
  return p.lexically_normal().string();
}

std::string WindowsText(const std::string& native) { return kzsys::from_native(AbsoluteNative(native)); }

std::string StoredText(const std::string& utf8) { return kzsys::message_form(utf8); }

// Only a backslash or a colon in second place, as in "C:/x", marks a path for conversion; if that
// gives nothing, the path is used as it came.
std::string NativeArgument(const std::string& path) {
  if (path.find('\\') == std::string::npos && !(path.size() > 1 && path[1] == ':')) return path;
  const std::string n = kzsys::to_native(path);
  return n.empty() ? path : n;
}

namespace {

// Severity letters and bases of the message line.
struct Severity {
  char letter;
  // The diagnostic's category is added to this, so a warning of category 4 is numbered 1004 and
  // printed as W1004C.
  unsigned base;
};
Severity SeverityOf(CXDiagnosticSeverity s) {
  switch (s) {
    case CXDiagnostic_Warning: return {'W', 1000};
    case CXDiagnostic_Error: return {'E', 4000};
    case CXDiagnostic_Fatal: return {'F', 9000};
    default: return {'I', 0};
  }
}

// A "__name" that the parse stumbled on, from a message that quotes it.
std::string StoppingName(const std::string& text) {
  static const char* const forms[] = {"unknown type name '", "use of undeclared identifier '", "expected ';' after top level declarator"};
  // The match rests on the parser's exact wording: "unknown type name '__foo'" yields "__foo".
  // Names without the two leading underscores are passed over, so a plain misspelling stays an
  // error.
  for (int i = 0; i < 2; ++i) {
    const size_t at = text.find(forms[i]);
    if (at == std::string::npos) continue;
    const size_t from = at + std::strlen(forms[i]);
    const size_t end = text.find('\'', from);
    if (end == std::string::npos) continue;
    const std::string name = text.substr(from, end - from);
    if (name.size() > 2 && name[0] == '_' && name[1] == '_') return name;
  }
  return {};
}

// An empty path means the output was not asked for. ok is only ever lowered, so one flag can
// collect the result of several calls.
void WriteOrFail(const std::string& path, const std::string& data, bool& ok) {
  if (path.empty()) return;
  const std::string n = NativeArgument(path);
  if (!kzsys::write_file_atomic(n, data)) {
    std::printf("*** F9002C: %s: cannot write the output file\n", path.c_str());
    ok = false;
  }
}

}  // namespace

std::string MessageLine(char letter, unsigned number, const std::string& file, unsigned line, const std::string& text) {
  std::string s = "*** ";
  if (!file.empty()) s += "\"" + file + "\"";
  if (line != 0) s += "(" + std::to_string(line) + ")";
  if (!file.empty() || line != 0) s += " ";
  char code[16];
  std::snprintf(code, sizeof code, "%c%04uC", letter, number);
  return s + code + ": " + text;
}

// Parses until no new unknown name can be defined away, prints the messages of the last parse,
// then writes the outputs. The status only rises along the way, and an output that cannot be
// written turns it into 2.
int RunFront(const FrontOptions& o) {
  const std::string source = AbsoluteNative(NativeArgument(o.source));
  const std::string source_win = WindowsText(source);
  if (::access(source.c_str(), R_OK) != 0) {
    std::printf("%s\n", MessageLine('F', 9001, source_win, 0, "cannot open the source file").c_str());
    std::fflush(stdout);
    return 3;
  }

  // The parser's words: the language, the family's keywords and macros,
  // then the command line's own -D, -U and -I in their order.
  std::vector<std::string> words = {"-x", o.cpp ? "c++" : "c"};
  words.insert(words.end(), {"-Wno-unknown-pragmas", "-Wno-ignored-pragmas"});
  // The family's words the source holds; one met first in its own header
  // stops the parse and is defined then.
  std::string source_text;
  kzsys::read_file(source, source_text);
  // These go in ahead of the command line's words: the parser takes -D and -U in order, so the
  // user's own definition comes last and holds.
  for (const std::string& d : FamilyDefinitionsFor(source_text)) words.push_back(d);
  bool family_macros = false;
  for (const std::string& d : o.defines) {
    if (d.rfind("-D__COMPILER_", 0) == 0) family_macros = true;
  }
  // One -D__COMPILER_ word on the command line replaces both defaults, the processor's macro
  // included.
  if (!family_macros) words.insert(words.end(), {"-D__COMPILER_CCDRIVE__", "-D__CPU_KZ__"});
  for (const std::string& d : o.defines) {
    // The parser knows its language's own __cplusplus.
    const std::string name = d.substr(2, d.find('=') == std::string::npos ? std::string::npos : d.find('=') - 2);
    // The name lies between the two-character switch and the equals sign: in "-D__cplusplus=1"
    // that sign is at 13, so 11 characters are taken. A -U of the same name is dropped as well.
    if (name == "__cplusplus") continue;
    words.push_back(d);
  }
  for (const std::string& dir : o.include_dirs) words.push_back("-I" + NativeArgument(dir));
  if (o.no_warnings) words.push_back("-w");
  if (o.error_limit > 0) words.push_back("-ferror-limit=" + std::to_string(o.error_limit));

  // The second zero keeps libclang from printing diagnostics itself; they are printed below in the
  // analyser's own form.
  CXIndex index = clang_createIndex(0, 0);
  CXTranslationUnit tu = nullptr;
  std::vector<std::string> defined_away, away_notes;
  // KeepGoing carries the parse on past a fatal error such as a missing header, and the detailed
  // record keeps macros and inclusions in the unit.
  const unsigned flags = CXTranslationUnit_DetailedPreprocessingRecord | CXTranslationUnit_KeepGoing;
  // Each round adds one definition and parses afresh, as one unknown name can hide or cause other
  // errors. At most 32 names are added, which makes 33 parses.
  for (int attempt = 0;; ++attempt) {
    // Built anew each round, because adding to words can move its strings and leave old pointers
    // dangling.
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    if (o.verbose) {
      std::fprintf(stderr, "srcfront:");
      for (const char* a : argv) std::fprintf(stderr, " %s", a);
      std::fprintf(stderr, " %s\n", source.c_str());
    }
    if (tu) clang_disposeTranslationUnit(tu);
    tu = nullptr;
    const CXErrorCode rc = clang_parseTranslationUnit2(index, source.c_str(), argv.data(), static_cast<int>(argv.size()),
                                                        nullptr, 0, flags, &tu);
    if (rc != CXError_Success || tu == nullptr) {
      std::printf("%s\n", MessageLine('F', 9003, source_win, 0, "the source cannot be parsed").c_str());
      std::fflush(stdout);
      clang_disposeIndex(index);
      return 2;
    }
    // An unknown "__name" that stops the parse is defined away, once.
    std::string away;
    unsigned away_line = 0;
    std::string away_file;
    const unsigned n = clang_getNumDiagnostics(tu);
    for (unsigned i = 0; i < n && away.empty(); ++i) {
      CXDiagnostic d = clang_getDiagnostic(tu, i);
      // The severities are ordered, so this takes in fatal errors as well.
      if (clang_getDiagnosticSeverity(d) >= CXDiagnostic_Error) {
        std::string name = StoppingName(Take(clang_getDiagnosticSpelling(d)));
        // A name that was defined already and still shows up is skipped; trying it again would
        // repeat the same parse.
        if (!name.empty() && std::find(defined_away.begin(), defined_away.end(), name) == defined_away.end()) {
          away = name;
          CXFile f;
          clang_getExpansionLocation(clang_getDiagnosticLocation(d), &f, &away_line, nullptr, nullptr);
          away_file = f ? WindowsText(Take(clang_getFileName(f))) : source_win;
        }
      }
      clang_disposeDiagnostic(d);
    }
    // Leaves before words changes again, so the unit kept is the one parsed with all the
    // definitions made so far.
    if (away.empty() || attempt >= 32) break;
    defined_away.push_back(away);
    // A word of the family gets its real definition and no warning, unlike a name nobody knows.
    if (const FamilyWord* fw = FindFamilyWord(away)) {
      words.push_back(fw->definition);
      continue;
    }
    away_notes.push_back(MessageLine('W', 1001, away_file, away_line, "'" + away + "' is not known: defined away"));
    // The equals sign makes the macro empty; without it the parser would define the name as 1.
    words.push_back("-D" + away + "=");
  }

  // Messages, in the parser's order.
  int status = 0;
  std::vector<Diagnostic> diagnostics;
  for (const std::string& note : away_notes) {
    if (!o.no_warnings) std::printf("%s\n", note.c_str());
    // A name defined away counts as a warning even when -w keeps its line from being printed.
    status = std::max(status, 1);
  }
  const unsigned n = clang_getNumDiagnostics(tu);
  for (unsigned i = 0; i < n; ++i) {
    CXDiagnostic d = clang_getDiagnostic(tu, i);
    const CXDiagnosticSeverity sev = clang_getDiagnosticSeverity(d);
    if (sev == CXDiagnostic_Ignored || sev == CXDiagnostic_Note) {
      clang_disposeDiagnostic(d);
      continue;
    }
    CXFile f = nullptr;
    unsigned line = 0;
    // The expansion location puts a message from inside a macro at the line that uses the macro.
    clang_getExpansionLocation(clang_getDiagnosticLocation(d), &f, &line, nullptr, nullptr);
    const Severity s = SeverityOf(sev);
    const std::string text = Take(clang_getDiagnosticSpelling(d));
    const std::string file = f ? WindowsText(Take(clang_getFileName(f))) : source_win;
    std::printf("%s\n", MessageLine(s.letter, s.base + clang_getDiagnosticCategory(d), file, line, StoredText(text)).c_str());
    // The severity numbers are those of the "#msg" records: 1 warning, 2 error, 3 fatal. The text
    // is kept as the parser gave it, not in its printed form.
    diagnostics.push_back({f, line, sev == CXDiagnostic_Warning ? 1 : sev == CXDiagnostic_Error ? 2 : 3, text});
    status = std::max(status, sev == CXDiagnostic_Warning ? 1 : 2);
    clang_disposeDiagnostic(d);
  }
  std::fflush(stdout);

  // The table holds handles into the unit, so the unit must outlive it and the writers that use it
  // below.
  FileTable files(tu, source);
  bool ok = true;
  if (!o.trace_output.empty()) {
    std::string trace;
    // Id 0 is the source itself, so the trace lists only the files it includes, without system
    // headers. It is written even when the parse had errors.
    for (const FileTable::File& f : files.files())
      if (f.id > 0) trace += f.windows + "\r\n";
    WriteOrFail(o.trace_output, trace, ok);
  }
  // After an error neither records nor a logic stream are written, and files already at those
  // paths are left alone.
  if (status < 2) {
    if (!o.logic_output.empty()) {
      WriteOrFail(o.logic_output, LogicStream(tu, files), ok);
      // Logic mode still produces the records' file when one is named, but empty.
      WriteOrFail(o.output, std::string(), ok);
    } else if (!o.output.empty()) {
      WriteOrFail(o.output, BuildRecords(tu, files, o, diagnostics), ok);
    }
  }
  clang_disposeTranslationUnit(tu);
  clang_disposeIndex(index);
  std::fflush(stdout);
  return ok ? status : 2;
}

}  // namespace kzfront
