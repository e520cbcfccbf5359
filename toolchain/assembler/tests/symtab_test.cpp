// Symbol table: case-sensitive lookups, the end-of-front-end resolution of
// imports and exports, declaration conflicts, reference numbers and their
// limit, and the phase-error text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kzasm/options.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "test_support.h"

namespace {

using namespace kzasm;
using kzasm_test::exit_status_of;

class SymtabTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    STMinit();
  }
};

TEST_F(SymtabTest, NamesDifferingInCaseAreTwoSymbols) {
  AsmSymbol* upper = nullptr;
  AsmSymbol* lower = nullptr;
  EXPECT_EQ(SYMenter("ABC", &upper), 0);
  EXPECT_EQ(SYMenter("abc", &lower), 0);
  EXPECT_NE(upper, lower);
  EXPECT_EQ(SYMenter("abc", nullptr), -1);
  EXPECT_EQ(SYMcount(), 2u);
  EXPECT_EQ(SYMfind_name("abc"), lower);
  EXPECT_EQ(SYMfind("abc"), upper);
  EXPECT_EQ(SYMfind("Abd"), nullptr);
  EXPECT_EQ(SYMhash("ab", 2), 'a' * 65599u + 'b');
}

// Look-ups are answered from the recent names by hash: a name found
// missing and made afterwards is found, names sharing an entry
// stay apart, and a new table forgets the old answers.
TEST_F(SymtabTest, RecentAnswersFollowTheTable) {
  EXPECT_EQ(SYMfind("LATER"), nullptr);
  AsmSymbol* later = nullptr;
  EXPECT_EQ(SYMenter("LATER", &later), 0);
  EXPECT_EQ(SYMfind("later"), later);
  // Many short names over the entries, each found again as itself; then
  // long names, which the recent names do not keep.
  std::vector<AsmSymbol*> made;
  for (int i = 0; i < 5000; ++i) {
    AsmSymbol* s = nullptr;
    const std::string n = "N" + std::to_string(i);
    EXPECT_EQ(SYMfind_name(n.c_str()), nullptr);
    ASSERT_EQ(SYMenter(n.c_str(), &s), 0);
    made.push_back(s);
  }
  for (int i = 4999; i >= 0; --i) EXPECT_EQ(SYMfind_name(("N" + std::to_string(i)).c_str()), made[i]);
  const std::string long_name(40, 'L');
  EXPECT_EQ(SYMfind_name(long_name.c_str()), nullptr);
  AsmSymbol* l = nullptr;
  EXPECT_EQ(SYMenter(long_name.c_str(), &l), 0);
  EXPECT_EQ(SYMfind_name(long_name.c_str()), l);
  SYMfree();
  SYMinit();
  EXPECT_EQ(SYMfind("LATER"), nullptr);
  EXPECT_EQ(SYMfind_name("N7"), nullptr);
}

// Short names are kept beside their symbols and long ones apart: each
// keeps its text and its terminating zero through the index's growth, and
// a freed table takes both kinds apart without a trace.
TEST_F(SymtabTest, NamesOfEveryLengthKeepTheirTexts) {
  const std::vector<std::string> names = {"A",
                                          std::string(7, 'b'),
                                          std::string(8, 'c'),
                                          std::string(1023, 'd'),
                                          std::string(1024, 'e'),
                                          std::string(1025, 'f'),
                                          std::string(70000, 'g')};
  std::vector<AsmSymbol*> made;
  for (const std::string& n : names) {
    AsmSymbol* s = nullptr;
    ASSERT_EQ(SYMenter(n.c_str(), &s), 0);
    made.push_back(s);
  }
  for (int i = 0; i < 30000; ++i) ASSERT_EQ(SYMenter(("G" + std::to_string(i)).c_str(), nullptr), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(SYMfind_name(names[i].c_str()), made[i]) << names[i].size();
    EXPECT_EQ(made[i]->name.length, names[i].size());
    EXPECT_EQ(std::string(TXTstr(made[i]->name)), names[i]);
  }
  EXPECT_EQ(SYMfind_name("G29999")->name.length, 6u);
  SYMfree();
  SYMinit();
  EXPECT_EQ(SYMfind_name(names.back().c_str()), nullptr);
  AsmSymbol* again = nullptr;
  EXPECT_EQ(SYMenter(names[3].c_str(), &again), 0);
  EXPECT_EQ(std::string(TXTstr(again->name)), names[3]);
}

