// Generator of the objasm benchmark's sources: a KZ assembler source of
// about N lines and a GNU assembler source for the host (x86-64, AT&T
// syntax) of the same shape, line for line the same instructions. It
// prints the line counts of both.
//
// Two shapes:
// - mixed (the default): functions of mixed register and constant
//   instructions with a loop branch and a call of the function before, and
//   data blocks of words, bytes, strings and relocatable addresses in a
//   second section;
// - compiled (-compiled): what a C compiler writes: functions with a frame
//   (ST RP,@-R15, ENTER, arguments and locals through @(R14,-d), LEAVE,
//   LD @R15+,RP), byte loads through @(R13,Ri), branches to local labels
//   forwards and backwards, calls through LDI:32 #_fN,R12 / CALL @R12 to
//   earlier and later functions, string constants in a section of their
//   own and tables of addresses in the data section, .EXPORT before some
//   functions.
//
//   objasm_bench_gen [-compiled] KZ.asm HOST.s [lines]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint32_t next_random(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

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

// ---- The mixed shape ----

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

void mixed(Out& o, uint64_t lines) {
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
}

// ---- The compiled shape ----

// The registers of the body in both syntaxes: KZ's R0-R7 as the host's
// 32-bit registers.
constexpr const char* kKzReg[] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
constexpr const char* kHostReg[] = {"%eax", "%edx", "%r8d", "%r9d", "%edi", "%esi", "%ecx", "%r10d"};
// The same registers as the index of a host address (64 bits).
constexpr const char* kHostIndex[] = {"%rax", "%rdx", "%r8", "%r9", "%rdi", "%rsi", "%rcx", "%r10"};

// A frame's locals: @(R14,-4) .. @(R14,-kLocals*4).
constexpr uint32_t kLocals = 12;

struct Compiled {
  Out& o;
  uint32_t seed = 20261229;
  uint32_t label = 0;  // the local labels' counter (L_n, .L_n on the host)
  uint32_t highest_called = 0;

  uint32_t random(uint32_t n) { return next_random(seed) % n; }
  void instr(const std::string& kz, const std::string& host) { both(o, kz + "\n", host + "\n", true); }
  void line(const std::string& kz, const std::string& host) { both(o, kz + "\n", host + "\n", false); }
  std::string local(uint32_t n) const { return "L_" + std::to_string(n); }

  // One statement of a function's body; r and s are registers 0-7.
  void body_statement() {
    const uint32_t r = random(8), s = random(8);
    const std::string kr = kKzReg[r], ks = kKzReg[s], hr = kHostReg[r], hs = kHostReg[s];
    const std::string d = std::to_string(4 * (1 + random(kLocals)));
    const std::string v = std::to_string(1 + random(15));
    switch (random(14)) {
      case 0:
      case 1: return instr("\tLD\t@(R14,-" + d + ")," + kr, "\tmovl\t-" + d + "(%rbp), " + hr);
      case 2:
      case 3: return instr("\tST\t" + kr + ",@(R14,-" + d + ")", "\tmovl\t" + hr + ", -" + d + "(%rbp)");
      case 4:
        return instr("\tLDUB\t@(R13," + kr + ")," + ks, "\tmovzbl\t(%r13," + std::string(kHostIndex[r]) + "), " + hs);
      case 5: return instr("\tADD\t" + kr + "," + ks, "\taddl\t" + hr + ", " + hs);
      case 6: return instr("\tADDN\t" + kr + "," + ks, "\taddl\t" + hr + ", " + hs);
      case 7: return instr("\tADD\t#" + v + "," + kr, "\taddl\t$" + v + ", " + hr);
      case 8: return instr("\tADD2\t#-" + v + "," + kr, "\taddl\t$-" + v + ", " + hr);
      case 9: return instr("\tMOV\t" + kr + "," + ks, "\tmovl\t" + hr + ", " + hs);
      case 10: {
        const std::string n = std::to_string(1 + r % 7);
        return instr("\tLSL\t#" + n + "," + kr, "\tshll\t$" + n + ", " + hr);
      }
      case 11: return instr("\tAND\t" + kr + "," + ks, "\tandl\t" + hr + ", " + hs);
      case 12: return instr("\tLDI:8\t#" + v + "," + kr, "\tmovl\t$" + v + ", " + hr);
      default: return instr("\tCMP\t#" + v + "," + kr, "\tcmpl\t$" + v + ", " + hr);
    }
  }

  void call(uint32_t callee) {
    const std::string n = "_f" + std::to_string(callee);
    instr("\tLDI:32\t#" + n + ",R12", "\tmovl\t$" + n + ", %r12d");
    instr("\tCALL\t@R12", "\tcall\t*%r12");
    if (callee > highest_called) highest_called = callee;
  }

