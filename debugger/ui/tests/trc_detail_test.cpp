// The trace detail over a branch trace of our own: the block around a
// frame, its implied instructions with the data accesses after the
// instruction that made them, the moves to the previous and next block,
// the source form's 500-line cap, and the dialog's controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kzdbgui/trc_detail.h"
#include "kzui/dialog.h"
#include "kzui/strings.h"
#include "run/trace.h"
#include "sim_windows.h"

namespace trcdetail {

using Lines = std::vector<std::string>;

// Frames of a branch trace: branch frames (at the branch instruction, to
// the next block, with the block's instruction count) and data accesses.
// Instructions are two bytes; an instruction's data accesses are listed
// in accesses; "I<addr>" its line, "F<frame>" a frame's line.
struct Trace : TrcDetailSource {
  std::map<int32_t, std::vector<uint32_t>> frames;
  std::map<uint32_t, uint32_t> accesses;
  int32_t first = 1, last = 0;
  int reads = 0;

  void branch(int32_t n, uint32_t at, uint32_t to, uint32_t count, uint32_t data = 0) {
    std::vector<uint32_t> r(kUtFrameWords, 0);
    r[kUtValid] = 1, r[kUtContent] = 5, r[kUtAddress] = at, r[kUtAddress2] = to, r[kUtCount] = count;
    r[kUtCode] = data;
    put(n, r);
  }
  void data(int32_t n, uint32_t at) {
    std::vector<uint32_t> r(kUtFrameWords, 0);
    r[kUtValid] = 1, r[kUtContent] = 2, r[kUtAddress] = at;
    put(n, r);
  }
  void put(int32_t n, std::vector<uint32_t> r) {
    frames[n] = std::move(r);
    first = frames.begin()->first;
    last = frames.rbegin()->first;
  }
  int Range(int32_t* f, int32_t* l) override { return *f = first, *l = last, 0; }
  bool Frame(int32_t n, std::vector<uint32_t>* r) override {
    ++reads;
    auto it = frames.find(n);
    if (it == frames.end()) return false;
    *r = it->second;
    return true;
  }
  int Instruction(int form, bool, uint32_t* pos, std::string* line, std::vector<uint32_t>* r) override {
    char b[32];
    std::snprintf(b, sizeof b, form == 1 ? "I%X" : "S%X", *pos);
    *line = b;
    if (r) {
      r->assign(kUtFrameWords, 0);
      (*r)[kUtCode] = accesses.count(*pos) ? accesses[*pos] : 0;
    }
    *pos += 2;
    return 0;
  }
  int FrameLine(int32_t n, const std::vector<uint32_t>&, std::string* line) override {
    *line = "F" + std::to_string(n);
    return 0;
  }
  bool SourceLine(uint32_t address, std::string* line) override {
    // One source line for every four bytes.
    *line = "L" + std::to_string(address / 4);
    return true;
  }
  uint32_t InstrLength(const std::vector<uint32_t>&) override { return 2; }
  uint32_t DataLength(const std::vector<uint32_t>& r) override { return r[kUtCode]; }
  bool InstructionTrace() override { return true; }
};

// Block A 0x100..0x10A (6 instructions, 0x104 one access), block B
// 0x200..0x206 (0x202 two accesses), block C 0x300..0x302 (0x300 one).
Trace threeBlocks() {
  Trace t;
  t.branch(-7, 0x50, 0x100, 1);
  t.data(-6, 0x400000);
  t.branch(-5, 0x10A, 0x200, 6);
  t.data(-4, 0x400004);
  t.data(-3, 0x400008);
  t.branch(-2, 0x206, 0x300, 4);
  t.data(-1, 0x40000C);
  t.branch(0, 0x302, 0x400, 2);
  t.accesses = {{0x104, 1}, {0x202, 2}, {0x300, 1}};
  return t;
}

Lines fill(TrcDetail& d, int* selected) {
  Lines lines;
  d.Fill(&lines, selected);
  return lines;
}

TEST(TrcDetail, BlockAroundTheFrameAndItsMoves) {
  Trace t = threeBlocks();
  TrcDetail d(&t);
  ASSERT_EQ(d.Open(true, -3, -7, 0), 0);
  EXPECT_EQ(d.blockFirst, -5);
  EXPECT_EQ(d.blockLast, -2);
  EXPECT_EQ(d.blockStart, 0x200u);
  EXPECT_EQ(d.blockEnd, 0x206u);
  EXPECT_TRUE(d.prevEnabled);
  EXPECT_TRUE(d.nextEnabled);
  int selected = -2;
  // The entering branch, the instructions, each access after its
  // instruction (the current frame's marked), the ending branch.
  EXPECT_EQ(fill(d, &selected), (Lines{"F-5", "I200", "I202", "F-4", "F-3", "I204", "F-2"}));
  EXPECT_EQ(selected, 4);
  d.showSource = true;
  EXPECT_EQ(fill(d, &selected), (Lines{"L128", "F-5", "I200", "I202", "F-4", "F-3", "L129", "I204", "F-2"}));
  d.showSource = false;

  // At the last block: next off, previous the default.
  d.Next();
  EXPECT_EQ(d.blockFirst, -2);
  EXPECT_EQ(d.blockLast, 0);
  EXPECT_FALSE(d.nextEnabled);
  EXPECT_TRUE(d.prevEnabled);
  EXPECT_EQ(d.defaultButton, 3339u);
  EXPECT_EQ(fill(d, &selected), (Lines{"F-2", "I300", "F-1", "F0"}));

  // Back twice: at the first block previous is off, next the default.
  d.Previous();
  EXPECT_EQ(fill(d, &selected), (Lines{"F-5", "I200", "I202", "F-4", "F-3", "I204", "F-2"}));
  d.Previous();
  EXPECT_EQ(d.blockFirst, -7);
  EXPECT_EQ(d.blockLast, -5);
  EXPECT_FALSE(d.prevEnabled);
  EXPECT_TRUE(d.nextEnabled);
  EXPECT_EQ(d.defaultButton, 3340u);
  EXPECT_EQ(fill(d, &selected), (Lines{"F-7", "I100", "I102", "I104", "F-6", "I106", "I108", "F-5"}));
  // The current frame, the block's middle, is its ending branch.
  EXPECT_EQ(d.currentFrame, -5);
  EXPECT_EQ(selected, 7);
}

TEST(TrcDetail, CurrentFrameAboveTheBufferAndSourceLinesBeforeInstructions) {
  Trace t = threeBlocks();
  TrcDetail d(&t);
  // A caret beyond the last frame is lowered to it: the last block.
  ASSERT_EQ(d.Open(true, 5, -7, 0), 0);
  EXPECT_EQ(d.blockFirst, -2);
  EXPECT_EQ(d.currentFrame, 0);
  d.showSource = true;
  int selected = -2;
  // A source line only where a new one begins (0x300 and 0x302 share L192).
  EXPECT_EQ(fill(d, &selected), (Lines{"L192", "F-2", "I300", "F-1", "F0"}));
  EXPECT_EQ(selected, 4);
}

TEST(TrcDetail, SourceFormStopsAtFiveHundredLines) {
  const struct {
    uint32_t count;
    size_t lines;
  } cases[] = {{600, 500}, {3, 3}, {1, 1}};
  for (const auto& c : cases) {
    Trace t;
    t.branch(-1, 0x1000, 0x1000, 1);
    t.branch(0, 0x1000 + 2 * c.count - 2, 0x50, c.count);
    TrcDetail d(&t);
    ASSERT_EQ(d.Open(true, 0, -1, 0), 0);
    d.sourceMode = true;
    int selected = 0;
    const Lines lines = fill(d, &selected);
    ASSERT_EQ(lines.size(), c.lines) << c.count;
    EXPECT_EQ(lines.front(), "S1000");
  }
}

// A buffer without branch frames is one block of its frames; an empty
// range and a missing frame end the walks without a loop.
TEST(TrcDetail, BuffersWithoutBranches) {
  Trace t;
  t.data(-2, 0x400000);
  t.data(-1, 0x400004);
  t.data(0, 0x400008);
  TrcDetail d(&t);
  ASSERT_EQ(d.Open(false, 0, 0, 0), 0);
  EXPECT_EQ(d.blockFirst, -2);
  EXPECT_EQ(d.blockLast, 0);
  EXPECT_FALSE(d.prevEnabled);
  EXPECT_FALSE(d.nextEnabled);
  int selected = 0;
  const Lines lines = fill(d, &selected);
  EXPECT_LE(lines.size(), 4u);
  d.Previous();
  d.Next();
  Trace empty;
  TrcDetail e(&empty);
  ASSERT_EQ(e.Open(true, 0, 1, 0), 0);
  EXPECT_LE(fill(e, &selected).size(), 1u);
}

class TrcDetailDialog : public SimWindowsTest {};

// The dialog without a trace window: the last block, its controls, the
// moves, the forms kept by the engine for the next opening; a picture
// under Xvfb (KZ_SCREENSHOT_DIR).
TEST_F(TrcDetailDialog, ControlsMovesAndKeptForms) {
  utSetSearchSetting(1, 0);
  Trace t = threeBlocks();
  {
    CTrcDetailDlg dlg(&t);
    ASSERT_TRUE(dlg.OnInitDialog());
    auto* list = dlg.findChild<QListWidget*>("3338");
    auto* prev = dlg.findChild<QPushButton*>("3339");
    auto* next = dlg.findChild<QPushButton*>("3340");
    auto* mode = dlg.findChild<QComboBox*>("3336");
    auto* source = dlg.findChild<QCheckBox*>("3334");
    ASSERT_TRUE(list && prev && next && mode && source);
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(list->count(), 4);
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isDefault());
    prev->click();
    EXPECT_EQ(list->count(), 7);
    EXPECT_EQ(list->item(0)->text().toStdString(), "F-5");
    EXPECT_TRUE(next->isEnabled());
    source->click();
    EXPECT_EQ(list->item(0)->text().toStdString(), "L128");
    if (const char* dir = std::getenv("KZ_SCREENSHOT_DIR")) {
      dlg.show();
      QApplication::processEvents();
      EXPECT_TRUE(dlg.grab().save(QString(dir) + "/trcdetail.png"));
      kzui::set_ui_language_override(kzui::Language::english);
      CTrcDetailDlg english(&t);
      ASSERT_TRUE(english.OnInitDialog());
      english.show();
      QApplication::processEvents();
      EXPECT_TRUE(english.grab().save(QString(dir) + "/trcdetail_en.png"));
      kzui::set_ui_language_override(kzui::Language::japanese);
    }
    mode->setCurrentIndex(1);
    dlg.OnModeChanged();
    EXPECT_EQ(list->item(0)->text().toStdString(), "S200");
  }
  int kind = 0;
  uint32_t word = 0;
  utGetSearchSetting(&kind, &word);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(word, 1u);
  CTrcDetailDlg again(&t);
  ASSERT_TRUE(again.OnInitDialog());
  EXPECT_EQ(again.findChild<QComboBox*>("3336")->currentIndex(), 1);
  EXPECT_TRUE(again.findChild<QCheckBox*>("3334")->isChecked());
  utSetSearchSetting(1, 0);
}

}  // namespace trcdetail
