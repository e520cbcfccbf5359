// What the parts of the front end share: the file ids of a parse, the
// diagnostics kept for "#msg", the texts of paths and messages.
#pragma once

#include <clang-c/Index.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzfront/srcfront.h"

namespace kzfront {

std::string Take(CXString s);
// An absolute native path, lexically normal.
std::string AbsoluteNative(const std::string& path);
// The suite's Windows text of a native path, made absolute.
std::string WindowsText(const std::string& native);
// A text of the parse (UTF-8: names, types, macro values, messages) in the
// records' code page 932; a character without a form there is named by its
// code point ("<U+00F6>"), never stored in another code.
std::string StoredText(const std::string& utf8);
// A path of the command line in native form (Windows text converted).
std::string NativeArgument(const std::string& path);
// "*** "FILE"(LINE) E4004C: TEXT".
std::string MessageLine(char letter, unsigned number, const std::string& file, unsigned line, const std::string& text);

struct Diagnostic {
  CXFile file;
  unsigned line;
  int severity;  // 1 warning, 2 error, 3 fatal
  std::string text;
};

// The files of a parse: id 0 the source, then every file that is not a
// system file in the order of its first inclusion; a system file has no id.
class FileTable {
 public:
  struct File {
    CXFile file;
    int32_t id;
    std::string native, windows;
  };
  FileTable(CXTranslationUnit tu, const std::string& source);
  // The id of a file, -1 for a system file (or none).
  int32_t id(CXFile f) const;
  const std::vector<File>& files() const { return files_; }
  // The non-system file an #include line of a file brings in (null: none
  // or a system file).
  CXFile included_at(CXFile includer, unsigned line) const;

 private:
  struct Inclusion {
    CXFile includer;
    unsigned line;
    CXFile included;
  };
  std::vector<File> files_;
  std::vector<Inclusion> inclusions_;
  mutable std::unordered_map<const void*, int32_t> cache_;
};

std::string BuildRecords(CXTranslationUnit tu, const FileTable& files, const FrontOptions& o,
                         const std::vector<Diagnostic>& diagnostics);
std::string LogicStream(CXTranslationUnit tu, const FileTable& files);

}  // namespace kzfront