  void function(uint32_t f) {
    const std::string n = std::to_string(f);
    const std::string name = "_f" + n;
    line(";-------begin of function " + name, "#-------begin of function " + name);
    if (f % 3 == 0) line("\t.EXPORT\t" + name, "\t.globl\t" + name);
    line(name + ":", name + ":");
    instr("\tST\tRP,@-R15", "\tpushq\t%rbx");
    const std::string frame = std::to_string(4 * kLocals + 8);
    instr("\tENTER\t#" + frame, "\tenter\t$" + frame + ", $0");
    instr("\tST\tR4,@(R14,-4)", "\tmovl\t%edi, -4(%rbp)");
    instr("\tST\tR5,@(R14,-8)", "\tmovl\t%esi, -8(%rbp)");
    const bool text = f % 2 == 0;
    if (text) instr("\tLDI:32\t#LC_" + n + ",R13", "\tmovl\t$LC_" + n + ", %r13d");
    // Blocks: a loop back to its head, a test that skips forwards, calls.
    const uint32_t blocks = 2 + random(3);
    for (uint32_t b = 0; b < blocks; ++b) {
      const uint32_t head = label++;
      const uint32_t skip = label++;
      instr("\tLDI:8\t#0,R6", "\tmovl\t$0, %ecx");
      line(local(head) + ":", "." + local(head) + ":");
      for (uint32_t i = 3 + random(5); i > 0; --i) body_statement();
      instr("\tADD\t#1,R6", "\taddl\t$1, %ecx");
      const std::string count = std::to_string(4 + random(12));
      instr("\tCMP\t#" + count + ",R6", "\tcmpl\t$" + count + ", %ecx");
      instr("\tBLT\t" + local(head), "\tjl\t." + local(head));
      instr("\tLD\t@(R14,-4),R4", "\tmovl\t-4(%rbp), %edi");
      instr("\tCMP\t#0,R4", "\tcmpl\t$0, %edi");
      instr("\tBEQ\t" + local(skip), "\tje\t." + local(skip));
      if (f > 0 && random(2) == 0) call(random(f));
      call(f + 1 + random(40));
      const std::string result = std::to_string(4 * (1 + random(kLocals)));
      instr("\tST\tR0,@(R14,-" + result + ")", "\tmovl\t%eax, -" + result + "(%rbp)");
      line(local(skip) + ":", "." + local(skip) + ":");
    }
    instr("\tLD\t@(R14,-8),R0", "\tmovl\t-8(%rbp), %eax");
    instr("\tLEAVE", "\tleave");
    instr("\tLD\t@R15+,RP", "\tpopq\t%rbx");
    instr("\tRET", "\tret");
    if (text) {
      line("\t.SECTION C", "\t.section\t.rodata");
      line("LC_" + n + ":\t.SDATA\t\"value of f" + n + " is \"", "LC_" + n + ":\t.ascii\t\"value of f" + n + " is \"");
      line("\t.DATA.B\t0", "\t.byte\t0");
      line("\t.ALIGN\t4", "\t.balign\t4");
      line("\t.SECTION P", "\t.text");
    }
    if (f % 4 == 3) {
      const std::string prev = "_f" + std::to_string(f - 1);
      line("\t.SECTION D", "\t.data");
      line("_t" + n + ":\t.DATA.W\t" + name + "," + prev + ",LC_" + std::to_string(f - 1),
           "_t" + n + ":\t.long\t" + name + ", " + prev + ", LC_" + std::to_string(f - 1));
      line("\t.DATA.W\t" + std::to_string(f), "\t.long\t" + std::to_string(f));
      line("\t.SECTION P", "\t.text");
    }
  }

  // The functions called but not reached by the line count: a return each.
  void leaves(uint32_t from) {
    for (uint32_t f = from; f <= highest_called; ++f) {
      const std::string name = "_f" + std::to_string(f);
      line(name + ":", name + ":");
      instr("\tRET", "\tret");
    }
  }

  void run(uint64_t lines) {
    line(";\tcompiler-shaped objasm benchmark source (generated)",
         "#\tcompiler-shaped GNU as benchmark source (generated)");
    line("\t.PROGRAM\tcompiled", "\t.file\t\"compiled.s\"");
    line("\t.SECTION\tP,CODE,ALIGN=2", "\t.text");
    line("\t.SECTION\tC,DATA,ALIGN=4", "\t.section\t.rodata");
    line("\t.SECTION\tD,DATA,ALIGN=4", "\t.data");
    line("\t.SECTION\tP", "\t.text");
    uint32_t f = 0;
    // A function takes at most about 110 lines; the leaves at most 80.
    while (o.kz_lines + 200 < lines) function(f++);
    leaves(f);
    line("\t.END", "\t.end");
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool compiled = argc > 1 && std::strcmp(argv[1], "-compiled") == 0;
  if (compiled) --argc, ++argv;
  if (argc < 3) {
    std::fprintf(stderr, "usage: objasm_bench_gen [-compiled] KZ.asm HOST.s [lines]\n");
    return 2;
  }
  const uint64_t lines = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200000;
  Out o{std::fopen(argv[1], "w"), std::fopen(argv[2], "w")};
  if (!o.kz || !o.host) {
    std::fprintf(stderr, "objasm_bench_gen: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  if (compiled) {
    Compiled c{o};
    c.run(lines);
  } else {
    mixed(o, lines);
  }
  const bool ok = std::fclose(o.kz) == 0 && std::fclose(o.host) == 0;
  std::printf("kz source: %" PRIu64 " lines, host source: %" PRIu64 " lines, %" PRIu64 " instruction lines each\n",
              o.kz_lines, o.host_lines, o.instructions);
  return ok ? 0 : 1;
}
