// Generator of random compiler-style programs for asmopt's differential
// test: a main function of straight code, inline-assembly regions, if and
// if/else (with equal heads and tails in both arms), counted loops, branch
// tables, long branches and calls (plain, delayed with a NOP, long), over
// frames addressed through R14 and R15 that overlap, and three leaf
// functions (one saves R8 on the stack, one builds a frame with ENTER/LEAVE,
// both without touching the stack otherwise). Callees change only R0, R1 and R4 to R7, as the calling
// convention allows; R13 and R12 carry table and code addresses and are
// cleared or left out. The frames lie above the stack pointer, so the
// compared window starts there (its first line says so).
//
//   asmopt_diffgen OUT.asm seed
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Gen {
 public:
  explicit Gen(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  std::string program() {
    line("; compare window 9100 1024");
    line("\t.PROGRAM fz");
    line("\t.SECTION P,CODE,ALIGN=4");
    line(";-------begin of function _main");
    line("_main:");
    line("\tLDI:32\t#H'9100, R15");
    line("\tLDI:32\t#H'9110, R14");
    for (const std::string& g : regs_) line(fmt("\tLDI:32\t#H'%X, %s", next32(), g.c_str()));
    for (int i = 3 + below(5); i > 0; --i) statement(0);
    line("\tLDI:8\t#0, R13");
    line("\tLDI:32\t#_stop, R12");
    line("\tCALL\t@R12");
    for (int f = 0; f < 3; ++f) callee(f);
    line("\t.SECTION E,CODE,ALIGN=2");
    line("_stop:");
    line("\tNOP");
    line("\t.END");
    return out_;
  }

 private:
  uint32_t next32() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
  }
  int below(int n) { return static_cast<int>(next32() % static_cast<uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  template <typename... A>
  static std::string fmt(const char* f, A... a) {
    char buf[160];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
  }
  void line(const std::string& s) { out_ += s + "\n"; }
  const char* reg() { return regs_[below(static_cast<int>(regs_.size()))].c_str(); }
  int word() { return 4 * below(16); }
  std::string label() { return fmt("L_%d", ++label_); }
  const char* cond() {
    static const char* const kConds[] = {"BEQ", "BNE", "BC", "BNC", "BGE", "BLT",
                                         "BGT", "BLE", "BHI", "BLS", "BN",  "BP"};
    return kConds[below(12)];
  }

  // One statement; with registers_only none that addresses memory (the
  // callees that save R8 or build a frame keep their stack as it is).
  void simple(bool registers_only = false) {
    const std::string a = reg(), b = reg();
    const char* ra = a.c_str();
    const char* rb = b.c_str();
    static const int kRegisterForms[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 19};
    switch (registers_only ? kRegisterForms[below(11)] : below(22)) {
      case 0: line(fmt("\tLDI:8\t#%d, %s", below(256), ra)); break;
      case 1: line(fmt("\tLDI:20\t#%d, %s", below(1 << 20), ra)); break;
      case 2: line(fmt("\tLDI:32\t#H'%X, %s", next32(), ra)); break;
      case 3: line(fmt("\tADD\t%s, %s", ra, rb)); break;
      case 4: line(fmt("\tADDN\t%s, %s", ra, rb)); break;
      case 5: line(fmt("\tSUB\t%s, %s", ra, rb)); break;
      case 6: line(fmt("\t%s\t%s, %s", chance(33) ? "AND" : chance(50) ? "OR" : "EOR", ra, rb)); break;
      case 7: line(fmt("\tMOV\t%s, %s", ra, rb)); break;
      case 8:
        if (chance(50)) line(fmt("\tADD\t#%d, %s", below(16), ra));
        else line(fmt("\tADD2\t#%d, %s", -1 - below(16), ra));
        break;
      case 9: line(fmt("\tLD\t@(R14, %d), %s", word(), ra)); break;
      case 10: line(fmt("\tST\t%s, @(R14, %d)", ra, word())); break;
      case 11: line(fmt("\tLDUB\t@(R14, %d), %s", below(64), ra)); break;
      case 12: line(fmt("\tSTB\t%s, @(R14, %d)", ra, below(64))); break;
      case 13: line(fmt("\tLDUH\t@(R14, %d), %s", 2 * below(32), ra)); break;
      case 14: line(fmt("\tSTH\t%s, @(R14, %d)", ra, 2 * below(32))); break;
      case 15: line(fmt("\tLSL\t#%d, %s", below(16), ra)); break;
      case 16: line(fmt("\tLD\t@(R15, %d), %s", word(), ra)); break;
      case 17: line(fmt("\tST\t%s, @(R15, %d)", ra, word())); break;
      case 18: {
        static const char* const kBit[] = {"BANDL", "BORL", "BEORL"};
        line(fmt("\tLDI:8\t#%d, R5", word()));
        line("\tADD\tR14, R5");
        line(fmt("\t%s\t#%d, @R5", kBit[below(3)], below(16)));
        break;
      }
      case 19: line(fmt("\tCMP\t#0, %s", ra)); break;
      case 20:
        switch (below(4)) {
          case 0: line(fmt("\tEXTUB\t%s", ra)); break;
          case 1: line(fmt("\tMUL\t%s, %s", ra, rb)); break;
          case 2:
            line(";-------volatile access");
            line(fmt("\tST\t%s, @(R14, %d)", ra, word()));
            break;
          default:
            line(fmt("\tMULU\t%s, %s", ra, rb));
            line(fmt("\tMOV\tMDL, %s", ra));
        }
        break;
      default:
        line(fmt("\tLD\t@(R14, %d), %s", word(), ra));
        line(fmt("\tADD\t%s, %s", ra, rb));
    }
  }
  void straight(int n, bool registers_only = false) {
    while (n-- > 0) simple(registers_only);
  }
  // One simple statement's text, not yet written.
  std::string aside() {
    std::string saved;
    saved.swap(out_);
    simple();
    saved.swap(out_);
    return saved;
  }

  void statement(int depth) {
    const int k = below(10);
    if (k == 3 && chance(25)) {  // an inline-assembly region, copied as it is
      line(";-------begin of asm block");
      straight(1 + below(3));
      line(";-------end of asm block");
      return;
    }
    if (k < 4 || depth > 2) return straight(1 + below(4));
    switch (k) {
      case 4: {  // if
        const std::string l = label();
        straight(below(3));
        if (chance(70)) line(fmt("\tCMP\t%s, %s", reg(), reg()));
        else line(fmt("\tCMP\t#0, %s", reg()));
        line(fmt("\t%s\t%s", cond(), l.c_str()));
        statement(depth + 1);
        line(l + ":");
        break;
      }
      case 5: {  // if/else, maybe with equal heads and tails
        const std::string l1 = label(), l2 = label();
        line(fmt("\tCMP\t%s, %s", reg(), reg()));
        line(fmt("\t%s\t%s", cond(), l1.c_str()));
        const std::string head = chance(50) ? aside() : "", tail = chance(50) ? aside() : "";
        out_ += head;
        statement(depth + 1);
        out_ += tail;
        if (chance(30)) {
          line("\tBRA:D\t" + l2);
          line("\tNOP");
        } else {
          line("\tBRA\t" + l2);
        }
        line(l1 + ":");
        out_ += head;
        statement(depth + 1);
        out_ += tail;
        line(l2 + ":");
        break;
      }
      case 6: {  // counted loop on a register calls keep
        std::vector<std::string> counters;
        for (const char* c : {"R8", "R9", "R10", "R11"})
          if (std::find(regs_.begin(), regs_.end(), c) != regs_.end()) counters.push_back(c);
        if (counters.empty()) return straight(2);
        const std::string c = counters[below(static_cast<int>(counters.size()))], l = label();
        line(fmt("\tLDI:8\t#%d, %s", 1 + below(3), c.c_str()));
        line(l + ":");
        const std::vector<std::string> saved = regs_;
        regs_.erase(std::find(regs_.begin(), regs_.end(), c));
        statement(depth + 1);
        regs_ = saved;
        line("\tADD2\t#-1, " + c);
        line("\tBNE\t" + l);
        break;
      }
      case 7: line(fmt("\tCALL\t_f%d", below(3))); break;
      case 8:
        if (chance(50)) {
          line(fmt("\tCALL:D\t_f%d", below(3)));
          line("\tNOP");
        } else {
          line(fmt("\tCALL20\t_f%d, R12", below(3)));
        }
        break;
      default:
        if (chance(50) && std::find(regs_.begin(), regs_.end(), "R1") != regs_.end()) {
          const int n = 2 + below(2);
          const std::string table = fmt("L_%d", 50000 + ++label_);
          std::vector<std::string> targets;
          for (int i = 0; i < n; ++i) targets.push_back(label());
          const std::string end = label();
          line(fmt("\tLDI:8\t#%d, R1", 4 * below(n)));
          line("\tLDI:32\t#" + table + ", R13");
          line("\tLD\t@(R13, R1), R12");
          line(";-------table jump");
          line("\tJMP\t@R12");
          line("\t.ALIGN\t4");
          line(";-------begin of branch table");
          line(table + ":");
          for (const std::string& t : targets) line("\t.DATA.L\t" + t);
          line(";-------end of branch table");
          for (int i = 0; i < n; ++i) {
            line(targets[i] + ":");
            statement(depth + 1);
            if (i + 1 < n) line("\tBRA\t" + end);
          }
          line(end + ":");
        } else {
          const std::string l = label();
          line(fmt("\tCMP\t%s, %s", reg(), reg()));
          line(fmt("\t%s20\t%s, R12", cond(), l.c_str()));
          straight(1 + below(3));
          line(l + ":");
        }
    }
  }

  void callee(int f) {
    line(fmt(";-------begin of function _f%d", f));
    line(fmt("_f%d:", f));
    const std::vector<std::string> saved = regs_;
    regs_ = {"R4", "R5", "R6", "R7", "R0", "R1"};
    switch (f ? below(3) : 0) {
      case 1:
        line("\tST\tR8, @-R15");
        line(fmt("\tLDI:8\t#%d, R8", below(256)));
        line("\tADD\tR8, R4");
        straight(1 + below(2), true);
        line("\tLD\t@R15+, R8");
        break;
      case 2:
        line("\tENTER\t#8");
        line("\tST\tR4, @(R14, -4)");
        straight(below(2), true);
        line("\tLD\t@(R14, -4), R5");
        line("\tLEAVE");
        break;
      default:
        straight(1 + below(3));
    }
    regs_ = saved;
    if (chance(30)) {
      line("\tRET:D");
      line("\tNOP");
    } else {
      line("\tRET");
    }
  }

  uint64_t state_;
  int label_ = 100;
  std::string out_;
  std::vector<std::string> regs_ = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10", "R11"};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asmopt_diffgen OUT.asm seed\n");
    return 2;
  }
  const std::string text = Gen(std::strtoull(argv[2], nullptr, 10)).program();
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) return 1;
  return 0;
}
