// Break list slots and pass counts, data-break value conditions.
#include <gtest/gtest.h>

#include "kz_breaks.h"

namespace kz::iss {
namespace {

// Checks the break list from outside: each test adds requests built as 25-word arrays, calls
// RunStart and compares the codes returned for the addresses checked. Req fills in kind, address
// and pass count and leaves the other words zero, so a test sets only those its case needs.
struct Req {
  uint32_t w[25] = {};
  Req(uint32_t kind, uint32_t address, uint32_t pass) {
    w[1] = kind;
    w[4] = address;
    w[18] = pass;
  }
};

TEST(Breaks, SlotOfTheLaterEntryDecides) {
  BreakList b;
  b.Add(kCodeBreak, Req(0, 0x100, 1).w);
  b.Add(kCodeBreak, Req(0, 0x100, 2).w);
  b.RunStart();
  // The later entry's pass count of 2 applies, so the first check passes and the second stops; in
  // the reversed order below, the first one stops.
  EXPECT_EQ(b.CheckCode(0x100), 0u);
  EXPECT_EQ(b.CheckCode(0x100), 900u);
  BreakList c;
  c.Add(kCodeBreak, Req(0, 0x100, 2).w);
  c.Add(kCodeBreak, Req(0, 0x100, 1).w);
  c.RunStart();
  EXPECT_EQ(c.CheckCode(0x100), 900u);
}

TEST(Breaks, OrdinaryKindIsLookedAtFirst) {
  BreakList b;
  b.Add(kCodeBreak, Req(1, 0x100, 1).w);
  b.Add(kCodeBreak, Req(0, 0x100, 1).w);
  b.RunStart();
  EXPECT_EQ(b.CheckCode(0x100), 900u);
  // The kind 0 entry is reported although the kind 1 entry was added first.
  EXPECT_EQ(b.stopKind, 0);
  uint32_t out[3];
  EXPECT_TRUE(b.HitCount(kCodeBreak, Req(0, 0x100, 0).w, out));
  EXPECT_EQ(out[2], 1u);
  EXPECT_FALSE(b.HitCount(kCodeBreak, Req(0, 0x104, 0).w, out));
}

TEST(Breaks, OffsetBreaksCompareWithPcPlusWords) {
  BreakList b;
  Req r(0, 0x110, 1);
  r.w[21] = 1;
  r.w[22] = 4;
  b.Add(kCodeBreak, r.w);
  b.RunStart();
  EXPECT_EQ(b.CheckCode(0x110), 0u);
  // 0x100 plus 4 words of 4 bytes is 0x110, so the break fires 16 bytes ahead of its address.
  EXPECT_EQ(b.CheckCode(0x100), 900u);
}

TEST(Breaks, CancelModes) {
  BreakList b;
  b.Add(kCodeBreak, Req(0, 0x100, 1).w);
  b.Add(kCodeBreak, Req(0, 0x200, 1).w);
  b.Add(kCodeBreak, Req(3, 0x300, 1).w);
  // No entry has address 0x999, yet mode 0 removes both kind 0 entries and leaves only kind 3.
  b.Cancel(kCodeBreak, Req(0, 0x999, 0).w, 0);
  EXPECT_EQ(b.Count(), 1u);
  b.RunStart();
  EXPECT_EQ(b.CheckCode(0x100), 0u);
  b.Cancel(kCodeBreak, Req(3, 0x300, 0).w, 1);
  EXPECT_EQ(b.Count(), 0u);
}

TEST(Breaks, DataValueConditions) {
  BreakList b;
  Req word(0, 0x500, 1);
  word.w[8] = 2;
  word.w[14] = 2;
  b.Add(kDataBreak, word.w);
  b.RunStart();
  EXPECT_EQ(b.CheckData(0x500, 2, 0, 0), 0u);   // byte access: size differs
  EXPECT_EQ(b.CheckData(0x500, 1, 2, 0), 0u);   // read: not in the mask
  EXPECT_EQ(b.CheckData(0x500, 2, 2, 7), 902u);
  EXPECT_EQ(b.stopAddress[0], 0x500u);
  BreakList c;
  Req bytes(0, 0x500, 1);
  bytes.w[8] = 3;
  bytes.w[14] = uint32_t(-1);
  c.Add(kDataBreak, bytes.w);
  c.RunStart();
  EXPECT_EQ(c.CheckData(0x500, 1, 0, 0), 0u);
  // Size -1 is the per-byte call, the only one this request answers to; size 0 just above does not
  // match.
  EXPECT_EQ(c.CheckData(0x500, 1, -1, 0), 901u);
  BreakList d;
  Req value(0, 0x600, 1);
  value.w[8] = 2;
  value.w[9] = 1;
  value.w[11] = 0x1234;
  value.w[14] = 1;
  value.w[16] = 0xFF00;
  d.Add(kDataBreak, value.w);
  d.RunStart();
  // Under the mask 0xFF00 both 0x1299 and 0x1234 give 0x1200, while 0x1334 below gives 0x1300 and
  // does not stop.
  EXPECT_EQ(d.CheckData(0x600, 2, 1, 0x1299), 902u);
  d.RunStart();
  EXPECT_EQ(d.CheckData(0x600, 2, 1, 0x1334), 0u);
}

}  // namespace
}  // namespace kz::iss