// The walks (and so the object's symbol records) meet the symbols chain
// by chain of their hash, each chain in the order of making, registers and
// section names passed over; a symbol made during a walk is met when its
// chain is still ahead or it follows the current symbol in its chain.
TEST_F(SymtabTest, WalksMeetSymbolsByChainInTheOrderOfMaking) {
  auto chain = [](const AsmSymbol* s) { return s->hash % kSymChains; };
  auto walk = [](std::vector<const AsmSymbol*>& out, const std::function<void(const AsmSymbol*)>& each) {
    out.clear();
    for (AsmSymbol* s = SYMfirst(); s; s = SYMnext()) {
      out.push_back(s);
      if (each) each(s);
    }
  };
  std::vector<const AsmSymbol*> before;
  walk(before, nullptr);
  std::vector<AsmSymbol*> made;
  for (int i = 0; i < 30000; ++i) {
    AsmSymbol* s = nullptr;
    ASSERT_EQ(SYMenter(("W" + std::to_string(i)).c_str(), &s), 0);
    made.push_back(s);
  }
  EXPECT_EQ(SYMdef_register("WREG", 5, 0, 0), 0);
  std::vector<const AsmSymbol*> expected(made.begin(), made.end());
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const AsmSymbol* a, const AsmSymbol* b) { return chain(a) < chain(b); });
  std::vector<const AsmSymbol*> seen;
  walk(seen, nullptr);
  std::vector<const AsmSymbol*> ours;
  for (const AsmSymbol* s : seen)
    if (TXTstr(s->name)[0] == 'W') ours.push_back(s);
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(seen.size(), before.size() + made.size()) << "the register is passed over";
  // Made during a walk, at the first symbol of a chain in the middle: a
  // name of an earlier chain is not met, one of a later chain and one of
  // the same chain are.
  const AsmSymbol* at = expected[expected.size() / 2];
  std::string earlier, later, same;
  for (int i = 0; earlier.empty() || later.empty() || same.empty(); ++i) {
    const std::string n = "X" + std::to_string(i);
    const uint32_t c = SYMhash(n.c_str(), static_cast<uint32_t>(n.size())) % kSymChains;
    if (c < chain(at) && earlier.empty()) earlier = n;
    if (c > chain(at) && later.empty()) later = n;
    if (c == chain(at) && same.empty()) same = n;
  }
  walk(seen, [&](const AsmSymbol* s) {
    if (s != at) return;
    for (const std::string& n : {earlier, later, same}) ASSERT_EQ(SYMenter(n.c_str(), nullptr), 0);
  });
  auto met = [&](const std::string& n) {
    return std::find(seen.begin(), seen.end(), SYMfind_name(n.c_str())) != seen.end();
  };
  EXPECT_FALSE(met(earlier));
  EXPECT_TRUE(met(later));
  EXPECT_TRUE(met(same));
  EXPECT_EQ(SYMnext(), nullptr) << "a finished walk stays finished";
}

TEST_F(SymtabTest, DefinitionsAndReferences) {
  AsmSymbol* s = nullptr;
  EXPECT_EQ(SYMreference("FWD", &s), 0);
  EXPECT_TRUE(s->flags & kSymFlagReferenced);
  EXPECT_EQ(SYMdef_equ("FWD", &s), 0);
  EXPECT_EQ(s->kind, kSymAbsolute);
  EXPECT_EQ(SYMreference("FWD", &s), -1);
  EXPECT_EQ(SYMdef_equ("FWD", &s), static_cast<int>(kSymAbsolute)) << "redefinition gives the old kind";
  EXPECT_EQ(SYMdef_register("R3", 3, 1, 0), 0);
  EXPECT_EQ(SYMreference("R3", &s), static_cast<int>(kSymRegister));
  EXPECT_EQ(SYMdef_register("FWD", 4, 0, 0), static_cast<int>(kSymAbsolute));
  EXPECT_EQ(SYMdef_label_at(SYMfind_name("FWD"), kSymLabel, nullptr, 8), 0);
  EXPECT_EQ(SYMdef_label_at(SYMfind_name("FWD"), kSymLabel, nullptr, 8), -1);
}

