// The trace listing over a trace of our own: the cache and its
// continuation marks, the positions and fills, the scroll mapping, the
// block walk and the save's walk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_trace_source.h"
#include "kzdbgui/cmnview.h"
#include "kzdbgui/trc_listing.h"

namespace {

// Wires a trace source, the frame cache over it and the listing over the cache, loaded and given a
// row count, so that a test can set a position and look at the rows. The rows include the header:
// with 20 of them at most 19 lines of frames fit. The parts point at one another, so a copied
// Listing would still refer to the first one's source and cache.
struct Listing {
  explicit Listing(int32_t count, int rows = 20) : source(count), cache(&source), listing(&cache) {
    cache.Reload();
    listing.visibleRows = rows;
  }
  std::vector<std::string> Fill() {
    std::vector<std::string> rows;
    listing.Fill(&rows);
    return rows;
  }
  // The order of these three matters: members are built in the order of declaration, and the cache
  // takes the address of the source, the listing that of the cache.
  FakeTraceSource source;
  TrcFrameCache cache;
  TrcListing listing;
};

// Frames are numbered backwards from 0, the newest, so 1000 frames run from -999 to 0. An empty
// buffer is the range 1 to 0, first above last; its fill gives the header alone and leaves filled
// at 0.
TEST(TrcListing, RangesOfZeroOneAndThousandFrames) {
  const struct {
    int32_t count, first, last;
    int filled;
    size_t rows;
  } cases[] = {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 2}, {1000, -999, 0, 1, 20}};
  for (const auto& c : cases) {
    Listing l(c.count);
    l.listing.reposition = 1;
    const auto rows = l.Fill();
    EXPECT_EQ(l.cache.First(), c.first) << c.count;
    EXPECT_EQ(l.cache.Last(), c.last) << c.count;
    EXPECT_EQ(l.listing.filled, c.filled) << c.count;
    EXPECT_EQ(rows.size(), c.rows) << c.count;
    TrcFrame f;
    EXPECT_EQ(l.cache.Get(c.first, &f), c.count > 0) << c.count;
  }
}

// The scroll position is the distance from the first frame x 16384 / the number of frames, rounded
// down: for -18 that is 981 x 16384 / 1000 = 16072. The last frame is a case of its own, since the
// formula would give 999 x 16384 / 1000 = 16367 and the thumb would stop short of the end.
TEST(TrcListing, OpeningShowsTheLastLinesAndTheThumbReachesTheEndOnlyAtTheLastFrame) {
  Listing l(1000);
  l.listing.reposition = 1;
  const auto rows = l.Fill();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], "header 0 (-00999 .. 00000)");
  for (int r = 1; r < 20; ++r) EXPECT_EQ(rows[size_t(r)], "F" + std::to_string(r - 19) + ".0") << r;
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-18, 0}));
  EXPECT_EQ(l.listing.ScrollPos(), 981 * 16384 / 1000);
  l.listing.topPos = {-1, 0};
  EXPECT_EQ(l.listing.ScrollPos(), 998 * 16384 / 1000);
  l.listing.topPos = {0, 0};
  EXPECT_EQ(l.listing.ScrollPos(), 16384);
  l.listing.topPos = {-999, 0};
  EXPECT_EQ(l.listing.ScrollPos(), 0);
  l.listing.topPos = {-998, 0};
  EXPECT_EQ(l.listing.ScrollPos(), 16);
}

// From thumb to frame the factor is last - first, not the count: of 1001 frames, 8192 gives 1000 x
// 8192 / 16384 = 500 frames past -1000.
TEST(TrcListing, ThumbArithmeticDoesNotOverflowOnHugeRanges) {
  Listing l(1001);
  ASSERT_TRUE(l.listing.VScroll(kSbThumbPosition, 8192));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-500, 0}));
  // 2^20 frames: d x 16384 and R x p pass 2^32.
  Listing big(1 << 20, 10);
  const int32_t first = big.cache.First();
  ASSERT_TRUE(big.listing.VScroll(kSbThumbPosition, 16383));
  EXPECT_EQ(big.listing.topPos.frame, first + int32_t(uint64_t((1 << 20) - 1) * 16383 / 16384));
  big.listing.topPos = {first + (1 << 19), 0};
  // The distance 2^19 x 16384 is 2^33, which cut to 32 bits would be 0 and put the thumb at the
  // top instead of the middle.
  EXPECT_EQ(big.listing.ScrollPos(), 8192);
  big.listing.topPos = {-1, 0};
  EXPECT_EQ(big.listing.ScrollPos(), 16383);
}

