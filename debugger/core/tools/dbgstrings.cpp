// dbgstrings SOURCE OUT LANGUAGE: writes the debugger core's string table
// OUT: the core's own texts of SOURCE, then the message texts of the
// engine's error codes under 40000 + 10000 x LANGUAGE + code (LANGUAGE 0
// Japanese, 1 English), one "id<TAB>text" line each.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/error_texts.h"
#include "kzsys/files.h"

namespace {

std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += "\\n";
    else if (*p == '\t') out += "\\t";
    else if (*p == '\\') out += "\\\\";
    else out += *p;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "dbgstrings: usage: dbgstrings SOURCE OUT LANGUAGE\n");
    return 2;
  }
  std::string data;
  if (!kzsys::read_file(argv[1], data)) {
    std::fprintf(stderr, "dbgstrings: %s cannot be read\n", argv[1]);
    return 2;
  }
  const int language = std::atoi(argv[3]) == 1 ? 1 : 0;
  if (!data.empty() && data.back() != '\n') data += '\n';
  for (size_t i = 0; i < kzdbg::kErrorTextCount; ++i) {
    const kzdbg::ErrorText& t = kzdbg::kErrorTexts[i];
    data += std::to_string(40000u + 10000u * language + t.code) + "\t" +
            escaped(language ? t.english : t.japanese) + "\n";
  }
  kzsys::OutputFile out;
  if (!out.open(argv[2]) || std::fwrite(data.data(), 1, data.size(), out.fp()) != data.size() ||
      !out.commit()) {
    std::fprintf(stderr, "dbgstrings: %s cannot be written\n", argv[2]);
    return 2;
  }
  return 0;
}