TEST_F(SymtabTest, ResolutionOfImportsAndExports) {
  auto run = [](bool undef_error) {
    g_opt[kOptSymUndefError].value = undef_error ? 1 : 0;
    STMinit();
    AsmSection* s = nullptr;
    SECopen("TEXT", &s);
    SECset_type(s, kSecCode, true);
    SYMreference("UNDEF", nullptr);             // referenced, never defined
    SYMdecl_import("UNUSED", nullptr);          // imported, never referenced
    SYMdecl_import("USED", nullptr);
    SYMreference("USED", nullptr);
    SYMdecl_global("GDEF", nullptr);            // global and defined
    SYMdef_label("GDEF", nullptr);
    SYMdecl_global("GREF", nullptr);            // global, referenced, undefined
    SYMreference("GREF", nullptr);
    SYMdecl_export("EDEF", nullptr);
    SYMdef_label("EDEF", nullptr);
    SYMdecl_export("ENONE", nullptr);           // exported, never defined
    SYMend_phase();
  };
  for (bool undef_error : {false, true}) {
    SCOPED_TRACE(undef_error);
    run(undef_error);
    EXPECT_EQ(SYMfind_name("UNDEF")->kind, undef_error ? kSymUndefined : kSymImport);
    EXPECT_TRUE(SYMfind_name("UNDEF")->flags & kSymFlagImport);
    EXPECT_FALSE(SYMfind_name("UNUSED")->flags & kSymFlagImport);
    EXPECT_TRUE(SYMfind_name("USED")->flags & kSymFlagImport);
    EXPECT_TRUE(SYMfind_name("GDEF")->flags & kSymFlagExport);
    EXPECT_EQ(SYMfind_name("GREF")->kind, kSymImport);
    EXPECT_TRUE(SYMfind_name("GREF")->flags & kSymFlagImport);
    EXPECT_FALSE(SYMfind_name("ENONE")->flags & kSymFlagExport);
    EXPECT_EQ(SYMimport_count(), 3u);  // UNDEF, USED, GREF
    EXPECT_EQ(SYMexport_count(), 2u);  // GDEF, EDEF
  }
}

TEST_F(SymtabTest, DeclarationConflicts) {
  EXPECT_EQ(SYMdecl_export("X", nullptr), 0);
  EXPECT_EQ(SYMdecl_import("X", nullptr), -1);
  EXPECT_EQ(SYMdecl_global("X", nullptr), -1);
  EXPECT_EQ(SYMdecl_import("Y", nullptr), 0);
  EXPECT_EQ(SYMdecl_export("Y", nullptr), -1);
  SYMdef_equ("K", nullptr);
  EXPECT_EQ(SYMdecl_import("K", nullptr), static_cast<int>(kSymAbsolute));
  SYMdef_reg("RL", nullptr);
  EXPECT_EQ(SYMdecl_export("RL", nullptr), static_cast<int>(kSymRegList));
}

TEST_F(SymtabTest, ReferenceChainsAndTheirLimit) {
  g_opt[kOptListCross].value = 1;
  g_opt[kOptList].specified = 1;
  AsmSymbol* s = nullptr;
  SYMreference("A", &s);
  STMadd_pending_lines(3);
  STMfinish_line();
  SYMreference("A", &s);
  ASSERT_EQ(s->refno, 2u);
  uint32_t previous = 0, line = 0;
  ASSERT_TRUE(SYMRentry(2, previous, line));
  EXPECT_EQ(previous, 1u);
  EXPECT_EQ(line, 4u);
  ASSERT_TRUE(SYMRentry(1, previous, line));
  EXPECT_EQ(previous, 0u);
  EXPECT_EQ(line, 1u);

  // Without -lcros nothing is recorded.
  g_opt[kOptListCross].value = 0;
  SYMreference("A", &s);
  EXPECT_EQ(SYMRcount(), 2u);
  g_opt[kOptListCross].value = 1;

  for (uint32_t n = SYMRcount(); n < kRefPages * kRefPageEntries - 1; ++n) SYMRset_refno(s);
  EXPECT_EQ(SYMRcount(), 524287u);
  EXPECT_EQ(exit_status_of([&] { SYMRset_refno(s); }), 3);
  EXPECT_NE(output().find("F9902A: Internal error (SYMRset_refno)"), std::string::npos);
}

TEST_F(SymtabTest, PhaseCheck) {
  AsmSection* s = nullptr;
  SECopen("TEXT", &s);
  SECset_type(s, kSecCode, true);
  s->location = 0x20;
  AsmSymbol* l = nullptr;
  SYMdef_label("L", &l);
  SYMphase_check(l);
  EXPECT_EQ(output(), "");
  s->location = 0x10;
  EXPECT_EQ(exit_status_of([&] { SYMphase_check(l); }), 3);
  EXPECT_NE(output().find("--phase error : addr=0x00000010 symbol<L>=0x00000020"), std::string::npos);
}

}  // namespace
