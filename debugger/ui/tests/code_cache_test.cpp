// The code caches of the source and disassembly windows over a fake target
// memory that counts its reads and a fake line table: steps within cached
// lines, a new area read once, the instruction limit of a line, and the
// map areas of a guarded target.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/asmwnd.h"
#include "kzdbgui/code_target.h"
#include "kzdbgui/srcwnd.h"
#include "kzui/frame.h"
#include "kztest/underscore_ink.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "codecache_prog.asm";

// Every instruction takes two bytes and decodes as "OP" and its address's
// low byte. Lines of the file own address ranges [start, end).
struct FakeCode : CCodeTarget {
  struct Read {
    uint32_t address, count;
  };
  std::vector<Read> reads;
  std::vector<UmMapArea> map;
  int guard = 0;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> lines;  // 1-based line: code range
  TargetAddress pc{};
  const char* mnemonic = "OP";

  void line(uint32_t n, uint32_t start, uint32_t end) { lines[n] = {start, end}; }
  bool accessible(uint32_t a) const {
    if (!guard) return true;
    for (const UmMapArea& m : map)
      if (a >= m.start.offset && a <= m.end) return (m.attribute & 7) != 0;
    return false;
  }
  int AccessGuard() override { return guard; }
  int MapAreas(std::vector<UmMapArea>* areas) override {
    if (map.empty()) return 4;
    *areas = map;
    return 0;
  }
  uint32_t Read(const TargetAddress& address, uint32_t count, uint8_t* out) override {
    reads.push_back({address.offset, count});
    for (uint32_t i = 0; i < count; ++i) {
      if (!accessible(address.offset + i)) return i;
      out[i] = uint8_t(address.offset + i);
    }
    return count;
  }
  bool Disassemble(const TargetAddress&, const uint8_t* bytes, uint32_t count, std::string* text,
                   uint32_t* length) override {
    if (count < 2) return false;
    char b[16];
    std::snprintf(b, sizeof b, "%s %02X", mnemonic, bytes[0]);
    *text = b;
    *length = 2;
    return true;
  }
  bool HasUnit(const std::string& file) override { return file == kFile; }
  bool LineToAddress(const std::string& file, uint32_t n, TargetAddress* out) override {
    const auto it = lines.find(n);
    if (file != kFile || it == lines.end()) return false;
    *out = TargetAddress{it->second.first, 0, 0};
    return true;
  }
  bool LineOfAddress(const TargetAddress& a, int, std::string* file, uint32_t* n) override {
    for (const auto& [l, range] : lines)
      if (a.offset >= range.first && a.offset < range.second) {
        *file = kFile;
        *n = l;
        return true;
      }
    return false;
  }
  bool ReadPc(TargetAddress* out) override {
    *out = pc;
    return true;
  }
  int BreakState(const TargetAddress&, uint32_t*) override { return 0; }
};

class CodeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    SetCoreUi(&ui);
    ErrorSinkEnable();
    core = std::make_unique<CDebCore>();
    core->debSetting.srcAskMode = 0;
    InstallDebWindows();
    frame = std::make_unique<kzui::MainFrame>();
    frame->set_tab_mode(false);
    frame->resize(1000, 700);
    frame->show();
    QApplication::processEvents();
    SetCodeTarget(&code);
    // 300 lines: lines 1-40 two instructions each from 0x2000, a loop of
    // three lines among them; line 200 has 200 instructions at 0x8000.
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "\tNOP ; line " + std::to_string(i) + "\n";
    std::ofstream(path()) << text;
    for (uint32_t i = 1; i <= 40; ++i) code.line(i, 0x2000 + (i - 1) * 4, 0x2000 + i * 4);
    code.line(200, 0x8000, 0x8000 + 400);
  }
  void TearDown() override {
    frame.reset();
    QApplication::processEvents();
    core.reset();
    SetCodeTarget(nullptr);
    SetCoreUi(nullptr);
    SetWndTemplateFactory(nullptr);
    dbgClearErrors();
    fs::remove(path());
  }
  static std::string path() { return (fs::current_path() / kFile).string(); }
  CSrcView* openSource() {
    DebWndRequest param;
    if (DebWndTemplateOf(kWndSource)->Open(0, path().c_str(), &param) != 1) return nullptr;
    QApplication::processEvents();
    auto* d = dynamic_cast<CSrcDoc*>(DebWndTemplateOf(kWndSource)->FindDocument(path().c_str()));
    CSrcView* v = d ? d->GetView(-1) : nullptr;
    if (!v) return nullptr;
    v->SetCells(60, 20);
    v->SetDisplayMode(kSrcMixed);
    return v;
  }
  CDAsmView* openDisasm(uint32_t address) {
    DebWndRequest param;
    param.nCode = 4;
    param.addr2.offset = address;
    if (DebWndTemplateOf(kWndDisasm)->Open(0, nullptr, &param) != 1) return nullptr;
    QApplication::processEvents();
    auto* d = dynamic_cast<CDAsmDoc*>(DebWndTemplateOf(kWndDisasm)->FindDocument(nullptr));
    CDAsmView* v = d ? d->GetView(-1) : nullptr;
    if (v) v->SetCells(44, 16);
    return v;
  }
  // A stop at the address: both windows follow it, as a stop has them do.
  void stopAt(CSrcView* s, CDAsmView* a, uint32_t address) {
    code.pc.offset = address;
    s->GetDocument()->ShowPc(code.pc);
    a->GetDocument()->ShowExecAddress(code.pc);
  }

  RecordingCoreUi ui;
  FakeCode code;
  std::unique_ptr<CDebCore> core;
  std::unique_ptr<kzui::MainFrame> frame;
};

