// Generator of the objasm benchmark's sources: a KZ assembler source of
// about N lines (functions of mixed instructions with a loop branch and a
// call of the function before, and data blocks of words, bytes, strings and
// relocatable addresses in a second section), and a GNU assembler source
// for the host (x86-64, AT&T syntax) of the same shape with the same number
// of instruction lines. It prints the line counts of both.
//
//   objasm_bench_gen KZ.asm HOST.s [lines]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

uint32_t next_random(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// One body instruction in both syntaxes (%u: a small number).
struct Pair {
  const char* kz;
  const char* host;
};
constexpr Pair kBody[] = {
    {"\tADD #%u,R2\n", "\taddl $%u, %%edx\n"},
    {"\tADD R2,R3\n", "\taddl %%edx, %%ebx\n"},
    {"\tSUB R4,R5\n", "\tsubl %%esi, %%edi\n"},
    {"\tCMP #%u,R1\n", "\tcmpl $%u, %%ecx\n"},
    {"\tMOV R1,R6\n", "\tmovl %%ecx, %%r8d\n"},
    {"\tLD @R14,R7\n", "\tmovl (%%rsp), %%r9d\n"},
    {"\tST R7,@R13\n", "\tmovl %%r9d, (%%rbp)\n"},
    {"\tLSL #%u,R3\n", "\tshll $%u, %%ebx\n"},
    {"\tLDI:32 #0x12345678,R8\n", "\tmovl $0x12345678, %%r10d\n"},
    {"\tAND R2,R3\n", "\tandl %%edx, %%ebx\n"},
    {"\tOR R4,R3\n", "\torl %%esi, %%ebx\n"},
    {"\tEOR R5,R4\n", "\txorl %%edi, %%esi\n"},
    {"\tMUL R2,R3\n", "\timull %%edx, %%ebx\n"},
    {"\tNOP\n", "\tnop\n"},
};
constexpr uint32_t kBodyRows = sizeof kBody / sizeof kBody[0];

struct Out {
  std::FILE* kz;
  std::FILE* host;
  uint64_t kz_lines = 0, host_lines = 0, instructions = 0;
};

void both(Out& o, const std::string& kz, const std::string& host, bool instruction) {
  std::fputs(kz.c_str(), o.kz);
  std::fputs(host.c_str(), o.host);
  ++o.kz_lines;
  ++o.host_lines;
  if (instruction) ++o.instructions;
}

std::string format(const char* f, uint32_t v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: objasm_bench_gen KZ.asm HOST.s [lines]\n");
    return 2;
  }
  const uint64_t lines = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200000;
  Out o{std::fopen(argv[1], "w"), std::fopen(argv[2], "w")};
  if (!o.kz || !o.host) {
    std::fprintf(stderr, "objasm_bench_gen: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  uint32_t seed = 20261215;
  both(o, "; objasm benchmark source (generated)\n", "# GNU as benchmark source (generated)\n", false);
  both(o, "\t.PROGRAM bench\n", "\t.file \"bench.s\"\n", false);
  both(o, "\t.SECTION CODE,CODE,ALIGN=4\n", "\t.text\n", false);
  both(o, "\t.SECTION DATA,DATA,ALIGN=4\n", "\t.data\n", false);
  both(o, "\t.SECTION CODE\n", "\t.text\n", false);
  for (uint32_t f = 0; o.kz_lines + 40 < lines; ++f) {
    const std::string n = std::to_string(f);
    both(o, "f" + n + ":\tLDI:8 #" + std::to_string(f % 256) + ",R1\n",
         "f" + n + ":\tmovl $" + std::to_string(f % 256) + ", %ecx\n", true);
    both(o, "L" + n + ":\tADD #-1,R1\n", ".L" + n + ":\taddl $-1, %ecx\n", true);
    const uint32_t body = 12 + next_random(seed) % 12;
    for (uint32_t i = 0; i < body; ++i) {
      const Pair& p = kBody[next_random(seed) % kBodyRows];
      const uint32_t v = 1 + next_random(seed) % 7;
      both(o, format(p.kz, v), format(p.host, v), true);
    }
    both(o, "\tBNE L" + n + "\n", "\tjne .L" + n + "\n", true);
    if (f > 0) {
      const std::string prev = std::to_string(f - 1);
      both(o, "\tCALL f" + prev + "\n", "\tcall f" + prev + "\n", true);
    }
    both(o, "\tLDI:20 #f" + n + ",R9\n", "\tmovl $f" + n + ", %r11d\n", true);
    both(o, "\tRET\n", "\tret\n", true);
    if (f % 4 == 3) {
      both(o, "\t.SECTION DATA\n", "\t.data\n", false);
      both(o, "d" + n + ":\t.DATA.W " + n + ",f" + n + "\n", "d" + n + ":\t.long " + n + ", f" + n + "\n", false);
      both(o, "\t.DATA.B 1,2,3,4\n", "\t.byte 1,2,3,4\n", false);
      both(o, "\t.DATA.H 7," + std::to_string(f % 30000) + "\n", "\t.short 7," + std::to_string(f % 30000) + "\n",
           false);
      both(o, "\t.SDATA \"block " + n + "\"\n", "\t.ascii \"block " + n + "\"\n", false);
      both(o, "\t.SECTION CODE\n", "\t.text\n", false);
    }
  }
  both(o, "\t.END\n", "\t.end\n", false);
  const bool ok = std::fclose(o.kz) == 0 && std::fclose(o.host) == 0;
  std::printf("kz source: %" PRIu64 " lines, host source: %" PRIu64 " lines, %" PRIu64 " instruction lines each\n",
              o.kz_lines, o.host_lines, o.instructions);
  return ok ? 0 : 1;
}
