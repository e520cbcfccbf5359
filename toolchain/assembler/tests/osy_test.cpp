// Branch optimiser: the decision rule, the fixed-point iteration over
// small section layouts, and a property check over random branch-heavy
// layouts that every short form chosen reaches its target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kzasm/osy.h"
#include "test_support.h"

using namespace kzasm;

namespace {

// One item of a section layout, in the order the back end meets them.
struct Item {
  enum Type { Plain, Label, Branch, Load, Align, Org } type;
  uint32_t a = 0;  // Plain: size; Label: id; Branch/Load: kind; Align: value; Org: address
  uint32_t target = 0;  // Branch/Load: label id
};
Item plain(uint32_t n) { return {Item::Plain, n, 0}; }
Item label(uint32_t id) { return {Item::Label, id, 0}; }
Item bra(uint32_t kind, uint32_t to) { return {Item::Branch, kind, to}; }
Item ldi(uint32_t to) { return {Item::Load, kOsyKindLdi, to}; }
Item align(uint32_t a) { return {Item::Align, a, 0}; }
Item org(uint32_t addr) { return {Item::Org, addr, 0}; }

std::string describe(const std::vector<Item>& items) {
  static const char* names[] = {"plain", "label", "bra", "ldi", "align", "org"};
  std::string s;
  for (const Item& it : items)
    s += std::string(names[it.type]) + " " + std::to_string(it.a) +
         (it.type == Item::Branch || it.type == Item::Load ? "->" + std::to_string(it.target) : "") + "; ";
  return s;
}

int short_form_of(uint32_t kind) { return kind % 3 == 1 ? 3 : 2; }
int long_form_of(uint32_t kind) { return kind <= 3 || (kind >= 7 && kind <= 9) ? 4 : 5; }

int64_t fill(int64_t x, uint32_t a) { return (a - x % a) % a; }

// Records the layout as the back end would (every open form at its
// longest), optimises, and lays the section out again with the decided
// forms. Returns the forms in recording order; problems lists every
// decided form that does not fit its final distance.
struct Result {
  std::vector<int> forms;
  std::vector<std::string> problems;
  uint32_t size = 0;
};

Result run(const std::vector<Item>& items, uint32_t mode = 1) {
  static int keys[4096];
  const uint32_t sec = 1;
  OSYbegin(mode);
  int64_t loc = 0;
  for (const Item& it : items) {
    switch (it.type) {
      case Item::Plain: loc += it.a; break;
      case Item::Label: OSYlabel(sec, &keys[it.a], static_cast<uint32_t>(loc)); break;
      case Item::Branch:
        OSYreference(sec, kOsyPcRelative, it.a, static_cast<uint32_t>(loc),
                     OSYform_size(it.a, long_form_of(it.a)), &keys[it.target], -2);
        loc += OSYform_size(it.a, long_form_of(it.a));
        break;
      case Item::Load:
        OSYreference(sec, kOsyAddress, kOsyKindLdi, static_cast<uint32_t>(loc), 6, &keys[it.target], 0);
        loc += 6;
        break;
      case Item::Align:
        OSYalign(sec, static_cast<uint32_t>(loc), it.a);
        loc += fill(loc, it.a);
        break;
      case Item::Org:
        OSYreset(sec, it.a);
        loc = it.a;
        break;
    }
  }
  OSYoptimize();
  Result r;
  for (uint32_t i = 0; i < OSYreference_count(sec); ++i) r.forms.push_back(OSYset_bra(sec));

  // Final layout.
  std::vector<int64_t> at(items.size()), label_at(4096, -1);
  loc = 0;
  size_t ref = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    at[i] = loc;
    switch (it.type) {
      case Item::Plain: loc += it.a; break;
      case Item::Label: label_at[it.a] = loc; break;
      case Item::Branch:
      case Item::Load: loc += OSYform_size(it.a, r.forms[ref++]); break;
      case Item::Align: loc += fill(loc, it.a); break;
      case Item::Org: loc = it.a; break;
    }
  }
  r.size = static_cast<uint32_t>(loc);
  ref = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.type != Item::Branch && it.type != Item::Load) continue;
    const int form = r.forms[ref++];
    if (OSYform_size(it.a, form) == 0) {
      r.problems.push_back("item " + std::to_string(i) + ": no form");
      continue;
    }
    if (it.type == Item::Branch) {
      const int64_t d = label_at[it.target] - at[i] - 2;
      const bool call = short_form_of(it.a) == 3;
      if (form == short_form_of(it.a) && (call ? (d < -2048 || d > 2046) : (d < -256 || d > 254)))
        r.problems.push_back("item " + std::to_string(i) + ": short form, distance " + std::to_string(d));
    } else {
      const int64_t v = label_at[it.target];
      if ((form == 1 && (v < 0 || v > 255)) || (form == 4 && (v < 0 || v >= 0x100000)))
        r.problems.push_back("item " + std::to_string(i) + ": LDI form " + std::to_string(form) +
                             ", value " + std::to_string(v));
    }
  }
  return r;
}