TEST_F(CodeCacheTest, StepsInCachedLinesAndANewAreaReadOnce) {
  CSrcView* s = openSource();
  ASSERT_NE(s, nullptr);
  CDAsmView* a = openDisasm(0x2010);
  ASSERT_NE(a, nullptr);
  stopAt(s, a, 0x2010);
  ASSERT_TRUE(s->PcShown());
  ASSERT_FALSE(code.reads.empty());
  // 300 steps round a loop of three lines (0x2010-0x201B): at most two
  // reads a step, none once the first round has been shown.
  size_t afterRound = 0;
  uint64_t docReads = 0;
  for (int i = 0; i < 300; ++i) {
    if (i == 6) {
      afterRound = code.reads.size();
      docReads = s->GetDocument()->Reads() + a->GetDocument()->Reads();
    }
    const size_t step = code.reads.size();
    stopAt(s, a, 0x2010 + uint32_t(i % 6) * 2);
    ASSERT_LE(code.reads.size() - step, 2u) << "step " << i;
  }
  EXPECT_EQ(code.reads.size(), afterRound);
  // The windows' own counters see what the target saw.
  EXPECT_EQ(s->GetDocument()->Reads() + a->GetDocument()->Reads(), docReads);
  // A jump to a new area: each window reads it once, 64 bytes, and no more
  // while the program counter stays there.
  const size_t jump = code.reads.size();
  stopAt(s, a, 0x2080);
  ASSERT_EQ(code.reads.size() - jump, 2u);
  for (size_t i = jump; i < code.reads.size(); ++i) EXPECT_EQ(code.reads[i].count, CCodeCache::kFill);
  stopAt(s, a, 0x2082);
  stopAt(s, a, 0x2084);
  EXPECT_EQ(code.reads.size() - jump, 2u);
}

TEST_F(CodeCacheTest, ALineShowsAtMost129Instructions) {
  CSrcView* s = openSource();
  ASSERT_NE(s, nullptr);
  CSrcDoc* d = s->GetDocument();
  const auto all = d->GetLineInstrs(199, 1000);
  ASSERT_EQ(all.size(), 129u);
  EXPECT_EQ(all.front().address, 0x8000u);
  EXPECT_EQ(all.back().address, 0x8000u + 128 * 2);
  EXPECT_EQ(all.back().text.substr(0, 10), "00008100: ");
  // Decoded once: asking again reads nothing.
  const size_t reads = code.reads.size();
  EXPECT_EQ(d->GetLineInstrs(199, 1000).size(), 129u);
  EXPECT_EQ(code.reads.size(), reads);
  // Source only: no instruction rows at all.
  s->SetDisplayMode(kSrcOnly);
  s->SetTop(0);
  s->Refill();
  EXPECT_EQ(s->DumpText().find("00002000:"), std::string::npos) << s->DumpText();
}