// A position is a frame and a line within it, so a step down stays in frame -50 until its three
// lines are used up. A page is the visible rows less the header, here nine lines, and paging back
// up returns to the same line.
TEST(TrcListing, LineAndPageScrollsInCycleModeWithSeveralLinesAFrame) {
  Listing l(100, 10);
  l.source.linesOf = [](int, int32_t f) { return f == -50 ? 3 : 1; };
  l.cache.Reload();
  l.listing.topPos = {-50, 0};
  ASSERT_TRUE(l.listing.VScroll(kSbLineDown, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-50, 1}));
  auto rows = l.Fill();
  EXPECT_EQ(rows[1], "F-50.1");
  ASSERT_TRUE(l.listing.VScroll(kSbPageDown, 0));
  // Nine lines on: -50.2, then -49 .. -42.
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-42, 0}));
  ASSERT_TRUE(l.listing.VScroll(kSbPageUp, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-50, 1}));
  ASSERT_TRUE(l.listing.VScroll(kSbTop, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-99, 0}));
  // At the very top a line up is still accepted and just leaves the position alone, unlike the
  // line down at the end, which answers false.
  ASSERT_TRUE(l.listing.VScroll(kSbLineUp, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-99, 0}));
  // The bottom puts the last frame in the top row; it does not fill the window with the last page
  // as the opening does.
  ASSERT_TRUE(l.listing.VScroll(kSbBottom, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{0, 0}));
  // Past the last frame is refused.
  EXPECT_FALSE(l.listing.VScroll(kSbLineDown, 0));
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{0, 0}));
}

// Reads are counted at the source, so the bounds hold only while the walk that finds the top and
// the fill that follows share frames through the cache.
TEST(TrcListing, FillsReadOnlyTheFramesTheyShowAndFramesWithoutLinesStopAt500) {
  Listing l(100000, 20);
  l.listing.reposition = 1;
  l.Fill();
  // The end: 19 frames shown, each read once, the walk up looked at them.
  EXPECT_LE(l.source.reads, 20u);
  l.source.reads = 0;
  l.listing.VScroll(kSbThumbPosition, 8192);
  l.Fill();
  EXPECT_LE(l.source.reads, 20u);
  // A stretch without lines: the fill gives up after 500 frames.
  Listing gap(2000, 10);
  gap.source.linesOf = [](int, int32_t f) { return f < -100 && f > -1900 ? 0 : 1; };
  gap.listing.topPos = {-1950, 0};
  const auto rows = gap.Fill();
  EXPECT_EQ(rows.size(), 10u);
  // Frames -1899 to -101 have no lines. From -1850 a walk of 500 frames ends near -1350, still
  // inside the stretch, so just the header comes back.
  gap.listing.topPos = {-1850, 0};
  gap.source.reads = 0;
  const auto none = gap.Fill();
  EXPECT_EQ(none.size(), 1u);
  EXPECT_EQ(gap.listing.filled, 0);
  EXPECT_LE(gap.source.reads, 501u);
  int32_t f = -1850;
  // The search for a next frame fails as well, although lines begin again at -100, and f comes
  // back as 0, not as the place where the search gave up.
  EXPECT_FALSE(gap.listing.NextFrame(&f));
  EXPECT_EQ(f, 0);
}