class OsyTest : public kzasm_test::AsmTest {
 protected:
  void TearDown() override {
    OSYend();
    AsmTest::TearDown();
  }
};

}  // namespace

TEST(OsyRule, FormsByBounds) {
  struct Case {
    uint32_t kind;
    int64_t dmin, dmax;
    bool own, force;
    int form;
    int32_t du, dl;
  };
  const Case cases[] = {
      {2, -200, -196, false, false, 2, -4, 0},      // backward, fits either way
      {2, 250, 258, true, false, 2, -4, 0},         // own shrink brings it in
      {2, 250, 258, false, false, 0, 0, 0},         // might still fit
      {2, 250, 258, false, true, 4, 0, 4},          // forced: long
      {2, 256, 300, false, false, 4, 0, 4},         // never fits
      {2, -260, -250, false, false, 0, 0, 0},
      {1, 2000, 2046, false, false, 3, -4, 0},      // calls reach 12 bits
      {6, -300, -290, false, false, 5, 0, 8},       // 32-bit conditional
      {kOsyKindLdi, 10, 255, false, false, 1, -4, 0},
      {kOsyKindLdi, 250, 258, false, false, 0, 0, 0},
      {kOsyKindLdi, 256, 0xFFFFF, false, false, 4, -2, 2},
      {kOsyKindLdi, 250, 258, false, true, 4, -2, 2},
      {kOsyKindLdi, -1, 10, false, true, 5, 0, 4},  // may be negative: 32 bits
      {kOsyKindLdi, 0xFFFF0, 0x100004, false, false, 0, 0, 0},
      {kOsyKindLdi, 0x100000, 0x100000, false, false, 5, 0, 4},
  };
  for (const Case& c : cases) {
    int32_t du = 99, dl = 99;
    EXPECT_EQ(CPUbranch_form(c.kind, c.dmin, c.dmax, c.own, c.force, du, dl), c.form)
        << c.kind << " [" << c.dmin << ", " << c.dmax << "]";
    EXPECT_EQ(du, c.du) << c.kind << " [" << c.dmin << ", " << c.dmax << "]";
    EXPECT_EQ(dl, c.dl) << c.kind << " [" << c.dmin << ", " << c.dmax << "]";
  }
}

TEST_F(OsyTest, BackwardBranchInReachIsShortAtOnce) {
  const Result r = run({label(1), plain(198), bra(2, 1)});
  EXPECT_EQ(r.forms, (std::vector<int>{2}));
  EXPECT_EQ(OSYiterations(), 1u);
  EXPECT_EQ(r.size, 200u);
  EXPECT_TRUE(r.problems.empty());
}

TEST_F(OsyTest, ForwardBranchesByReach) {
  // A short branch to just within reach once the branch in between is
  // short too; one just out of reach; a call reaches farther.
  const Result r = run({bra(2, 1), bra(2, 2), plain(250), label(1), plain(2), label(2),
                        bra(1, 3), plain(1000), label(3)});
  EXPECT_EQ(r.forms, (std::vector<int>{2, 2, 3}));
  const Result far = run({bra(3, 1), plain(256), label(1)});
  EXPECT_EQ(far.forms, (std::vector<int>{4}));
  EXPECT_TRUE(r.problems.empty());
}