// The row of a window's dump (after its two heading lines) that holds the
// text; -1 when none does.
int dumpRowOf(const std::string& dump, const std::string& text) {
  int row = -2;
  for (size_t at = 0; at < dump.size(); ++row) {
    const size_t end = dump.find('\n', at);
    if (row >= 0 && dump.substr(at, end - at).find(text) != std::string::npos) return row;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return -1;
}

// The row above the program counter's keeps the ink of its underscores
// below its cell: the PC row's colour is painted before any row's text, in
// the source window (the line "____" above the PC's line) and in the
// disassembly window (the instruction "____ 02" above the PC's), in the
// first size of the font whose underscore reaches there.
TEST_F(CodeCacheTest, UnderscoresAboveThePcRowKeepTheirInk) {
  std::ofstream(path()) << "____\n\tNOP\n\tNOP\n";
  code.mnemonic = "____";
  CSrcView* s = openSource();
  ASSERT_NE(s, nullptr);
  s->SetDisplayMode(kSrcOnly);
  CDAsmView* a = openDisasm(0x2000);
  ASSERT_NE(a, nullptr);
  const QFont font = underscore_ink::FirstSizeReachingBelow(s->font());
  const std::vector<QPoint> ink = underscore_ink::BelowCell(font);
  if (ink.empty()) GTEST_SKIP() << "the font's underscore stays inside its cell in every size";
  for (QAbstractScrollArea* v : {static_cast<QAbstractScrollArea*>(s), static_cast<QAbstractScrollArea*>(a)}) {
    // As the windows set their fonts: the view's and its viewport's.
    v->setFont(font);
    v->viewport()->setFont(font);
    if (CCmnFrame* f = FrameOfView(v)) f->resize(900, 400);
  }
  QApplication::processEvents();
  s->SetTop(0);
  stopAt(s, a, 0x2004);
  s->Refill();
  a->Refill();
  ASSERT_TRUE(s->PcShown());
  ASSERT_TRUE(a->PcVisible());
  const struct {
    const char* what;
    QAbstractScrollArea* view;
    std::string dump, pc, above;  // the PC row's text, and the row's above it before its underscores
  } views[] = {{"source", s, s->DumpText(), "     2: ", "     1: "},
               {"disassembly", a, a->DumpText(), "00002004: ", "00002002: 0203             "}};
  const QFontMetrics m(font);
  const int textLeft = 4 * m.horizontalAdvance(QLatin1Char('0')), cw = m.horizontalAdvance(QLatin1Char('_'));
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    const int pcRow = dumpRowOf(v.dump, v.pc);
    ASSERT_GE(pcRow, 1) << v.dump;
    ASSERT_EQ(dumpRowOf(v.dump, v.above + "____"), pcRow - 1) << v.dump;
    const int x = textLeft + qRound(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(v.above)));
    const QImage shot = v.view->viewport()->grab().toImage();
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(underscore_ink::Missing(shot, ink, x + k * cw, (pcRow - 1) * m.height()), 0) << "underscore " << k;
  }
}

// Code that cannot be read leaves its line without instructions, not with
// rows of "???"; a readable line beside it keeps its rows.
TEST_F(CodeCacheTest, AnUnreadableLineShowsNoInstructions) {
  code.guard = 1;
  code.map = {UmMapArea{TargetAddress{0x2000, 0, 0}, 0x20FF, 7u, 0, 0}};
  CSrcView* s = openSource();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->GetDocument()->GetLineInstrs(200, 1000).empty());
  EXPECT_EQ(s->GetDocument()->GetLineInstrs(1, 1000).size(), 2u);
}

// A guarded target with 100 areas of 0x100 bytes from 0, every third one
// not accessible: the cache keeps them all (neighbours with access merged),
// never reads outside them and cuts a read at an area's end.
TEST(CodeCache, KeepsEveryMapAreaOfAGuardedTarget) {
  FakeCode code;
  code.guard = 1;
  for (uint32_t i = 0; i < 100; ++i)
    code.map.push_back(UmMapArea{TargetAddress{i * 0x100, 0, 0}, i * 0x100 + 0xFF, i % 3 == 2 ? 0u : 7u, 0, 0});
  SetCodeTarget(&code);
  CCodeCache cache;
  EXPECT_EQ(cache.Reset(), 0);
  EXPECT_TRUE(cache.Guarded());
  // Areas 3k and 3k+1 merge; 34 of them, the last (99) alone.
  ASSERT_EQ(cache.Areas().size(), 34u);
  EXPECT_EQ(cache.Areas().back(), std::make_pair(99u * 0x100, 99u * 0x100 + 0xFF));
  uint8_t out[8] = {};
  // Area 99, past any 65 areas: read once.
  EXPECT_EQ(cache.Read(out, TargetAddress{99 * 0x100 + 0x10, 0, 0}, 6), 6u);
  EXPECT_EQ(out[0], 0x10);
  ASSERT_EQ(code.reads.size(), 1u);
  // Area 98 cannot be read: nothing is asked of the target.
  EXPECT_EQ(cache.Read(out, TargetAddress{98 * 0x100 + 0x10, 0, 0}, 6), 0u);
  EXPECT_EQ(code.reads.size(), 1u);
  // Near the end of area 97 (merged with 96): the read stops at its end,
  // and the bytes past it are never asked for.
  const uint32_t nearEnd = 97 * 0x100 + 0xF0;
  EXPECT_EQ(cache.Read(out, TargetAddress{nearEnd, 0, 0}, 6), 6u);
  ASSERT_EQ(code.reads.size(), 2u);
  EXPECT_EQ(code.reads[1].address, nearEnd);
  EXPECT_EQ(code.reads[1].count, 0x10u);
  EXPECT_EQ(cache.Read(out, TargetAddress{nearEnd + 0xC, 0, 0}, 6), 4u);
  EXPECT_EQ(cache.Read(out, TargetAddress{nearEnd + 0xE, 0, 0}, 6), 2u);
  EXPECT_EQ(code.reads.size(), 2u);
  // Without a guard every address is read, 64 bytes at a time.
  code.guard = 0;
  EXPECT_EQ(cache.Reset(), 0);
  EXPECT_TRUE(cache.Areas().empty());
  EXPECT_EQ(cache.Read(out, TargetAddress{98 * 0x100, 0, 0}, 6), 6u);
  EXPECT_EQ(code.reads.back().count, CCodeCache::kFill);
  SetCodeTarget(nullptr);
}

}  // namespace
