// Input generator of bench/anatools: a tree of C sources with the logic
// stream of each (every line a statement line), and a stack information
// file of many functions whose callees are shared.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Appends the low `bytes` bytes of v, least significant first, and drops higher bits: v = 0x1234
// with bytes = 2 appends 34 12.
void le(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string c_source(int file, size_t bytes) {
  std::string s = "/* generated source " + std::to_string(file) + " */\n#include <stdio.h>\n";
  // The size is tested only between whole blocks, so the text ends on a complete function and may
  // exceed `bytes` by up to one block. Numbering by f keeps names unique within a file, though
  // other files repeat them.
  for (int f = 0; s.size() < bytes; ++f) {
    s += "static int table_" + std::to_string(f) + "[4] = { 1, 2, 3, 4 };\n";
    s += "struct rec_" + std::to_string(f) + " {\n  int a;\n  char b[8];\n};\n";
    s += "int func_" + std::to_string(f) + "(int x, int y)\n{\n  int i, sum = 0;\n";
    s += "  for (i = 0; i < x; i++) {\n    if (i % 3 == 0)\n      sum += table_" + std::to_string(f) + "[i & 3];\n";
    s += "    else if (i % 5)\n      sum -= y; /* adjust */\n    else {\n      sum ^= i;\n    }\n  }\n";
    s += "  switch (sum) {\n  case 0:\n    return -1;\n  default:\n    break;\n  }\n";
    s += "  do {\n    sum >>= 1;\n  } while (sum > 100);\n  return sum;\n}\n\n";
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: anatools_bench_gen DIR MEGABYTES FILES FUNCTIONS\n");
    return 2;
  }
  fs::path dir = argv[1];
  double mb = std::atof(argv[2]);
  int files = std::atoi(argv[3]);
  int functions = std::atoi(argv[4]);
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "streams");
  size_t per_file = static_cast<size_t>(mb * 1024 * 1024 / files);
  for (int i = 0; i < files; ++i) {
    std::string name = "mod" + std::to_string(i) + ".c";
    std::string text = c_source(i, per_file);
    std::ofstream(dir / "src" / name, std::ios::binary) << text;
    std::string path = fs::absolute(dir / "src" / name).string();
    std::string st = "##pl";
    // Shifts bind tighter than |, so this is 2 | 76 | 128, the single byte 0xCE.
    st += static_cast<char>(2 | 19 << 2 | 0x80);
    le(st, 0, 4);
    le(st, 0, 2);
    // The length excludes the zero byte appended after the path.
    le(st, static_cast<uint32_t>(path.size()), 2);
    st += path;
    st += '\0';
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // One byte of value 48 for each newline in the source, so the stream must be built from the
    // same text that was written.
    st.append(lines, static_cast<char>(12 << 2));
    st += '\n';
    std::ofstream(dir / "streams" / ("mod" + std::to_string(i) + ".pl"), std::ios::binary) << st;
  }
  // Functions in layers of 100; each calls three functions of the next
  // layer, so most callees are shared by many callers.
  std::string stk = "@bench.lib\n";
  const int width = 100;
  for (int f = 0; f < functions; ++f) {
    stk += std::to_string(8 + f % 13 * 4) + " E f" + std::to_string(f) + "\n";
    int next = (f / width + 1) * width;
    // A layer calls onward only when the next one is complete, so every callee exists; calls
    // always go to higher numbers, so there are no cycles.
    if (next + width <= functions)
      for (int k = 0; k < 3; ++k) stk += "-> E f" + std::to_string(next + (f * 7 + k * 31) % width) + "\n";
  }
  std::ofstream(dir / "bench.stk", std::ios::binary) << stk;
  return 0;
}