TEST_F(OsyTest, MutuallyDependentBranchesAreForcedSafely) {
  // Each fits only while the other is short: no bound proves either, so
  // one forward branch is forced long and the other follows.
  const Result r = run({label(0), bra(2, 1), plain(250), bra(2, 0), plain(2), label(1)});
  EXPECT_TRUE(r.problems.empty());
  EXPECT_EQ(r.forms, (std::vector<int>{4, 4}));
  EXPECT_GT(OSYiterations(), 1u);
}

TEST_F(OsyTest, AlignmentFillIsRecomputed) {
  // The branch shrinks by 4 and the fill takes the 4 bytes back: the
  // target stays at 8.
  Result r = run({bra(2, 1), plain(2), align(8), label(1), plain(2)});
  EXPECT_EQ(r.forms, (std::vector<int>{2}));
  EXPECT_EQ(r.size, 10u);
  // An address load of a label behind an alignment stays within 8 bits.
  r = run({ldi(1), plain(230), align(16), label(1)});
  EXPECT_EQ(r.forms, (std::vector<int>{1}));
  EXPECT_TRUE(r.problems.empty());
  // The target lies at 256 whichever form the branch takes: short.
  r = run({bra(2, 1), plain(248), align(8), label(1)});
  EXPECT_EQ(r.forms, (std::vector<int>{2}));
  EXPECT_TRUE(r.problems.empty());
}