TEST(TrcListing, ContinuationFetchesLoseTheirStartMark) {
  // Frame n fetches a 6-byte instruction at A; n+1 and n+3 fetch A+2 and
  // A+4, n+2 another address.
  const auto setUp = [](FakeTraceSource& s) {
    const uint32_t a = 0x4000;
    TrcFrame start;
    start.kind = 1, start.flags = kTrcInstrStart, start.address = a, start.code[0] = 6;
    s.frames[-10] = start;
    const uint32_t addresses[] = {a + 2, 0x9000, a + 4};
    for (int i = 0; i < 3; ++i) {
      TrcFrame f;
      f.kind = 1, f.flags = kTrcInstrStart, f.address = addresses[i], f.code[0] = 2;
      s.frames[-9 + i] = f;
    }
  };
  {
    Listing l(20);
    setUp(l.source);
    TrcFrame f;
    // The order of reading is the point: the followers are in the cache before the start frame is
    // read, and its arrival clears the marks at A+2 and A+4. The frame at 0x9000 between them
    // keeps its mark and does not end the walk.
    for (int32_t n = -9; n <= -7; ++n) ASSERT_TRUE(l.cache.Get(n, &f));
    ASSERT_TRUE(l.cache.Get(-10, &f));
    const uint8_t want[] = {0, kTrcInstrStart, 0};
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(l.cache.Get(-9 + i, &f));
      EXPECT_EQ(f.flags, want[i]) << i;
    }
  }
  {
    Listing l(20);
    setUp(l.source);
    TrcFrame f;
    // Now -9 is not in the cache when -10 arrives. The gap ends the walk, so -7 keeps its mark
    // although it is cached and its address continues the instruction.
    ASSERT_TRUE(l.cache.Get(-8, &f));
    ASSERT_TRUE(l.cache.Get(-7, &f));
    ASSERT_TRUE(l.cache.Get(-10, &f));
    for (int32_t n = -9; n <= -7; ++n) {
      ASSERT_TRUE(l.cache.Get(n, &f));
      EXPECT_EQ(f.flags, kTrcInstrStart) << n;
    }
  }
}

TEST(TrcListing, SearchHitBelowTheWindowBecomesTheLastRowSelected) {
  Listing l(1000, 10);
  l.listing.topPos = {-999, 0};
  l.Fill();
  int row = 0;
  // The hit goes to row 9, the last of ten, with eight lines above it, hence the top at -508. The
  // selection's end is exclusive: it lies on the line after the hit.
  ASSERT_TRUE(l.listing.SelectFrame(-500, &row));
  EXPECT_EQ(row, 9);
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-508, 0}));
  EXPECT_EQ(l.listing.caretPos, (TrcLinePos{-500, 0}));
  EXPECT_EQ(l.listing.selEndPos, (TrcLinePos{-499, 0}));
  // Above the window: the hit becomes the top row.
  ASSERT_TRUE(l.listing.SelectFrame(-900, &row));
  EXPECT_EQ(row, 1);
  // Inside: nothing scrolls.
  ASSERT_TRUE(l.listing.SelectFrame(-897, &row));
  EXPECT_EQ(row, 4);
  EXPECT_EQ(l.listing.topPos, (TrcLinePos{-900, 0}));
}

// A block of 4 halfwords: a 4-byte and two 2-byte instructions; the second
// instruction makes one data access.
void blockTrace(FakeTraceSource& s) {
  s.expanded = true;
  TrcFrame b;
  b.flags = kTrcBlockFrame, b.address = 0x2000, b.halfwords = 4, b.code[0] = 4;
  s.frames[-5] = b;
  s.code[0x2000] = {4, 0, 0, 0, 2, 1, 2, 0};
  TrcFrame d;
  d.flags = kTrcDataFrame, d.address = 0x8000;
  s.frames[-4] = d;
}

// The lines of a block are shared out among its frames: -5 owns i0 and i1, -4 its own data access
// and the i2 that follows it. The code is read from the source once for all of them.
TEST(TrcListing, ABlockGivesOneLineAnInstructionAndOnlyTheFirstIsNumbered) {
  Listing l(6, 20);
  blockTrace(l.source);
  l.cache.Reload();
  l.listing.mode = kTrcInstruction;
  l.listing.topPos = {-5, 0};
  const auto rows = l.Fill();
  const std::vector<std::string> want = {"header 1 (-00005 .. 00000)", "F-5 i0 00002000", "   i1 00002004",
                                         "F-4.0", "   i2 00002006", "F-3.0", "F-2.0", "F-1.0", "F0.0"};
  EXPECT_EQ(rows, want);
  EXPECT_EQ(l.listing.LinesOfFrame(-5), 2);
  EXPECT_EQ(l.listing.LinesOfFrame(-4), 2);
  EXPECT_EQ(l.source.codeReads, 1u);
  // The top on the data-access frame: the block's earlier lines are not
  // shown.
  l.listing.topPos = {-4, 0};
  const auto from = l.Fill();
  ASSERT_GE(from.size(), 3u);
  EXPECT_EQ(from[1], "F-4.0");
  EXPECT_EQ(from[2], "   i2 00002006");
}

