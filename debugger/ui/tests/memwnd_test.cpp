// The memory window offscreen over a fake target memory (either byte
// order, an unmapped gap, reads and writes recorded): line layout, the read
// cache, change marking, scrolling, typing and the saved state.
#include <QApplication>
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cmd_recorder.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/memwnd.h"
#if __has_include("kzdbgui/memdlgs.h")
#include "kzdbgui/memdlgs.h"
#endif
#include "kzsys/text.h"
#include "kzui/frame.h"
#include "kztest/underscore_ink.h"

namespace {

// Both ends belong to the gap: 0x400100 is the last readable byte before it and 0x400200 the first
// one after, so a halfword at 0x400100 straddles the border.
constexpr uint32_t kGapFirst = 0x400101, kGapLast = 0x4001FF;

// Target memory: every byte reads as its address's low byte unless set;
// the gap is not accessible.
struct FakeMemory : CMemTarget {
  // Holds only the bytes that a test or a write has set; at() supplies the rest from the address,
  // so 0x400008 reads as 0x08 without any setup.
  std::map<uint32_t, uint8_t> bytes;
  struct Access {
    // The length is in bytes (unit size times count), whatever unit the window asked for, so the
    // tests can compare it directly with line widths.
    uint32_t address, length;
  };
  std::vector<Access> reads;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> writes;
  int big = 1, bitOrder = 0, enabled = 1, changes = 0;

  uint8_t at(uint32_t a) const {
    auto it = bytes.find(a);
    return it == bytes.end() ? uint8_t(a) : it->second;
  }
  // Changes the memory without telling the window. A test has to call OnUpdate or send the
  // document a request before it looks at the rows.
  void set(uint32_t a, std::vector<uint8_t> v) {
    for (size_t i = 0; i < v.size(); ++i) bytes[a + uint32_t(i)] = v[i];
  }
  // The sign carries the answer: a positive result is a run of accessible bytes from the address,
  // a negative one a run of inaccessible bytes. With a count of 16, 0x400100 gives 1, 0x400101
  // gives -16 and 0x4001F8 gives -8, since only eight bytes of the gap are left.
  int AccessibleBytes(const TargetAddress& address, uint32_t count, uint32_t) override {
    const uint32_t a = address.offset;
    if (a >= kGapFirst && a <= kGapLast) return -int(std::min<uint32_t>(kGapLast - a + 1, count));
    // The sum is made in 64 bits so that a large count cannot wrap around and hide the start of
    // the gap.
    if (a < kGapFirst && uint64_t(a) + count > kGapFirst) return int(kGapFirst - a);
    // The end of the address space is not reported here: a request at 0xFFFFFFF8 for 16 bytes is
    // answered with 16.
    return int(count);
  }
  // Logs the request before filling the buffer, and returns the count in units, not bytes. The gap
  // is not checked here; only AccessibleBytes knows about it.
  uint32_t Read(const TargetAddress& address, uint32_t unit, uint32_t count, uint8_t* out) override {
    reads.push_back({address.offset, unit * count});
    for (uint32_t i = 0; i < unit * count; ++i) out[i] = at(address.offset + i);
    return count;
  }
  // Logs the bytes in memory order and also stores them, so rows drawn after a write show the new
  // values.
  uint32_t Write(const TargetAddress& address, uint32_t unit, uint32_t count, const uint8_t* in) override {
    writes.push_back({address.offset, std::vector<uint8_t>(in, in + unit * count)});
    for (uint32_t i = 0; i < unit * count; ++i) bytes[address.offset + i] = in[i];
    return count;
  }
  int BusBusy() override { return 0; }
  int BigEndian() override { return big; }
  int BitOrder() override { return bitOrder; }
  int CommandEnabled(uint32_t) override { return enabled; }
  // Passes the change on to the open document as request 11, the refresh that makes it read the
  // memory again. No document may be open, hence the test for null.
  void MemoryChanged() override {
    ++changes;
    DebWndRequest r;
    r.nCode = 11;
    if (CMemDoc* d = OpenMemDoc()) d->Update(&r);
  }
};

// Builds a core, a main frame and the fake target anew for each test. The recorder and the fake
// are declared before the core and the frame, so they are destroyed after them.
class MemWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected headers and messages in the tests are Japanese text, so the language is chosen
    // before the strings are loaded.
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    SetCoreUi(&ui);
    ErrorSinkEnable();
    core = std::make_unique<CDebCore>();
    InstallDebWindows();
    frame = std::make_unique<kzui::MainFrame>();
    frame->set_tab_mode(false);
    frame->resize(1000, 700);
    frame->show();
    // Lets Qt deliver the pending show and resize events, so that the frame has its real size
    // before a window opens in it.
    QApplication::processEvents();
    SetMemTarget(&mem);
    // Eight bytes that differ from their addresses' low bytes; from 0x400008 on the default
    // pattern 08 09 0A goes on.
    mem.set(0x400000, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
  }
  void TearDown() override {
    // The frame goes first, with the core and the memory target still in place while its windows
    // are torn down. The global pointers are cleared last, because the objects they point to are
    // members of this fixture.
    frame.reset();
    core.reset();
    SetMemTarget(nullptr);
    SetCoreUi(nullptr);
    SetWndTemplateFactory(nullptr);
    dbgClearErrors();
  }
  // The window open at the address, its first pane laid out in cells.
  CMemView* open(uint32_t address, int unit, uint8_t lineBytes, int cols = 60, int rows = 10) {
    // Request 3 opens the window at an address. Unit and line width are set on the view directly,
    // and OnUpdate has to come after SetCells so that the rows are built for the new size. A line
    // width of 0 means automatic.
    DebWndRequest r;
    r.nCode = 3;
    r.addr.offset = address;
    // EXPECT and not ASSERT: the ASSERT macros return without a value and do not compile in a
    // function that returns a pointer. Callers check the result for null themselves.
    EXPECT_EQ(DebWndTemplateOf(kWndMemory)->Update(&r), 1);
    QApplication::processEvents();
    CMemDoc* d = OpenMemDoc();
    if (!d) return nullptr;
    CMemView* v = d->GetView(0);
    v->m_nUnit = unit;
    v->m_nLineBytes = lineBytes;
    v->SetCells(cols, rows);
    v->OnUpdate();
    return v;
  }
  // The colour pair of a cell.
  static int pairAt(CMemView* v, int col, int r) { return v->RowAttrs(r)[col] & kCellColour; }

