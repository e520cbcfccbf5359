// dbgcmdstrings BASE OUT ja|en: writes the debugger module's string table:
// the module's own texts of BASE, then the texts of the command table
// (35200-35810) in that language, a line feed written as "\n".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Row {
  unsigned id;
  const char* ja;
  const char* en;
};

// The same table is included under two macros that cut each entry down to its id and two texts.
// The op and flags of a command entry are dropped, so commands and plain strings end up in one
// list, in table order.
const Row kRows[] = {
#define DEB_CMD(id, ja, en, op, flags) {id, ja, en},
#define DEB_STR(id, ja, en) {id, ja, en},
#include "kzdbgmod/command_table.inc"
};

// Only line feeds are replaced, which keeps each table entry on one output line. A tab or
// backslash in the text passes through unchanged.
std::string escaped(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n') out += "\\n";
    else out += *p;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[3], "ja") != 0 && std::strcmp(argv[3], "en") != 0)) {
    std::cerr << "usage: dbgcmdstrings BASE OUT ja|en\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "dbgcmdstrings: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string body = text.str();
  // Without this, a base file lacking a final line feed would have the next line joined to its
  // last entry.
  if (!body.empty() && body.back() != '\n') body += '\n';
  const bool ja = std::strcmp(argv[3], "ja") == 0;
  body += "# The command texts (prompt\\ntool tip), made from the command table.\n";
  for (const Row& r : kRows) {
    const char* t = ja ? r.ja : r.en;
    // An entry whose text is empty in the chosen language gets no line at all.
    if (*t) body += std::to_string(r.id) + "\t" + escaped(t) + "\n";
  }
  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    // The inner block destroys the stream, so the temporary file is flushed and closed before it
    // is renamed onto the output path.
    std::ofstream out(tmp, std::ios::binary);
    out << body;
    if (!out) {
      std::cerr << "dbgcmdstrings: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << "dbgcmdstrings: cannot write " << argv[2] << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