// A length of 0 would never advance the walk, and 8 passes the end of the block, which has 4 bytes
// left at 0x2004. The faulty instruction still gets its line, then the listing goes on with the
// next frame.
TEST(TrcListing, ABlockInstructionWithoutALengthEndsItsWalk) {
  for (uint8_t bad : {uint8_t(0), uint8_t(8)}) {
    Listing l(6, 20);
    blockTrace(l.source);
    l.source.code[0x2000] = {4, 0, 0, 0, bad, 0, 2, 0};
    l.cache.Reload();
    l.listing.mode = kTrcInstruction;
    l.listing.topPos = {-5, 0};
    const auto rows = l.Fill();
    ASSERT_GE(rows.size(), 3u) << int(bad);
    EXPECT_EQ(rows[1], "F-5 i0 00002000");
    EXPECT_EQ(rows[2], "   i1 00002004") << int(bad);
    EXPECT_EQ(rows[3], "F-4.0") << int(bad);
  }
}

TEST(TrcListing, ABlockWhoseCodeFallsShortIsUnreadableAndAHugeOneKeepsNoCode) {
  Listing l(6);
  blockTrace(l.source);
  l.source.code[0x2000] = {4, 0};
  l.cache.Reload();
  TrcFrame f;
  EXPECT_FALSE(l.cache.Get(-5, &f));
  // The stored code is still too short here, yet the frame now reads well: above the limit it is
  // kept as a frame without a block.
  l.source.frames[-5].halfwords = kTrcMaxBlockHalfwords + 1;
  l.cache.Reload();
  ASSERT_TRUE(l.cache.Get(-5, &f));
  EXPECT_EQ(f.halfwords, 0u);
  EXPECT_FALSE(f.block);
}

// An empty buffer writes nothing, not even the header. The total is announced as count - 1, so 4
// for five frames, and not at all for a single frame, while step runs once a frame.
TEST(TrcListing, TheSaveWritesTheHeaderThenEveryLineAndReportsProgress) {
  struct Case {
    int32_t count;
    size_t lines;
    int totals;
  } cases[] = {{0, 0, 0}, {1, 2, 0}, {5, 6, 1}};
  for (const auto& c : cases) {
    Listing l(c.count);
    std::vector<std::string> out;
    int totals = 0, steps = 0;
    TrcProgress progress;
    progress.total = [&](uint32_t n) {
      ++totals;
      EXPECT_EQ(n, uint32_t(c.count - 1));
    };
    // The two callbacks answer in opposite senses: false from step lets the walk go on, as true
    // from the line writer does.
    progress.step = [&] {
      ++steps;
      return false;
    };
    l.listing.WalkAll(
        [&](const std::string& s) {
          out.push_back(s);
          return true;
        },
        &progress);
    EXPECT_EQ(out.size(), c.lines) << c.count;
    EXPECT_EQ(totals, c.totals) << c.count;
    if (c.count) {
      EXPECT_EQ(out[0].rfind("header 0", 0), 0u);
    }
    EXPECT_EQ(steps, c.count) << c.count;
  }
  // An unreadable frame is passed over; the others are written.
  Listing l(4);
  l.source.unreadable[-2] = true;
  std::vector<std::string> out;
  l.listing.WalkAll([&](const std::string& s) {
    out.push_back(s);
    return true;
  });
  EXPECT_EQ(out, (std::vector<std::string>{"header 0 (-00003 .. 00000)", "F-3.0", "F-1.0", "F0.0"}));
}

TEST(TrcListing, EmptyBufferAndModeNone) {
  Listing l(0);
  EXPECT_FALSE(l.listing.VScroll(kSbLineDown, 0));
  EXPECT_EQ(l.listing.ScrollPos(), 0);
  Listing n(10, 5);
  // Without a mode the rows are blank, header included, and number one more than the visible rows:
  // 6 for 5.
  n.listing.mode = kTrcNone;
  const auto rows = n.Fill();
  EXPECT_EQ(rows, std::vector<std::string>(6));
  EXPECT_EQ(n.listing.filled, 0);
}

}  // namespace