TEST_F(OsyTest, AlignmentRefillDependsOnTheMode) {
  // The BRA32 before the .ALIGN 16 shrinks by 10: the fill point falls
  // from 32 to 16. Mode 1 fills up again from the unfilled address and
  // moves what follows by 16; mode 0 keeps the filled 32 and the shrink
  // goes into the fill, so what follows keeps its upper address there.
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<int> mode1, mode0;
  };
  const Case cases[] = {
      // A branch behind the alignment back to the start, 248 bytes back.
      {"backward over the alignment",
       {label(0), plain(4), bra(12, 2), label(2), plain(2), align(16), plain(230), bra(2, 0)},
       {2, 2}, {2, 4}},
      // A forward branch in front of the alignment to a label behind it.
      {"forward over the alignment",
       {plain(4), bra(12, 2), label(2), plain(2), bra(2, 1), align(16), plain(240), label(1)},
       {2, 2}, {2, 4}},
      // Behind the alignment in one region the distances are the same.
      {"forward behind the alignment",
       {plain(4), bra(12, 2), label(2), plain(2), align(16), bra(2, 1), plain(248), label(1)},
       {2, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    for (uint32_t mode : {1u, 0u}) {
      const Result r = run(c.items, mode);
      EXPECT_EQ(r.forms, mode ? c.mode1 : c.mode0) << c.what << ", mode " << mode;
      EXPECT_TRUE(r.problems.empty()) << c.what << ", mode " << mode << ": " << r.problems.front();
    }
  }
}

TEST_F(OsyTest, ModeZeroHandsTheRecordsOutInOrder) {
  // Forms per section: 1 holds a short then a long branch, 2 a long one.
  int keys[2] = {};
  auto record = [&](uint32_t mode) {
    OSYbegin(mode);
    OSYlabel(1, &keys[0], 0);
    OSYreference(1, kOsyPcRelative, 2, 0x10, 6, &keys[0], -2);
    OSYlabel(2, &keys[1], 0);
    OSYreference(2, kOsyPcRelative, 2, 0x400, 6, &keys[1], -2);
    OSYreference(1, kOsyPcRelative, 2, 0x300, 6, &keys[0], -2);
    OSYoptimize();
  };
  // In recording order of the records, and with the sections taking turns
  // as they did in the source: each section gets its own forms.
  const std::vector<std::pair<uint32_t, int>> orders[] = {
      {{1, 2}, {1, 4}, {2, 4}},
      {{1, 2}, {2, 4}, {1, 4}},
      {{2, 4}, {1, 2}, {1, 4}},
  };
  for (uint32_t mode : {0u, 1u})
    for (const auto& order : orders) {
      record(mode);
      for (const auto& [sec, form] : order) EXPECT_EQ(OSYset_bra(sec), form) << "mode " << mode << ", section " << sec;
      OSYcheck_handed_out();
      EXPECT_EQ(kzasm_test::exit_status_of([] { OSYset_bra(1); }), 3);
    }
}

TEST_F(OsyTest, LocationResetAndKnownValues) {
  const uint32_t sec = 3;
  OSYbegin(1);
  EXPECT_EQ(OSYreference_value(sec, kOsyOtherSection, kOsyKindLdi, 0, 6, 0x80), -1);
  EXPECT_EQ(OSYreference_value(sec, kOsySectionSize, kOsyKindLdi, 6, 6, 0x12345), -1);
  EXPECT_EQ(OSYreference_value(sec, kOsyOtherSection, 2, 12, 6, 1000), -1);
  OSYoptimize();
  EXPECT_EQ(OSYset_bra(sec), 1);
  EXPECT_EQ(OSYset_bra(sec), 4);
  EXPECT_EQ(OSYset_bra(sec), 4);
  OSYend();
  // After a reset the addresses restart at the new location.
  const Result r = run({org(0x200), ldi(1), label(1), org(0x10), ldi(2), label(2)});
  EXPECT_EQ(r.forms, (std::vector<int>{4, 1}));
  EXPECT_TRUE(r.problems.empty());
}

TEST_F(OsyTest, NothingRecordedWithoutOptimisation) {
  int key = 0;
  EXPECT_EQ(OSYreference(1, kOsyPcRelative, 2, 0, 6, &key, -2), 0);
  EXPECT_EQ(OSYreference_count(1), 0u);
}

TEST_F(OsyTest, AskingBeyondTheRecordedReferencesIsFatal) {
  const Result r = run({label(1), bra(2, 1)});
  ASSERT_EQ(r.forms.size(), 1u);
  EXPECT_EQ(kzasm_test::exit_status_of([] { OSYset_bra(1); }), 3);
  EXPECT_EQ(kzasm_test::exit_status_of([] { OSYset_bra(7); }), 3);
  OSYrewind();
  EXPECT_EQ(OSYset_bra(1), 2);
}

TEST_F(OsyTest, FormsGoToTheirStatementsInRecordingOrder) {
  int keys[3] = {}, stmts[3] = {};
  OSYbegin(1);
  OSYlabel(1, &keys[0], 0);
  OSYreference(1, kOsyPcRelative, 2, 0x100, 6, &keys[0], -2, &stmts[0]);  // out of reach
  OSYreference(1, kOsyPcRelative, 2, 0x106, 6, &keys[1], -2, &stmts[1]);
  OSYlabel(1, &keys[1], 0x10C);
  OSYoptimize();
  int form = -1;
  EXPECT_FALSE(OSYform_for(&stmts[2], form));  // never recorded
  EXPECT_TRUE(OSYform_for(&stmts[0], form));
  EXPECT_EQ(form, 4);
  EXPECT_TRUE(OSYform_for(&stmts[1], form));
  EXPECT_EQ(form, 2);
  OSYcheck_handed_out();
  // Out of turn, or one left over: the walks and the recording disagree.
  OSYrewind();
  EXPECT_EQ(kzasm_test::exit_status_of([&] { OSYform_for(&stmts[1], form); }), 3);
  OSYrewind();
  EXPECT_TRUE(OSYform_for(&stmts[0], form));
  EXPECT_EQ(kzasm_test::exit_status_of([] { OSYcheck_handed_out(); }), 3);
}

// Thousands of recorded statements in two sections, recorded in turn:
// each finds its own form, one never recorded finds none.
TEST_F(OsyTest, ManyStatementsFindTheirForms) {
  constexpr int kCount = 5000;
  std::vector<int> stmts(kCount + 1), keys(2);
  OSYbegin(1);
  OSYlabel(1, &keys[0], 0);
  OSYlabel(2, &keys[1], 0);
  for (int i = 0; i < kCount; ++i) {
    const uint32_t sec = 1 + i % 2;
    // Every third one lies out of short reach of its label.
    const uint32_t loc = static_cast<uint32_t>(i / 2 * 2 + (i % 3 == 0 ? 0x1000 : 0));
    OSYreference(sec, kOsyPcRelative, 2, loc, 6, &keys[sec - 1], -2, &stmts[i]);
  }
  OSYoptimize();
  std::vector<int> first(kCount);
  int form = -1;
  EXPECT_FALSE(OSYform_for(&stmts[kCount], form));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(OSYform_for(&stmts[i], form)) << i;
    EXPECT_EQ(form, OSYform_of(1 + i % 2, static_cast<uint32_t>(i / 2))) << i;
    first[i] = form;
  }
  OSYcheck_handed_out();
  EXPECT_NE(std::count(first.begin(), first.end(), first[0]), kCount);
}

