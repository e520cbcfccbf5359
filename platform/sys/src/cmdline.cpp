#include "kzsys/cmdline.h"

#include <cstdio>
#include <cstring>

namespace kzsys {

std::vector<std::string> SplitCommandLine(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  bool in_arg = false, quoted = false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) out.push_back(cur);
      cur.clear();
      in_arg = false;
      ++i;
      continue;
    }
    in_arg = true;
    if (c == '\\') {
      size_t k = i;
      while (k < n && text[k] == '\\') ++k;
      const size_t count = k - i;
      if (k < n && text[k] == '"') {
        cur.append(count / 2, '\\');
        if (count % 2) {
          cur += '"';
        } else {
          quoted = !quoted;
        }
        i = k + 1;
      } else {
        cur.append(count, '\\');
        i = k;
      }
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
      ++i;
      continue;
    }
    cur += c;
    ++i;
  }
  if (in_arg) out.push_back(cur);
  return out;
}

void AcceptLongHelp(int argc, char** argv) {
  static char help[] = "-help";
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) argv[i] = help;
}

bool AnswerHelp(int argc, char** argv, const char* usage) {
  if (argc != 2 || (std::strcmp(argv[1], "-help") != 0 && std::strcmp(argv[1], "--help") != 0)) return false;
  std::fputs(usage, stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace kzsys
