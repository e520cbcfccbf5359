// objasm end to end on branch-heavy sources: the sizes the branch
// optimiser gives the long branches, calls and address loads, and the
// delay-slot cases, read back from the text records of the object that
// objasm writes (through the omfdump aid). A property test assembles a few
// hundred random sources and decodes every instruction they produced: each
// short branch must reach its label, each long form must load its address.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "tool_run.h"

namespace {

namespace fs = std::filesystem;

// The text records of an object: per section number, address -> byte.
using Image = std::map<uint32_t, std::map<uint32_t, uint8_t>>;

struct Assembly {
  int status = -1;
  std::string messages;
  Image text;
};

// Reads the text records from omfdump's listing of the object, at their
// addresses: a record holds offsets within its section, so the bytes of an
// absolute section are placed from its locate address.
Image read_text(const std::string& dump) {
  Image image;
  std::istringstream in(dump);
  std::string line;
  std::vector<uint32_t> starts;  // per section, its locate address (0 when relocatable)
  uint32_t section = 0, base = 0;
  bool text = false;  // within a text record
  while (std::getline(in, line)) {
    unsigned a = 0, b = 0, c = 0;
    int end = 0;
    if (!line.empty() && line[0] != ' ') {
      text = line.find(" A2 text,") != std::string::npos;
    } else if (std::sscanf(line.c_str(), "  kind %u address 0x%x", &a, &b) == 2) {
      starts.push_back(a == 0 ? b : 0);
    } else if (std::sscanf(line.c_str(), "  unit %u section %u source %u", &a, &b, &c) == 3) {
      section = b;
    } else if (!text) {
      continue;
    } else if (std::sscanf(line.c_str(), "  address 0x%x count %u", &a, &b) == 2) {
      base = a + (section < starts.size() ? starts[section] : 0);
    } else if (std::sscanf(line.c_str(), "    %x:%n", &a, &end) == 1 && end > 0) {
      std::istringstream bytes(line.substr(line.find(':') + 1));
      std::string hex;
      for (uint32_t at = base + a; bytes >> hex; ++at) image[section][at] = static_cast<uint8_t>(std::stoul(hex, nullptr, 16));
    }
  }
  return image;
}

// Runs objasm on a source in a folder of its own and reads the object back.
Assembly assemble(const std::string& name, const std::string& source, const std::vector<std::string>& options) {
  const fs::path dir = fs::absolute("branch_e2e") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.asm", std::ios::binary) << source;
  std::vector<std::string> args = {"-cpu", "QC44010"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("a.asm");
  const kzasm_test::RunResult r = kzasm_test::run_program(kzasm_test::tool_root() + "bin/objasm", args, {}, dir);
  Assembly a;
  a.status = r.status;
  a.messages = r.out + r.err;
  if (fs::exists(dir / "a.obj")) {
    const kzasm_test::RunResult d =
        kzasm_test::run_program(kzasm_test::env_or("KZ_AIDS", ".") + std::string("/omfdump"), {"a.obj"}, {}, dir);
    EXPECT_EQ(d.status, 0) << d.err;
    a.text = read_text(d.out);
  }
  return a;
}

std::string fixture(const std::string& name) {
  std::ifstream in(fs::path(kzasm_test::test_data()) / "opt" / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of a section from an address on, as hex digits; "--" where
// the image has none (fills are left to the linker).
std::string bytes_at(const Image& image, uint32_t section, uint32_t address, uint32_t count) {
  std::string hex;
  const auto sec = image.find(section);
  for (uint32_t i = 0; i < count; ++i) {
    char b[3] = "--";
    if (sec != image.end()) {
      const auto it = sec->second.find(address + i);
      if (it != sec->second.end()) std::snprintf(b, sizeof b, "%02x", it->second);
    }
    hex += b;
  }
  return hex;
}

struct Expect {
  uint32_t section;
  uint32_t address;
  const char* hex;  // what starts there
};

struct FixtureCase {
  const char* name;
  const char* file;
  std::vector<std::string> options;
  const char* messages;
  int status;
  std::vector<Expect> code;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class BranchFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(BranchFixtures, CodeAsExpected) {
  const FixtureCase& c = GetParam();
  const Assembly a = assemble(c.name, fixture(c.file), c.options);
  EXPECT_EQ(a.messages, c.messages);
  EXPECT_EQ(a.status, c.status);
  for (const Expect& e : c.code) {
    const uint32_t n = static_cast<uint32_t>(std::string(e.hex).size() / 2);
    char where[32];
    std::snprintf(where, sizeof where, "section %u at 0x%X", e.section, e.address);
    EXPECT_EQ(bytes_at(a.text, e.section, e.address, n), e.hex) << where;
  }
}

// sizes.asm lays out, per section: CODE1 backward branches in and out of
// reach; CODE2 the pair of branches that each fit only when the other is
// short; CODE3 an .ALIGN between a branch and its target; CODE4 a word of
// data behind a shrinking branch with its label; LOW and HIGH address
// loads of each size.
const std::vector<Expect> kOptimisedSizes = {
    // BRA20, BEQ20 and CALL20 about 200 bytes back: short.
    {0, 0x10C8, "e09be29ad799"},
    // BRA20 more than 256 bytes back: LDI:20 #0x1000,R1; JMP @R1.
    {0, 0x11FA, "9b0110009701"},
    // Neither of the pair is proven short: both long, each to its label.
    {1, 0x2000, "9b012108970100"},
    {1, 0x2100, "9b02200097020000"},
    // The branch is short and the fill before its target grows to 4.
    {2, 0x3000, "e003a612--------a612"},
    // Short branch, a fill of 2 bytes, the word with its label behind it.
    {3, 0x4000, "e001----112233449b034004"},
    // LDI:8 of a label behind it, LDI:32 of a high address, LDI:8 of the
    // data label once its value is known.
    {4, 0x80, "c803c844"},
    {5, 0x123456, "9f8300123456cc05"},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, BranchFixtures,
    ::testing::Values(
        FixtureCase{"optimised", "sizes.asm", {}, "", 0, kOptimisedSizes},
        FixtureCase{"optimised_mode0", "sizes.asm", {"-@bra_opt_mode", "0"}, "", 0, kOptimisedSizes},
        // A shrink in front of an .ALIGN moves the fill point back in mode
        // 1 only: the branch across the alignment is short there, and in
        // mode 0 (the coarser bound) stays LDI:20 #0x1100,R1; JMP @R1.
        FixtureCase{"refill_mode1", "refill.asm", {}, "", 0, {{0, 0x1000, "e300a612e07d"}, {0, 0x1100, "a612"}}},
        FixtureCase{"refill_mode0",
                    "refill.asm",
                    {"-@bra_opt_mode", "0"},
                    "",
                    0,
                    {{0, 0x1000, "e300a6129b0111009701"}, {0, 0x1100, "a612"}}},
        // Forward references keep the long forms; known distances back
        // still give the short ones.
        FixtureCase{"no_forward",
                    "sizes.asm",
                    {"-XOforward"},
                    "",
                    0,
                    {{0, 0x10C8, "e09be29ad799"},
                     {1, 0x2000, "9b012108970100"},
                     {2, 0x3000, "9b0130089701a612a612"},
                     {3, 0x4000, "9b0140089701----112233449b034008"},
                     {4, 0x80, "c8039f8400000088"},
                     {5, 0x12345C, "9f85000000c0"}}},
        // The import and the label ahead in another section give long
        // forms, each once; the label behind in reach a short one.
        FixtureCase{"elsewhere",
                    "elsewhere.asm",
                    {},
                    "",
                    0,
                    {{1, 0x1000, "9b0100009701e0fc9b0211009702e0b8--"}}},
        // The optimiser's walk runs without references too: the overflow
        // is reported and no object is written.
        FixtureCase{"overflow", "overflow.asm", {}, "*** a.asm(3) E4550A: Section size limit exceeded\n", 2, {}},
        // BRA:D with its NOP first behind the label becomes BRA. The ADD
        // writes the jump register: it stays, JMP:D becomes JMP and its
        // NOP goes.
        FixtureCase{"slots_level2",
                    "slots2.asm",
                    {"-O", "2"},
                    "*** a.asm(5) W1705A: Instruction changed by optimization\n"
                    "*** a.asm(6) W1706A: Delay slot filled by optimization\n"
                    "*** a.asm(8) W1705A: Instruction changed by optimization\n"
                    "*** a.asm(9) W1706A: Delay slot filled by optimization\n",
                    0,
                    {{0, 0x1000, "a612e0ffa613970383fee2fb0412a624"}}},
        // Nothing moves; the branch on the changed flags and the use of
        // the loaded register are reported.
        FixtureCase{"slots_hazard",
                    "slots2.asm",
                    {"-O", "0", "-hazard"},
                    "*** a.asm(11) W1708A: Register hazard (BEQ)\n"
                    "*** a.asm(13) W1708A: Register hazard (ADD)\n",
                    0,
                    {{0, 0x1000, "a612f0ff9fa0a6139f039fa083fee2f90412a624"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Random branch-heavy sources ----

// The long-branch statements the generator writes. A short Bcc is 0xE0 |
// condition (0xF0 delayed) with 8 bits of half-words, a short call 0xD0
// (0xD8 delayed) with 11; a long form loads the target into the scratch
// register (behind a skip branch on the inverse condition) and jumps or
// calls through it.
struct BranchKind {
  const char* mnemonic;
  bool call;
  uint8_t cond;     // Bcc condition (0 BRA)
  uint8_t inverse;  // condition of the skip branch of a long Bcc (0: none)
  bool reach32;
  bool delayed;
};
const BranchKind kBranches[] = {
    {"BRA20", false, 0x0, 0, false, false},  {"BRA32", false, 0x0, 0, true, false},
    {"BEQ20", false, 0x2, 0x3, false, false}, {"BNE32", false, 0x3, 0x2, true, false},
    {"BGT20", false, 0xD, 0xC, false, false}, {"BLE32:D", false, 0xC, 0xD, true, true},
    {"CALL20", true, 0, 0, false, false},     {"CALL32", true, 0, 0, true, false},
    {"BRA20:D", false, 0x0, 0, false, true},  {"CALL20:D", true, 0, 0, false, true},
};

struct BranchItem {
  enum Type { Add, Branch, Load, Align, Bytes, Word, Label, Switch, Org } type;
  uint32_t a = 0;  // Branch: kind; Load: register; Align: value; Bytes: count; Label, Switch: id; Org: address
  uint32_t label = 0;  // Branch, Load: target label
  uint32_t reg = 1;    // Branch: scratch register
};

struct SectionSpec {
  std::string name;
  bool relocatable;
  uint32_t base;
};

struct Program {
  std::vector<SectionSpec> sections;
  std::vector<BranchItem> items;              // in source order
  std::vector<uint32_t> label_section;  // per label id
  std::vector<std::string> options;
};

Program generate(std::mt19937& rng, uint32_t round) {
  Program p;
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  const bool relocatable = round % 4 == 3;
  static const uint32_t kBases[] = {0x1000, 0x20, 0xFFE00, 0x40000};
  const uint32_t nsections = relocatable ? 1 : 1 + pick(2);
  for (uint32_t i = 0; i < nsections; ++i)
    p.sections.push_back({"CODE" + std::to_string(i + 1), relocatable, kBases[(round + i) % 4]});
  if (round % 5 == 1) p.options.push_back("-XOforward");
  // Slot filling moves instructions into the delay slots of branches
  // whose delayed form the assembler may choose.
  if (round % 5 == 2) p.options.insert(p.options.end(), {"-O", "2", "-XOoutmsg"});
  const uint32_t labels = 3 + pick(10);
  for (uint32_t id = 0; id < labels; ++id) p.label_section.push_back(pick(nsections));
  std::vector<bool> defined(labels, false);
  uint32_t current = 0;
  std::vector<uint32_t> orgs(nsections, 0);
  p.items.push_back({BranchItem::Switch, 0});
  const uint32_t n = 20 + pick(100);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t r = pick(40);
    if (r < 6) {
      p.items.push_back({BranchItem::Add});
    } else if (r < 18) {
      // A branch to a label of the same section.
      std::vector<uint32_t> mine;
      for (uint32_t id = 0; id < labels; ++id)
        if (p.label_section[id] == current) mine.push_back(id);
      if (mine.empty()) continue;
      BranchItem b{BranchItem::Branch, pick(std::size(kBranches)), mine[pick(static_cast<uint32_t>(mine.size()))],
                   1 + pick(4)};
      // Near the top of the 20-bit range only the 32-bit forms reach.
      if (!relocatable && p.sections[current].base >= 0x80000)
        while (!kBranches[b.a].reach32) b.a = pick(std::size(kBranches));
      p.items.push_back(b);
      if (kBranches[b.a].delayed) p.items.push_back({BranchItem::Add});  // its delay slot
    } else if (r < 20) {
      if (!relocatable) p.items.push_back({BranchItem::Load, 5 + pick(3), pick(labels)});
    } else if (r < 22) {
      p.items.push_back({BranchItem::Align, 2u << pick(4)});
    } else if (r < 27) {
      // Mostly a little data; sometimes enough to cross a short branch's
      // reach, rarely a call's.
      const uint32_t kind = pick(10);
      const uint32_t count = kind < 6 ? 2 + 2 * pick(20) : kind < 9 ? 80 + 2 * pick(120) : 900 + 2 * pick(700);
      p.items.push_back({BranchItem::Bytes, count});
    } else if (r < 29) {
      p.items.push_back({BranchItem::Word});
    } else if (r < 38) {
      // The next label of this section, never two in a row.
      if (!p.items.empty() && p.items.back().type == BranchItem::Label) continue;
      for (uint32_t id = 0; id < labels; ++id)
        if (!defined[id] && p.label_section[id] == current) {
          p.items.push_back({BranchItem::Label, id});
          defined[id] = true;
          break;
        }
    } else if (r == 38 && !relocatable && p.sections[current].base >= 0x80000) {
      // Far ahead of anything the section can hold by then.
      p.items.push_back({BranchItem::Org, p.sections[current].base + 0x40000 * ++orgs[current]});
    } else if (nsections > 1) {
      current = (current + 1) % nsections;
      p.items.push_back({BranchItem::Switch, current});
    }
  }
  // The labels not placed yet close their sections.
  for (uint32_t sec = 0; sec < nsections; ++sec) {
    p.items.push_back({BranchItem::Switch, sec});
    for (uint32_t id = 0; id < labels; ++id)
      if (!defined[id] && p.label_section[id] == sec) {
        p.items.push_back({BranchItem::Label, id});
        p.items.push_back({BranchItem::Add});
      }
  }
  return p;
}

std::string source_of(const Program& p) {
  std::string src;
  std::vector<bool> opened(p.sections.size(), false);
  char buf[96];
  for (const BranchItem& it : p.items) {
    switch (it.type) {
      case BranchItem::Add: src += "\tADD R1,R2\n"; break;
      case BranchItem::Branch:
        std::snprintf(buf, sizeof buf, "\t%s L%u,R%u\n", kBranches[it.a].mnemonic, it.label, it.reg);
        src += buf;
        break;
      case BranchItem::Load:
        std::snprintf(buf, sizeof buf, "\tLDI #L%u,R%u\n", it.label, it.a);
        src += buf;
        break;
      case BranchItem::Align: src += "\t.ALIGN " + std::to_string(it.a) + "\n"; break;
      case BranchItem::Bytes: src += "\t.DATAB.B " + std::to_string(it.a) + ",0x5A\n"; break;
      case BranchItem::Word: src += "\t.DATA.W 0x11223344\n"; break;
      case BranchItem::Org:
        std::snprintf(buf, sizeof buf, "\t.ORG 0x%X\n", it.a);
        src += buf;
        break;
      case BranchItem::Label: src += "L" + std::to_string(it.a) + ":\n"; break;
      case BranchItem::Switch: {
        const SectionSpec& s = p.sections[it.a];
        if (opened[it.a]) {
          src += "\t.SECTION " + s.name + "\n";
        } else if (s.relocatable) {
          src += "\t.SECTION " + s.name + ",CODE,ALIGN=16\n";
        } else {
          std::snprintf(buf, sizeof buf, "\t.SECTION %s,CODE,LOCATE=0x%X\n", s.name.c_str(), s.base);
          src += buf;
        }
        opened[it.a] = true;
        break;
      }
    }
  }
  return src + "\t.END\n";
}

uint32_t up(uint32_t x, uint32_t a) { return (x + a - 1) / a * a; }

// Walks the object's bytes statement by statement, as the generator wrote
// them: every form must be one the statement can take, every label lies
// where the walk reaches it, and then every branch and load is checked
// against the address of its label. Problems are described in the result.
std::vector<std::string> check(const Program& p, const Image& image, bool fill_slots, uint32_t& shorts,
                               uint32_t& longs, uint32_t& moved) {
  std::vector<std::string> problems;
  struct Use {
    size_t item;
    uint32_t label;
    int64_t value;  // the address the code reaches (-1: relocated, not known)
  };
  std::vector<Use> uses;
  std::vector<int64_t> label_at(p.label_section.size(), -1);
  std::vector<uint32_t> loc(p.sections.size());
  for (size_t s = 0; s < p.sections.size(); ++s) loc[s] = p.sections[s].relocatable ? 0 : p.sections[s].base;
  uint32_t sec = 0;
  auto byte = [&](uint32_t at) -> int {
    const auto si = image.find(sec);
    if (si == image.end()) return -1;
    const auto bi = si->second.find(at);
    return bi == si->second.end() ? -1 : bi->second;
  };
  auto word = [&](uint32_t at) { return byte(at) < 0 || byte(at + 1) < 0 ? -1 : byte(at) << 8 | byte(at + 1); };
  auto fail = [&](size_t i, const std::string& what) {
    char where[64];
    std::snprintf(where, sizeof where, "item %zu at 0x%X: ", i, loc[sec]);
    problems.push_back(where + what);
  };
  const bool relocated = p.sections[0].relocatable;
  // A load of an address at loc: its size and the value (none on failure).
  auto load = [&](uint32_t at, uint32_t reg, bool allow8, uint32_t& size, int64_t& value) {
    const int b0 = byte(at), b1 = byte(at + 1);
    value = -1;
    if (b0 == 0x9B && (b1 & 15) == static_cast<int>(reg) && word(at + 2) >= 0) {
      size = 4;
      value = relocated ? -1 : (static_cast<int64_t>(b1 >> 4) << 16 | word(at + 2));
      return true;
    }
    if (b0 == 0x9F && b1 == static_cast<int>(0x80 | reg) && word(at + 2) >= 0 && word(at + 4) >= 0) {
      size = 6;
      value = relocated ? -1 : (static_cast<int64_t>(word(at + 2)) << 16 | word(at + 4));
      return true;
    }
    if (allow8 && b0 >= 0 && (b0 & 0xF0) == 0xC0 && (b1 & 15) == static_cast<int>(reg)) {
      size = 2;
      value = (b0 & 15) << 4 | b1 >> 4;
      return true;
    }
    return false;
  };
  // Each decoder reads one statement's code at the section's location and
  // moves past it; false (with the problem noted) when the code is not one
  // the statement can take.
  auto add = [&](size_t i) {
    if (word(loc[sec]) != 0xA612) {
      fail(i, "ADD R1,R2 expected");
      return false;
    }
    loc[sec] += 2;
    return true;
  };
  auto ldi = [&](size_t i) {
    const BranchItem& it = p.items[i];
    uint32_t size = 0;
    int64_t value = -1;
    if (!load(loc[sec], it.a, true, size, value)) {
      fail(i, "LDI expected");
      return false;
    }
    uses.push_back({i, it.label, value});
    loc[sec] += size;
    return true;
  };
  auto branch = [&](size_t i, bool delayed) {
    const BranchItem& it = p.items[i];
    const BranchKind& k = kBranches[it.a];
    delayed = delayed || k.delayed;
    const uint32_t at = loc[sec];
    const int b0 = byte(at), b1 = byte(at + 1);
    const uint8_t short_op = k.call ? (delayed ? 0xD8 : 0xD0) : static_cast<uint8_t>((delayed ? 0xF0 : 0xE0) | k.cond);
    if (b0 >= 0 && b1 >= 0 && (k.call ? (b0 & 0xF8) == short_op : b0 == short_op)) {
      // The short form: 8 (branch) or 11 (call) bits of half-words.
      const int32_t disp = k.call ? (((b0 & 7) << 8 | b1) ^ 0x400) - 0x400 : static_cast<int8_t>(b1);
      uses.push_back({i, it.label, static_cast<int64_t>(at) + 2 + 2 * disp});
      ++shorts;
      loc[sec] += 2;
      return true;
    }
    // The long form: [skip over the rest,] load of the target, jump.
    uint32_t size = 0;
    if (k.inverse) {
      if (b0 != (0xE0 | k.inverse) || b1 != (k.reach32 ? 4 : 3)) {
        fail(i, std::string(k.mnemonic) + ": neither the short form nor the skip branch");
        return false;
      }
      size = 2;
    }
    uint32_t load_size = 0;
    int64_t value = -1;
    if (!load(at + size, it.reg, false, load_size, value) || load_size != (k.reach32 ? 6u : 4u)) {
      fail(i, std::string(k.mnemonic) + ": no LDI of the target");
      return false;
    }
    size += load_size;
    const int want = (delayed ? 0x9F00 : 0x9700) | (k.call ? 0x10 : 0) | static_cast<int>(it.reg);
    if (word(at + size) != want) {
      fail(i, std::string(k.mnemonic) + ": no jump through the register");
      return false;
    }
    uses.push_back({i, it.label, value});
    ++longs;
    loc[sec] += size + 2;
    return true;
  };
  // Whether an ADD or a load (the loads use registers the branches do not)
  // is where the source put it.
  auto in_place = [&](size_t i) {
    uint32_t size = 0;
    int64_t value = 0;
    return p.items[i].type == BranchItem::Add ? word(loc[sec]) == 0xA612
                                              : load(loc[sec], p.items[i].a, true, size, value);
  };
  for (size_t i = 0; i < p.items.size(); ++i) {
    const BranchItem& it = p.items[i];
    // With slot filling the instruction before a branch may have moved into
    // the slot of its delayed form: then the branch comes first.
    if (fill_slots && (it.type == BranchItem::Add || it.type == BranchItem::Load) && i + 1 < p.items.size() &&
        p.items[i + 1].type == BranchItem::Branch && !kBranches[p.items[i + 1].a].delayed && !in_place(i)) {
      const size_t before = problems.size();
      const uint32_t at = loc[sec];
      if (branch(i + 1, true) && (it.type == BranchItem::Add ? add(i) : ldi(i))) {
        ++moved;
        ++i;
        continue;
      }
      problems.resize(before);
      loc[sec] = at;
    }
    bool ok = true;
    switch (it.type) {
      case BranchItem::Switch: sec = it.a; break;
      case BranchItem::Label: label_at[it.a] = loc[sec]; break;
      case BranchItem::Align: loc[sec] = up(loc[sec], it.a); break;
      case BranchItem::Org: loc[sec] = it.a; break;
      case BranchItem::Add: ok = add(i); break;
      case BranchItem::Bytes:
        for (uint32_t k = 0; k < it.a; ++k)
          if (byte(loc[sec] + k) != 0x5A) {
            fail(i, "data byte expected");
            break;
          }
        loc[sec] += it.a;
        break;
      case BranchItem::Word: {
        // Aligned to 4; a label just before it moves behind the fill.
        loc[sec] = up(loc[sec], 4);
        if (i > 0 && p.items[i - 1].type == BranchItem::Label) label_at[p.items[i - 1].a] = loc[sec];
        if (word(loc[sec]) != 0x1122 || word(loc[sec] + 2) != 0x3344) fail(i, "data word expected");
        loc[sec] += 4;
        break;
      }
      case BranchItem::Load: ok = ldi(i); break;
      case BranchItem::Branch: ok = branch(i, false); break;
    }
    if (!ok) return problems;
  }
  for (const Use& u : uses) {
    if (u.value < 0) continue;
    if (u.value != label_at[u.label]) {
      char b[128];
      std::snprintf(b, sizeof b, "item %zu reaches 0x%llX, L%u is at 0x%llX", u.item,
                    static_cast<unsigned long long>(u.value), u.label,
                    static_cast<unsigned long long>(label_at[u.label]));
      problems.push_back(b);
    }
  }
  return problems;
}

// Run in each branch optimisation mode (-@bra_opt_mode).
class BranchProperty : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BranchProperty, RandomSourcesAssembleAndEveryFormReachesItsLabel) {
  const uint32_t mode = GetParam();
  std::mt19937 rng(20261215);
  uint32_t shorts = 0, longs = 0, moved = 0;
  for (uint32_t round = 0; round < 300; ++round) {
    const Program p = generate(rng, round);
    const std::string src = source_of(p);
    std::vector<std::string> options = p.options;
    options.insert(options.end(), {"-@bra_opt_mode", std::to_string(mode)});
    const Assembly a = assemble("random", src, options);
    ASSERT_EQ(a.messages, "") << "round " << round << "\n" << src;
    ASSERT_EQ(a.status, 0) << "round " << round << "\n" << src;
    const bool fill_slots = p.options.size() > 1 && p.options[1] == "2";
    const std::vector<std::string> problems = check(p, a.text, fill_slots, shorts, longs, moved);
    ASSERT_TRUE(problems.empty()) << "round " << round << ": " << problems.front() << "\n" << src;
  }
  // Both outcomes are exercised.
  EXPECT_GT(shorts, 500u);
  EXPECT_GT(longs, 500u);
  EXPECT_GT(moved, 20u);
}

INSTANTIATE_TEST_SUITE_P(Modes, BranchProperty, ::testing::Values(1u, 0u),
                         [](const auto& info) { return "mode" + std::to_string(info.param); });

}  // namespace