// Labels defined before the first reference keep their places among the
// resets and alignments, their regions and their first definitions, also
// beside labels defined after it.
TEST_F(OsyTest, LabelsBeforeTheFirstReference) {
  struct Case {
    const char* name;
    std::vector<Item> items;
    std::vector<int> forms;
  };
  const Case cases[] = {
      {"backward in reach", {label(0), plain(200), bra(2, 0)}, {2}},
      {"backward out of reach", {label(0), plain(300), bra(2, 0)}, {4}},
      {"the first definition counts", {label(1), plain(300), label(1), plain(4), bra(2, 1)}, {4}},
      {"behind an alignment and a reset",
       {label(0), plain(2), align(16), label(1), org(0x1000), label(2), plain(10), bra(2, 1), bra(2, 2), bra(2, 0)},
       {4, 2, 4}},
      {"beside a later label", {label(0), plain(10), bra(2, 3), plain(100), label(3), bra(2, 0)}, {2, 2}},
  };
  for (const Case& c : cases) {
    for (uint32_t mode : {0u, 1u}) {
      const Result r = run(c.items, mode);
      EXPECT_EQ(r.forms, c.forms) << c.name << ", mode " << mode;
      EXPECT_TRUE(r.problems.empty()) << c.name << ": " << r.problems.front();
    }
  }
  // A label moved behind the fill of an alignment before any reference:
  // the branch 254 bytes behind the filled place reaches it short, not the
  // place it had.
  int key = 0;
  OSYbegin(1);
  OSYlabel(1, &key, 0x101);
  OSYalign(1, 0x101, 4, &key);
  OSYreference(1, kOsyPcRelative, 2, 0x104 + 254, 6, &key, -2);
  OSYoptimize();
  EXPECT_EQ(OSYform_of(1, 0), 2);
}

TEST_F(OsyTest, RandomBranchHeavyLayoutsStayInReach) {
  std::mt19937 rng(12345);
  uint32_t shorts = 0, longs = 0;
  for (int round = 0; round < 1000; ++round) {
    const uint32_t labels = 4 + rng() % 12;
    std::vector<Item> items;
    std::vector<bool> placed(labels, false);
    const uint32_t n = 20 + rng() % 80;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t pick = rng() % 20;
      if (pick < 6) items.push_back(plain(2 * (1 + rng() % (round % 3 == 0 ? 60 : 8))));
      else if (pick < 14) items.push_back(bra(1 + rng() % 12, rng() % labels));
      else if (pick < 15) items.push_back(ldi(rng() % labels));
      else if (pick < 17) items.push_back(rng() % 4 ? align(1u << (1 + rng() % 5)) : org(0x80 * (rng() % 8)));
      else {
        const uint32_t id = rng() % labels;
        if (!placed[id]) items.push_back(label(id));
        placed[id] = true;
      }
    }
    for (uint32_t id = 0; id < labels; ++id)
      if (!placed[id]) items.push_back(label(id));
    for (uint32_t mode : {1u, 0u}) {
      const Result r = run(items, mode);
      ASSERT_TRUE(r.problems.empty())
          << "round " << round << ", mode " << mode << ": " << r.problems.front() << "\n" << describe(items);
      size_t k = 0;
      for (const Item& it : items) {
        if (it.type != Item::Branch) {
          if (it.type == Item::Load) ++k;
          continue;
        }
        (r.forms[k++] == short_form_of(it.a) ? shorts : longs)++;
      }
    }
  }
  // The layouts exercise both outcomes.
  EXPECT_GT(shorts, 100u);
  EXPECT_GT(longs, 100u);
}
