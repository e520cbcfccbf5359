// Build tool: turns stackcalc's UTF-8 message table into its two message
// files, <stem>_e.msg (ASCII) and <stem>_s.msg (code page 932). Each table
// line is "KEY<TAB>English<TAB>Japanese"; the keys keep the file's order
// (W1001 to W1014, E4001, E4002, F9001, then the usage lines "U").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "kzsys/files.h"
#include "kzsys/text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: stkmsgc TABLE STEM\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "stkmsgc: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string en, ja, line;
  long n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (line.empty() || line[0] == '#') continue;
    size_t t1 = line.find('\t'), t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    if (t2 == std::string::npos) {
      std::cerr << argv[1] << "(" << n << "): expected KEY<TAB>English<TAB>Japanese\n";
      return 1;
    }
    std::string e = line.substr(t1 + 1, t2 - t1 - 1), j = line.substr(t2 + 1), sj;
    for (unsigned char c : e) {
      if (c >= 0x80) {
        std::cerr << argv[1] << "(" << n << "): the English text is not ASCII\n";
        return 1;
      }
    }
    if (!kzsys::utf8_to_sjis(j, sj)) {
      std::cerr << argv[1] << "(" << n << "): the Japanese text has no code page 932 form\n";
      return 1;
    }
    if (e.size() > 79 || sj.size() > 79) {
      std::cerr << argv[1] << "(" << n << "): a text is longer than 79 bytes\n";
      return 1;
    }
    en += e + "\n";
    ja += sj + "\n";
  }
  std::string stem = argv[2];
  if (!kzsys::write_file_atomic(stem + "_e.msg", en) || !kzsys::write_file_atomic(stem + "_s.msg", ja)) {
    std::cerr << "stkmsgc: cannot write " << stem << "_e.msg or _s.msg\n";
    return 1;
  }
  return 0;
}