  RecordingCoreUi ui;
  FakeMemory mem;
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
};

std::string rowText(CMemView* v, int r) {
  // The row is taken by its length in cells, not up to a terminator. Trailing blanks are then cut,
  // so an empty row compares equal to "".
  std::string s(v->RowText(r), size_t(v->m_nBufCols));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(MemWndTest, LinesInEachUnitAndByteOrder) {
  CMemView* v = open(0x400000, kMemWord, 8);
  ASSERT_NE(v, nullptr);
  std::string head;
  // The header is held in Shift-JIS, where a half-width kana takes one byte and so one cell; it is
  // converted only for the comparison with the UTF-8 literal.
  ASSERT_TRUE(kzsys::sjis_to_utf8(rowText(v, 0), head));
  EXPECT_EQ(head, "ｱﾄﾞﾚｽ     +0       +4       ｱｽｷｰ");
  // Eight address digits and two blanks put the data at column 10, which the column sums in the
  // later tests build on. Each unit is followed by one blank, and bytes with no printable
  // character show as a dot.
  EXPECT_EQ(rowText(v, 1), "00400000  12345678 9ABCDEF0 .4Vx....");
  // Automatic width in 60 columns of bytes: 12 units.
  v->m_nUnit = kMemByte;
  v->m_nLineBytes = 0;
  v->OnUpdate();
  // A byte costs three cells in the data column and one in the character column, after ten for the
  // address: 10 + 12 * 4 = 58 fits in 60, while 13 bytes would need 62.
  EXPECT_EQ(v->m_nUnitsPerLine, 12);
  EXPECT_EQ(rowText(v, 1), "00400000  12 34 56 78 9A BC DE F0 08 09 0A 0B .4Vx........");
  struct Case {
    int big;
    std::vector<uint8_t> bytes;
    const char* line;
  };
  // The same value stored both ways: 12 34 in big-endian order and 34 12 in little-endian order
  // must both read as 1234.
  for (const Case& c : {Case{1, {0x12, 0x34}, "00400000  1234 "}, Case{0, {0x34, 0x12}, "00400000  1234 "}}) {
    mem.big = c.big;
    mem.set(0x400000, c.bytes);
    v->m_nUnit = kMemHalf;
    v->m_nLineBytes = 4;
    v->OnUpdate();
    EXPECT_EQ(rowText(v, 1).substr(0, 15), c.line) << c.big;
  }
  // The loop ends with the little-endian case, so the order is set back for the checks below.
  mem.big = 1;
  // A halfword whose second byte lies in the gap shows "?"; the byte beside
  // it, readable, shows its value.
  TargetAddress at{0x400100, 0, 0};
  v->m_nLineBytes = 2;
  v->GoTo(at);
  v->OnUpdate();
  // Access is judged by the whole unit: both characters show as "?" although the byte at 0x400100
  // could be read. In the byte unit below, the same address shows 00 and a dot.
  EXPECT_EQ(rowText(v, 1), "00400100  ???? ??");
  v->m_nUnit = kMemByte;
  v->OnUpdate();
  EXPECT_EQ(rowText(v, 1), "00400100  00 ?? .?");
  // The bit unit: bits from 0x80 down, then the byte; the other order too.
  v->m_nUnit = kMemBits;
  v->m_nLineBytes = 1;
  v->GoTo(TargetAddress{0x400000, 0, 0});
  v->OnUpdate();
  // Each bit takes two cells, eight bits 16 cells, and a blank and the byte's own column follow;
  // that makes the 20 cells compared.
  EXPECT_EQ(rowText(v, 0).substr(10, 20), ":7:6:5:4:3:2:1:0 +0 ");
  mem.set(0x400000, {0x81});
  v->OnUpdate();
  // 0x81 has bits 7 and 0 set, so the first and the last bit cell show 1.
  EXPECT_EQ(rowText(v, 1), "00400000   1 0 0 0 0 0 0 1 81 .");
  mem.bitOrder = 1;
  // With the other order bit 0 comes first, so 0x01 shows its 1 in the leftmost cell; the byte
  // column still reads 01.
  mem.set(0x400000, {0x01});
  v->OnUpdate();
  EXPECT_EQ(rowText(v, 0).substr(10, 17), ":0:1:2:3:4:5:6:7 ");
  EXPECT_EQ(rowText(v, 1), "00400000   1 0 0 0 0 0 0 0 01 .");
}

// The next row's background does not cover the underscores of a row: the
// character column's "_" bytes keep their ink where it reaches below their
// cells, as the window paints them (in the first size of the pane's font
// whose underscore reaches there).
TEST_F(MemWndTest, UnderscoresKeepTheirInkBelowTheirCells) {
  // 0x5F is the underscore, so the character column of the first line is four underscores.
  mem.set(0x400000, std::vector<uint8_t>(4, 0x5F));
  CMemView* v = open(0x400000, kMemByte, 4, 28, 6);
  ASSERT_NE(v, nullptr);
  CCmnViewWidget* pane = nullptr;
  // Finds the widget that draws this view, since the font and the picture belong to the widget and
  // not to the view.
  for (QWidget* w : OpenMemDoc()->Views())
    if (MemViewOf(w) == v) pane = dynamic_cast<CCmnViewWidget*>(w);
  ASSERT_NE(pane, nullptr);
  pane->ApplyFont(underscore_ink::FirstSizeReachingBelow(pane->font()));
  // The pixels that an underscore paints below its own cell, and so in the strip that the next
  // row's background fills.
  const std::vector<QPoint> ink = underscore_ink::BelowCell(pane->font());
  if (ink.empty()) GTEST_SKIP() << "the font's underscore stays inside its cell in every size";
  // The frame large enough for the line in that size.
  CCmnFrame* frameOfPane = FrameOfView(pane);
  ASSERT_NE(frameOfPane, nullptr);
  frameOfPane->resize(40 * v->m_nCharWidth, 10 * v->m_nCharHeight);
  QApplication::processEvents();
  // The cell counts are set again after the resize, so the layout is 28 by 6 whatever size the
  // frame gave the pane. The line needs 10 + 4 * 3 + 4 = 26 cells.
  v->SetCells(28, 6);
  v->OnUpdate();
  const std::string line = rowText(v, 1);
  ASSERT_EQ(line, "00400000  5F 5F 5F 5F ____");
  const QImage shot = pane->viewport()->grab().toImage();
  // Checks the last four cells, columns 22 to 25. Row 1 starts one cell height down because the
  // header is above it.
  for (size_t col = line.size() - 4; col < line.size(); ++col)
    EXPECT_EQ(underscore_ink::Missing(shot, ink, int(col) * v->m_nCharWidth, v->m_nCharHeight), 0)
        << "column " << col << " of " << ink.size() << " ink pixels in " << pane->font().toString().toStdString();
}

TEST_F(MemWndTest, TheEndOfTheAddressSpaceAndTheThumb) {
  CMemView* v = open(0xFFFFFFF8, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  // Eight bytes remain up to 0xFFFFFFFF. The rest of the line is filled with "?" instead of
  // wrapping to address 0, and no further line follows.
  EXPECT_EQ(rowText(v, 1), "FFFFFFF8  F8 F9 FA FB FC FD FE FF ?? ?? ?? ?? ?? ?? ?? ?? ........????????");
  EXPECT_EQ(rowText(v, 2), "");
  // Thumb at the bottom: the last page ends at 0xFFFFFFFF.
  v->DoVScroll(kSbThumbPosition, 16384);
  // Nine memory lines of 16 bytes fit under the header: 2^32 - 144 is 0xFFFFFF70, and the ninth
  // line starts at 0xFFFFFFF0. The constant is 64 bits wide because 2^32 does not fit in 32.
  EXPECT_EQ(v->m_addrTop.offset, uint32_t(0x100000000ull - 16 * 9));
  EXPECT_EQ(rowText(v, 9).substr(0, 8), "FFFFFFF0");
  v->DoVScroll(kSbBottom, 0);
  // Unlike the thumb, this command puts the last line itself at the top and leaves the rows below
  // it empty.
  EXPECT_EQ(v->m_addrTop.offset, 0xFFFFFFF0u);
  EXPECT_EQ(rowText(v, 2), "");
  // The thumb maps to the address first, then to a whole line: 12 bytes
  // per line.
  v->m_nLineBytes = 12;
  v->OnUpdate();
  for (int p : {1, 3, 1000}) {
    v->DoVScroll(kSbThumbPosition, p);
    // The division rounds down to a whole line counted from address 0: position 1 gives 0x40000 =
    // 262144, which becomes 21845 * 12 = 262140, or 0x3FFFC.
    EXPECT_EQ(v->m_addrTop.offset, uint32_t(uint64_t(p) * 0x40000 / 12 * 12)) << p;
  }
  v->DoVScroll(kSbTop, 0);
  EXPECT_EQ(v->m_addrTop.offset, 0u);
  v->DoVScroll(kSbLineUp, 0);
  // Scrolling up at address 0 stays there and does not wrap to the top of the address space.
  EXPECT_EQ(v->m_addrTop.offset, 0u);
}

TEST_F(MemWndTest, ReadsGoThroughTheCache) {
  CMemView* v = open(0x400008, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(mem.reads.empty());
  // Reads start on 16-byte boundaries even though the window was opened at 0x400008, so the first
  // one starts at 0x400000.
  for (const auto& r : mem.reads) EXPECT_EQ(r.address % 16, 0u);
  EXPECT_EQ(mem.reads.front().address, 0x400000u);
  EXPECT_GE(mem.reads.front().length, 256u);
  // Down line by line until the cache runs out: only new bytes are read.
  std::map<uint32_t, int> seen;
  // Counts how often each byte has been read so far, as the base for the check after scrolling.
  for (const auto& r : mem.reads)
    for (uint32_t i = 0; i < r.length; ++i) ++seen[r.address + i];
  mem.reads.clear();
  for (int i = 0; i < 40; ++i) v->DoVScroll(kSbLineDown, 0);
  ASSERT_FALSE(mem.reads.empty());
  // The count is raised while it is compared, so a byte read twice during the scrolling fails as
  // well as one that was read at the opening.
  for (const auto& r : mem.reads)
    for (uint32_t i = 0; i < r.length; ++i) EXPECT_EQ(seen[r.address + i]++, 0) << std::hex << r.address + i;
  // A refresh empties the cache: the shown bytes are read again.
  mem.reads.clear();
  DebWndRequest r;
  r.nCode = 11;
  OpenMemDoc()->Update(&r);
  ASSERT_FALSE(mem.reads.empty());
  // The first read starts at the top address rounded down to 16: a top of 0x400288 gives 0x400280.
  EXPECT_EQ(mem.reads.front().address, v->m_addrTop.offset & ~0xFu);
  // Update 8 changes nothing.
  mem.reads.clear();
  r.nCode = 8;
  EXPECT_EQ(OpenMemDoc()->Update(&r), 0);
  EXPECT_TRUE(mem.reads.empty());
}

// A line's scroll past either end of the cache reads that line's bytes and
// no more.
TEST_F(MemWndTest, ALineScrolledInReadsOnlyItsBytes) {
  // An address away from the unmapped gap, so no read is cut short by it.
  CMemView* v = open(0x600000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  // Down has to come first: its pass ends by going back to 0x600000, where the upward pass starts.
  // The fixed loop limits keep a failure from running forever.
  for (const int direction : {kSbLineDown, kSbLineUp}) {
    mem.reads.clear();
    // Until the cache runs out that way (its first read past it).
    for (int i = 0; i < 200 && mem.reads.empty(); ++i) v->DoVScroll(direction, 0);
    ASSERT_FALSE(mem.reads.empty()) << direction;
    for (const auto& r : mem.reads) EXPECT_EQ(r.length, 16u) << direction << " " << std::hex << r.address;
    // The next line the same way reads the next 16 bytes.
    mem.reads.clear();
    v->DoVScroll(direction, 0);
    ASSERT_EQ(mem.reads.size(), 1u) << direction;
    EXPECT_EQ(mem.reads[0].length, 16u) << direction;
    if (direction == kSbLineUp) continue;
    // Back to the cache's first line, then up past it.
    for (int i = 0; i < 400 && v->m_addrTop.offset > 0x600000u; ++i) v->DoVScroll(kSbLineUp, 0);
  }
}

TEST_F(MemWndTest, ChangedBytesStayMarkedUntilTheNextStop) {
  CMemView* v = open(0x400000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  CMemDoc* d = OpenMemDoc();
  DebWndRequest stop, memory;
  // Request 7 tells of a target stop, at which the shown bytes are compared with those of the stop
  // before; request 11 only refreshes the memory.
  stop.nCode = 7;
  memory.nCode = 11;
  // The first stop sets the values to compare with. Without it the change below would have no
  // earlier state to differ from.
  d->Update(&stop);
  mem.set(0x400003, {0xEE});
  d->Update(&stop);  // the step stored the byte
  // Byte 3 of the line: data starts at column 10 and each byte takes three cells, so it lies at
  // column 19. The character column starts at 10 + 16 * 3 = 58.
  const int col = 10 + 3 * 3;
  EXPECT_EQ(rowText(v, 1).substr(col, 2), "EE");
  EXPECT_EQ(pairAt(v, col, 1), 1);
  EXPECT_EQ(pairAt(v, col - 3, 1), 0);
  EXPECT_EQ(pairAt(v, 10 + 16 * 3 + 3, 1), 1);  // its character too
  // A refresh between stops keeps the mark; only the next stop, at which the byte is unchanged,
  // takes it away.
  d->Update(&memory);
  EXPECT_EQ(pairAt(v, col, 1), 1);
  d->Update(&stop);
  EXPECT_EQ(pairAt(v, col, 1), 0);
  // The dump's pair line marks the cell.
  d->Update(&stop);
  mem.set(0x400003, {0x11});
  d->Update(&stop);
  const std::string dump = v->DumpText();
  // The two digits are colour pair 1 for the two cells of the byte, not its value 0x11. The 19
  // blanks before them rule out a match in the row itself, which starts with its address.
  EXPECT_NE(dump.find("\n                   11"), std::string::npos) << dump;
}

TEST_F(MemWndTest, TypingWritesUnitByUnit) {
  struct Case {
    int unit;
    int area;
    const char* keys;  // '~' Escape
    int big;
    // In memory order, so a little-endian word typed as 12345678 is expected as 78 56 34 12.
    std::vector<uint8_t> written;  // empty: nothing written
    // A finished unit moves the caret on by the unit's size; an edit given up with Escape leaves
    // it where it was.
    uint32_t caretAfter;
  };
  const std::vector<Case> cases = {
      {kMemByte, kMemAreaData, "41", 1, {0x41}, 0x400001},
      {kMemWord, kMemAreaData, "12345678", 1, {0x12, 0x34, 0x56, 0x78}, 0x400004},
      {kMemWord, kMemAreaData, "12345678", 0, {0x78, 0x56, 0x34, 0x12}, 0x400004},
      {kMemWord, kMemAreaData, "12~", 1, {}, 0x400000},
      {kMemByte, kMemAreaChars, "A", 1, {0x41}, 0x400001},
      {kMemQuad, kMemAreaData, "0123456789ABCDEF0123456789ABCDEF", 0,
       {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01}, 0x400010},
  };
  for (const Case& c : cases) {
    mem.big = c.big;
    mem.writes.clear();
    // Zeroes the whole line first, so that what an earlier case wrote cannot show up in the rows
    // of this one.
    mem.set(0x400000, std::vector<uint8_t>(16, 0));
    CMemView* v = open(0x400000, c.unit, 16, 120, 10);
    ASSERT_NE(v, nullptr);
    // The start digit comes from the view itself, since which digit positions are valid depends on
    // the unit.
    v->m_caret = {c.area, TargetAddress{0x400000, 0, 0}, v->NormaliseDigit(c.unit, 0, false)};
    if (c.area == kMemAreaChars) v->m_caret.digit = 0;
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '~') v->OnMemKeyDown(CMemView::kKeyEscape, 0);
      else v->OnChar(uint32_t(*k));
      // The digits typed show at once.
      if (k == c.keys && c.area == kMemAreaData && c.unit == kMemWord && c.big) {
        // The first key fills the highest digit, and the other seven still show the old zeros.
        // Nothing has been written yet at this point.
        EXPECT_EQ(rowText(v, 1).substr(10, 8), "10000000") << c.keys;
      }
    }
    if (c.written.empty()) {
      // A unit is written only once its last digit is typed, so Escape after two of eight digits
      // leaves the memory untouched and the old value comes back on screen.
      EXPECT_TRUE(mem.writes.empty()) << c.keys;
      EXPECT_EQ(rowText(v, 1).substr(10, 8), "00000000") << c.keys;
    } else {
      // Eight or 32 keys still make a single write of the whole unit, not one per byte.
      ASSERT_EQ(mem.writes.size(), 1u) << c.keys;
      EXPECT_EQ(mem.writes[0].first, 0x400000u) << c.keys;
      EXPECT_EQ(mem.writes[0].second, c.written) << c.keys;
    }
    EXPECT_EQ(v->m_caret.address.offset, c.caretAfter) << c.keys;
  }
}

TEST_F(MemWndTest, TypingWhileTheCommandIsDisabledAndInTheBitUnit) {
  CMemView* v = open(0x400000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  mem.enabled = 0;
  ui.log.clear();
  v->OnChar('4');
  EXPECT_TRUE(mem.writes.empty());
  ASSERT_FALSE(ui.log.empty());
  // The refusal is reported to the user. The missing write alone would prove little, since a
  // single digit does not fill a byte.
  EXPECT_NE(ui.log.back().find("MCU実行中は使えないコマンドです。"), std::string::npos) << ui.log.back();
  mem.enabled = 1;
  mem.set(0x400000, {0x00});
  v->m_nUnit = kMemBits;
  v->OnUpdate();
  // In the bit unit the digit counts cells from the start of the data: 1 is the cell of bit 7, and
  // 17, after 16 bit cells and a blank, is the first digit of the byte.
  v->m_caret = {kMemAreaData, TargetAddress{0x400000, 0, 0}, 1};
  v->OnChar('1');
  // One key does not fill the unit, so the edit is ended by hand to get its write.
  v->CommitEdit();
  ASSERT_EQ(mem.writes.size(), 1u);
  EXPECT_EQ(mem.writes[0].second, std::vector<uint8_t>{0x80});
  mem.writes.clear();
  v->m_caret = {kMemAreaData, TargetAddress{0x400000, 0, 0}, 17};
  v->OnChar('C');
  v->CommitEdit();
  ASSERT_EQ(mem.writes.size(), 1u);
  // The C replaces only the upper half of the 0x80 written before, and the lower half stays 0.
  EXPECT_EQ(mem.writes[0].second, std::vector<uint8_t>{0xC0});
  // Typing an address in the address column makes it the top line.
  v->m_nUnit = kMemByte;
  v->OnUpdate();
  v->m_caret = {kMemAreaAddr, v->m_addrTop, 0};
  for (char c : std::string("00400020")) v->OnChar(uint32_t(c));
  EXPECT_EQ(v->m_addrTop.offset, 0x400020u);
  EXPECT_EQ(rowText(v, 1).substr(0, 8), "00400020");
}

TEST_F(MemWndTest, LineBytesCommandAndTheHorizontalBar) {
  CMemView* v = open(0x400000, kMemByte, 0, 40, 10);
  ASSERT_NE(v, nullptr);
  // Seven bytes need 10 + 7 * 4 = 38 of the 40 cells; an eighth would need 42.
  EXPECT_EQ(v->BytesPerLine(), 7);
  EXPECT_FALSE(v->m_bHScroll);
  EXPECT_EQ(v->OnLineBytesCommand(35530), 1);
  EXPECT_EQ(v->BytesPerLine(), 16);
  // Sixteen bytes take 74 cells, more than the 40 there are, so the bar appears. The second
  // command goes back to the automatic width.
  EXPECT_TRUE(v->m_bHScroll);
  EXPECT_EQ(v->OnLineBytesCommand(35527), 1);
  EXPECT_EQ(v->m_nLineBytes, 0);
}

TEST_F(MemWndTest, DropsMoveTheCaret) {
  CMemView* v = open(0x400000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  // Blanks around the dropped text are ignored, and H' marks a hexadecimal number. The caret moves
  // without starting a selection.
  EXPECT_EQ(v->OnDrop("  H'400024 "), 1);
  EXPECT_EQ(v->m_caret.address.offset, 0x400024u);
  EXPECT_EQ(v->m_bSelecting, 0);
  ui.log.clear();
  EXPECT_EQ(v->OnDrop("no_such_symbol"), 0);
  ASSERT_FALSE(ui.log.empty());
  EXPECT_NE(ui.log.back().find("シンボルが見つかりません。"), std::string::npos) << ui.log.back();
  // Text of blanks alone is refused in the same way as an unknown symbol.
  EXPECT_EQ(v->OnDrop("   "), 0);
}

TEST_F(MemWndTest, SaveStateRecordsOneOrTwoPanes) {
  CMemView* v = open(0x400000, kMemWord, 8, 60, 10);
  ASSERT_NE(v, nullptr);
  CMemDoc* d = OpenMemDoc();
  MemStateRecord one = d->BuildStateRecord();
  // The entries not listed are zero, so with one pane the fields of the second must stay empty.
  const uint32_t want[21] = {5, kMemWord, 1, 8, 0x400000, 0, 0};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(one.w[i], want[i]) << i;
  ASSERT_EQ(d->ShowTwoPanes(TargetAddress{0x400000, 0, 0}, TargetAddress{0x400200, 0, 0}), 1);
  CMemView* two = d->GetView(1);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->m_addrTop.offset, 0x400200u);
  EXPECT_EQ(two->m_nUnit, kMemWord);
  const MemStateRecord both = d->BuildStateRecord();
  // 69 is the 5 of the single pane plus 0x40, the flag for a second pane that SaveState also puts
  // into the layout. The unit and address of that pane follow at indexes 15 and 18, each 14 after
  // those of the first.
  EXPECT_EQ(both.w[0], 69u);
  EXPECT_GT(both.w[14], 0u);
  EXPECT_EQ(both.w[15], uint32_t(kMemWord));
  EXPECT_EQ(both.w[18], 0x400200u);
  for (int i : {7, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(both.w[i], 0u) << i;
  d->SaveState();
  EXPECT_EQ(core->debSetting.layout.memState.flags, 0x40u);
  EXPECT_EQ(core->debSetting.layout.memState.pane2.address.offset, 0x400200u);
  // The requests of the dialogs.
  DebWndRequest q;
  q.nCode = kMemReqPane2;
  EXPECT_EQ(d->Query(&q), 1);
  EXPECT_EQ(q.addr2.offset, 0x400200u);
  EXPECT_EQ(q.nArg[1], 2);
  DebWndRequest sel;
  sel.nCode = kMemReqSelect;
  sel.addr.offset = 0x400004;
  sel.nValue = 0x40000B;
  sel.nParam = 1;
  // The select and selection requests name no pane, so the first view is made the current one
  // before they are sent.
  d->SetCurrentView(v);
  EXPECT_EQ(d->Execute(&sel), 1);
  q.nCode = kMemReqSelection;
  EXPECT_EQ(d->Query(&q), 1);
  EXPECT_EQ(q.addr.offset, 0x400004u);
  // The end of a selection is inclusive: 0x400004 to 0x40000B is eight bytes, two words.
  EXPECT_EQ(q.nValue, 0x40000Bu);
  EXPECT_EQ(q.nParam, 1u);
}

TEST_F(MemWndTest, MarksColourTheirBytesAndToggle) {
  CMemView* v = open(0x400000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  CDebSetting& s = core->debSetting;
  // The selection 0x400004..0x400007 becomes a mark of colour 3.
  s.AddMemMark(PqdiRange{TargetAddress{0x400004, 0, 0}, 0x400007}, "four", "", 3, 0);
  v->OnUpdate();
  const int col = 10 + 4 * 3;
  EXPECT_EQ(pairAt(v, col, 1), 2 + 2);  // mark colour 3: pair 4
  EXPECT_EQ(pairAt(v, col + 4 * 3, 1), 0);  // the byte after the mark is plain
  EXPECT_EQ(pairAt(v, 58 + 4, 1), 4);
  // A changed byte inside the mark: pair 9 + colour - 1.
  DebWndRequest stop;
  stop.nCode = 7;
  OpenMemDoc()->Update(&stop);
  mem.set(0x400005, {0xEE});
  OpenMemDoc()->Update(&stop);
  // 9 + 3 - 1 = 11, so a changed byte keeps its mark's colour recognisable instead of falling back
  // to pair 1.
  EXPECT_EQ(pairAt(v, col + 3, 1), 11);
  // Tips are asked for in pixels, so the cell is multiplied by the character size. The address
  // column, asked next, has no tip even on a line with a mark.
  EXPECT_EQ(v->GetTipText((col + 3) * v->m_nCharWidth, v->m_nCharHeight), "four");
  EXPECT_EQ(v->GetTipText(2 * v->m_nCharWidth, v->m_nCharHeight), "");
  // Without a selection the command toggles: the mark under the caret goes.
  v->m_caret = {kMemAreaData, TargetAddress{0x400006, 0, 0}, 0};
  v->m_bSelecting = 0;
  v->AddMarkFromSelection();
  EXPECT_EQ(s.GetMemMarkCount(), 0);
  // A selection is added as a mark named by its address.
  v->SelectRange(TargetAddress{0x400010, 0, 0}, 0x400013, 1);
  v->AddMarkFromSelection();
  ASSERT_EQ(s.GetMemMarkCount(), 1);
  EXPECT_EQ(s.GetMemMarkAt(0)->label, "H'00400010");
  EXPECT_EQ(s.GetMemMarkAt(0)->end, 0x400013u);
  // Next and previous marks from the caret, then from either end.
  s.AddMemMark(PqdiRange{TargetAddress{0x400040, 0, 0}, 0x400047}, "second", "", 2, 0);
  v->GoTo(TargetAddress{0x400000, 0, 0});
  // The first argument is the direction, 1 for next; the second is where the search starts: 0 at
  // the caret, 1 at the first mark, 2 at the last. The mark found is also selected.
  EXPECT_EQ(v->GoToMark(1, 0), 1);
  EXPECT_EQ(v->m_caret.address.offset, 0x400010u);
  EXPECT_EQ(v->m_bSelecting, 1);
  EXPECT_EQ(v->GoToMark(1, 0), 1);
  EXPECT_EQ(v->m_caret.address.offset, 0x400040u);
  // There is no mark after 0x400040, and the search does not wrap round to the first.
  EXPECT_EQ(v->GoToMark(1, 0), 0);
  EXPECT_EQ(v->GoToMark(0, 2), 1);
  EXPECT_EQ(v->m_caret.address.offset, 0x400040u);
  EXPECT_EQ(v->GoToMark(1, 1), 1);
  EXPECT_EQ(v->m_caret.address.offset, 0x400010u);
}

TEST_F(MemWndTest, KeysMoveOverTheThreeAreas) {
  CMemView* v = open(0x400000, kMemByte, 16, 80, 10);
  ASSERT_NE(v, nullptr);
  v->m_caret = {kMemAreaData, TargetAddress{0x400000, 0, 0}, 0};
  struct Step {
    int key;
    uint32_t flags;
    int area;
    uint32_t address;
    int digit;
  };
  // The steps form a chain, each starting from the caret the one before left. A byte has digits 0
  // and 1; left of the first unit comes the last address digit, 7. End goes to the last byte
  // shown, 0x400000 + 9 * 16 - 1 = 0x40008F.
  const Step steps[] = {
      {kCmnKeyRight, 0, kMemAreaData, 0x400000, 1},  {kCmnKeyRight, 0, kMemAreaData, 0x400001, 0},
      {kCmnKeyLeft, 0, kMemAreaData, 0x400000, 1},   {kCmnKeyLeft, 0, kMemAreaData, 0x400000, 0},
      {kCmnKeyLeft, 0, kMemAreaAddr, 0x400000, 7},   {kCmnKeyRight, 0, kMemAreaData, 0x400000, 0},
      {kCmnKeyDown, 0, kMemAreaData, 0x400010, 0},   {kCmnKeyUp, 0, kMemAreaData, 0x400000, 0},
      {CMemView::kKeyTab, 0, kMemAreaData, 0x400001, 0}, {CMemView::kKeyTab, kCmnShift, kMemAreaData, 0x400000, 0},
      {CMemView::kKeyEnd, 0, kMemAreaData, 0x40008F, 0}, {CMemView::kKeyHome, 0, kMemAreaData, 0x400000, 0},
  };
  for (const Step& st : steps) {
    v->OnMemKeyDown(st.key, st.flags);
    EXPECT_EQ(v->m_caret.area, st.area) << st.key;
    EXPECT_EQ(v->m_caret.address.offset, st.address) << st.key;
    EXPECT_EQ(v->m_caret.digit, st.digit) << st.key;
  }
  // From the line's last unit into the character column, from its last
  // byte to the next line's address column.
  v->m_caret = {kMemAreaData, TargetAddress{0x40000F, 0, 0}, 1};
  v->OnMemKeyDown(kCmnKeyRight, 0);
  EXPECT_EQ(v->m_caret.area, kMemAreaChars);
  EXPECT_EQ(v->m_caret.address.offset, 0x400000u);
  v->m_caret = {kMemAreaChars, TargetAddress{0x40000F, 0, 0}, 0};
  v->OnMemKeyDown(kCmnKeyRight, 0);
  EXPECT_EQ(v->m_caret.area, kMemAreaAddr);
  EXPECT_EQ(v->m_caret.address.offset, 0x400010u);
  // Shift with an arrow selects; the selection's range ends at the end's
  // unit. An end in the character column stands for its line's last byte.
  v->m_caret = {kMemAreaData, TargetAddress{0x400002, 0, 0}, 0};
  v->m_bSelecting = 0;
  // A byte has two digits, so four steps to the right cover two bytes, 0x400002 and 0x400003.
  for (int i = 0; i < 4; ++i) v->OnMemKeyDown(kCmnKeyRight, kCmnShift);
  EXPECT_EQ(v->m_bSelecting, 1);
  TargetAddress start{};
  uint32_t end = 0;
  v->GetSelectedRange(&start, &end);
  EXPECT_EQ(start.offset, 0x400002u);
  EXPECT_EQ(end, 0x400003u);
  v->m_selEnd = {kMemAreaChars, TargetAddress{0x400015, 0, 0}, 0};
  v->GetSelectedRange(&start, &end);
  EXPECT_EQ(start.offset, 0x400002u);
  EXPECT_EQ(end, 0x40001Fu);
}

TEST_F(MemWndTest, TheLayoutRestoreReopensBothPanes) {
  CMemView* v = open(0x400000, kMemWord, 8, 60, 10);
  ASSERT_NE(v, nullptr);
  CMemDoc* d = OpenMemDoc();
  ASSERT_EQ(d->ShowTwoPanes(TargetAddress{0x400000, 0, 0}, TargetAddress{0x400300, 0, 0}), 1);
  // The panes get different units, so a restore that mixed them up or copied one to the other
  // would be noticed.
  d->GetView(1)->m_nUnit = kMemHalf;
  DebWndTemplateOf(kWndMemory)->Close(nullptr);
  QApplication::processEvents();
  ASSERT_EQ(OpenMemDoc(), nullptr);
  // No SaveState call was made here: closing the window stores its state by itself.
  EXPECT_EQ(core->debSetting.layout.memState.pane2.mode, kMemHalf);
  ASSERT_NE(core->debSetting.ReopenWindow(kWndMemory, nullptr), 0);
  QApplication::processEvents();
  CMemDoc* again = OpenMemDoc();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->GetView(1), nullptr);
  EXPECT_EQ(again->GetView(0)->m_addrTop.offset, 0x400000u);
  EXPECT_EQ(again->GetView(0)->m_nUnit, kMemWord);
  EXPECT_EQ(again->GetView(0)->m_nLineBytes, 8);
  EXPECT_EQ(again->GetView(1)->m_addrTop.offset, 0x400300u);
  EXPECT_EQ(again->GetView(1)->m_nUnit, kMemHalf);
}

TEST_F(MemWndTest, PaneTipsComeUpAfterTheInitialDelay) {
  CMemView* v = open(0x400000, kMemWord, 8, 60, 10);
  ASSERT_NE(v, nullptr);
  QWidget* pane = nullptr;
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (MemViewOf(w) == v) pane = w;
  ASSERT_NE(pane, nullptr);
  // The delay is in milliseconds and comes from a style set on the pane, which is why the scroll
  // bars inside it are checked separately.
  EXPECT_EQ(pane->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, pane), 1500);
  // Its scroll bars keep the application's style.
  EXPECT_NE(pane->style(), QApplication::style());
  for (QScrollBar* bar : pane->findChildren<QScrollBar*>()) EXPECT_EQ(bar->style(), QApplication::style());
}

TEST_F(MemWndTest, MonitoringShowsTheMemoryWindowFlagAsItsCheckMark) {
  ASSERT_NE(open(0x400000, kMemWord, 8, 60, 10), nullptr);
  CCmnFrame* f = DebWndTemplateOf(kWndMemory)->FindFrame(nullptr);
  ASSERT_NE(f, nullptr);
  core->debSetting.memoryWindow = 0;
  // Opens the context menu anew on each call, because the check mark is looked at as the menu
  // comes up. The item is found by its command number, not by its text.
  auto monitoring = [&]() -> QAction* {
    f->ShowContextMenu(QPoint(10, 10));
    QMenu* m = f->LastPopup();
    if (!m) return nullptr;
    for (QAction* a : m->actions())
      if (a->data().toUInt() == 34000) return a;
    return nullptr;
  };
  QAction* a = monitoring();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isCheckable());
  EXPECT_FALSE(a->isChecked());
  // Choosing the item flips the flag from 0 to 1; the menu is then opened a second time to see the
  // check mark.
  a->trigger();
  EXPECT_EQ(core->debSetting.memoryWindow, 1u);
  a = monitoring();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->isChecked());
  // Other items carry no check mark.
  for (QAction* other : f->LastPopup()->actions()) {
    if (other == a) continue;
    EXPECT_FALSE(other->isCheckable()) << other->text().toStdString();
  }
  f->LastPopup()->close();
}

// The panes as the memory dialogs of kzdbgui/memdlgs.h see them (built
// beside this window; the test runs where that header is).
#if __has_include("kzdbgui/memdlgs.h")
TEST_F(MemWndTest, TheDialogsSeeThePanes) {
  CMemView* v = open(0x400000, kMemWord, 8, 60, 10);
  ASSERT_NE(v, nullptr);
  MemWndPanes* p = GetMemWndPanes();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->HasPane(-1));
  EXPECT_TRUE(p->HasPane(0));
  EXPECT_FALSE(p->HasPane(1));
  // -1 is accepted in place of a pane number; with one pane open it gives the same pane as 0.
  EXPECT_EQ(p->PaneStart(-1).offset, 0x400000u);
  // Ten drawn lines of 8 bytes (20.117 draws rows 1 .. visible rows).
  EXPECT_EQ(p->PaneEnd(-1), 0x40004Fu);
  EXPECT_EQ(p->PaneUnit(0), kMemWord);
  EXPECT_EQ(p->PaneAscii(0), 1);
  EXPECT_EQ(p->PaneLineBytes(0), 8);
  TargetAddress s{};
  uint32_t e = 0;
  EXPECT_FALSE(p->PaneSelection(-1, &s, &e));
  // Selecting an address takes in its whole unit, here the word up to 0x400107. It works inside
  // the unmapped gap too, since no byte has to be readable for it.
  p->SelectAddress(-1, TargetAddress{0x400104, 0, 0});
  EXPECT_EQ(v->m_caret.address.offset, 0x400104u);
  EXPECT_TRUE(p->PaneSelection(-1, &s, &e));
  EXPECT_EQ(s.offset, 0x400104u);
  EXPECT_EQ(e, 0x400107u);
  EXPECT_TRUE(p->SelectRange(0, TargetAddress{0x400010, 0, 0}, 0x40001F));
  EXPECT_TRUE(p->PaneSelection(0, &s, &e));
  EXPECT_EQ(s.offset, 0x400010u);
  EXPECT_EQ(e, 0x40001Fu);
  EXPECT_EQ(p->PaneCaret(0).offset, 0x400010u);
  p->SetDisplay(-1, kMemHalf, 0, 16);
  EXPECT_EQ(v->m_nUnit, kMemHalf);
  EXPECT_EQ(v->m_bShowChars, 0);
  EXPECT_EQ(v->m_nLineBytes, 16);
  EXPECT_EQ(p->SplitPanes(), 1);
  EXPECT_TRUE(p->HasPane(1));
  // The new pane takes over the unit of the one it was split from, but has a caret of its own.
  EXPECT_EQ(p->PaneUnit(1), kMemHalf);
  p->SelectAddress(1, TargetAddress{0x400800, 0, 0});
  EXPECT_EQ(p->PaneCaret(1).offset, 0x400800u);
  EXPECT_EQ(p->PaneCaret(0).offset, 0x400010u);
  EXPECT_EQ(p->DeletePane(), 1);
  QApplication::processEvents();
  EXPECT_FALSE(p->HasPane(1));
  EXPECT_TRUE(p->HasPane(0));
  // The last pane cannot be deleted; the call reports 0 and the pane stays.
  EXPECT_EQ(p->DeletePane(), 0);
  // Moves the caret without scrolling, so that ScrollToCaret has to bring the line into view.
  v->m_caret.address = TargetAddress{0x401000, 0, 0};
  p->ScrollToCaret(0);
  EXPECT_LE(v->m_addrTop.offset, 0x401000u);
  EXPECT_GE(p->PaneEnd(0), 0x401000u);
  DebWndTemplateOf(kWndMemory)->Close(nullptr);
  QApplication::processEvents();
  // The panes object outlives the window: with no window open it reports no pane and an end
  // address of 0.
  EXPECT_FALSE(p->HasPane(-1));
  EXPECT_EQ(p->PaneEnd(0), 0u);
}
#endif

TEST_F(MemWndTest, QueryEighteenDumpsEveryPaneToTheCommandWindow) {
  CMemView* v = open(0x400000, kMemWord, 8, 60, 3);
  ASSERT_NE(v, nullptr);
  auto* rec = new CmdRecorder;
  core->winUpdater.ReplaceTemplate(kCmdWndKind, rec);
  // The test hook is global, so it is taken back right after the query, before any check, and does
  // not carry over into other tests.
  SetCmdSendMainWindowTest([] { return true; });
  core->sessionStarted = 1;
  DebWndRequest q;
  q.nCode = 18;
  EXPECT_EQ(OpenMemDoc()->Query(&q), 1);
  SetCmdSendMainWindowTest(nullptr);
  // The header line, the caret as text without a line end, then the rows.
  EXPECT_EQ(rec->log, (std::vector<std::string>{
                          "18 Width:60,Column:3", "17 Caret(10:1)", "18 ",
                          "18 ｱﾄﾞﾚｽ     +0       +4       ｱｽｷｰ",
                          "18 00400000  12345678 9ABCDEF0 .4Vx....", "18 00400008  08090A0B 0C0D0E0F ........"}));
}

}  // namespace
