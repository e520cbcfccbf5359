// The trace search pages' conditions and the find-next step over a buffer
// of our own.
#include <gtest/gtest.h>

#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <cstdlib>
#include <string>

#include "kzdbgui/trc_search.h"
#include "kzui/strings.h"
#include "sim_windows.h"

namespace trcsearch {

// The three builders fill the same 15-word array, and the checks read it by index. The array
// starts uninitialized and is reused across the calls, so a word can be checked only if the
// builder just called has written it.
TEST(TrcSearch, Conditions) {
  uint32_t c[15];
  TrcSearchAddressCondition(c, 0x1010, 0xFFFFFF00);
  EXPECT_EQ(c[3], 0x1010u);
  EXPECT_EQ(c[6], 0xFFFFFF00u);
  EXPECT_EQ(c[11], 0xFFFFFFFFu);
  EXPECT_EQ(c[12], 0xFFFFFFFFu);
  EXPECT_EQ(c[13], 1u);
  // The flags follow from the size: 0 gives the bare 0x82, any other size adds 4, and size - 1
  // goes in from bit 16 up. Size 3 is thus 0x82 + 4 + 0x20000 = 0x20086.
  const struct {
    int size;
    uint32_t flags;
  } sizes[] = {{0, 0x82}, {1, 0x86}, {2, 0x10086}, {3, 0x20086}};
  for (const auto& s : sizes) {
    TrcSearchDataCondition(c, 0x123456789ull, 0xFFull, s.size);
    EXPECT_EQ(c[13], s.flags) << s.size;
    // The 64-bit value is split with the low word first: 0x123456789 gives 0x23456789 here and 0x1
    // in the next word.
    EXPECT_EQ(c[8], 0x23456789u);
    EXPECT_EQ(c[9], 0x1u);
    EXPECT_EQ(c[11], 0xFFu);
  }
  // Data adds 2, and 8 more when a size is set; the register adds 4 and its index from bit 8 up.
  // Size 3 with both and index 5 is 0x20000 + 0x500 + 0xE = 0x2050E. Without data the 8 is absent,
  // but size - 1 still appears at bit 16, as in 0x10704.
  const struct {
    int size;
    bool data, reg;
    int index;
    uint32_t flags;
  } icdtr[] = {{0, true, false, 0, 0x2}, {1, true, false, 0, 0xA}, {3, true, true, 5, 0x2050E},
               {2, false, true, 7, 0x10704}};
  for (const auto& s : icdtr) {
    TrcSearchIcdtrCondition(c, 1, 1, s.size, s.data, s.reg, s.index);
    EXPECT_EQ(c[13], s.flags) << s.size << s.data << s.reg;
    EXPECT_EQ(c[6], 0xFFFFFFFFu);
  }
  // From byte to word: 80 becomes FFFFFF80; from halfword 8000 FFFF8000.
  EXPECT_EQ(TrcSearchResize(0x80, 1), 0xFFFFFF80u);
  EXPECT_EQ(TrcSearchResize(0x8000, 2), 0xFFFF8000u);
  // The second argument is the size the value had before; from size 3 nothing is extended.
  EXPECT_EQ(TrcSearchResize(0x80, 3), 0x80u);
}

// A buffer of frames -9 .. 0 whose hits are the listed frames.
struct Buffer {
  // Searched in list order, so keep it ascending: the first entry inside the range is the one
  // reported.
  std::vector<int32_t> hits;
  int32_t first = -9, last = 0;
  std::vector<int32_t> starts;
  TrcSearchCalls calls() {
    // The callbacks hold a pointer to this Buffer, so it must outlive them; they read the fields
    // at call time.
    TrcSearchCalls c;
    c.range = [this](int32_t* f, int32_t* l) {
      *f = first, *l = last;
      return 0;
    };
    c.search = [this](const uint32_t* cond, uint32_t* result, uint32_t, uint32_t count) {
      // The count covers the whole buffer wherever the search starts: -9 .. 0 is 10, and 1 .. 0 is
      // 0.
      EXPECT_EQ(count, uint32_t(last - first + 1));
      starts.push_back(int32_t(cond[0]));
      // Preset to the no-hit answer, which a hit overwrites below.
      result[0] = 1, result[1] = 0;
      for (int32_t h : hits)
        if (h >= int32_t(cond[0]) && h <= int32_t(cond[2])) {
          result[0] = 0;
          result[1] = 1, result[2] = uint32_t(h);
          return 0;
        }
      return 0;
    };
    c.windowFirst = [this] { return first; };
    return c;
  }
};

TEST(TrcSearch, FindNextWalksTheHitsThenStartsOver) {
  Buffer b;
  b.hits = {-7, -2};
  uint32_t c[15] = {};
  // A start below the first frame is raised.
  TrcSearchStep s = TrcSearchNext(c, -100, b.calls());
  EXPECT_EQ(b.starts.back(), -9);
  ASSERT_TRUE(s.found);
  EXPECT_EQ(s.hit, -7);
  // The next start is one past the hit, otherwise the same frame would be found again.
  EXPECT_EQ(s.nextStart, -6);
  s = TrcSearchNext(c, s.nextStart, b.calls());
  EXPECT_EQ(s.hit, -2);
  EXPECT_EQ(s.nextStart, -1);
  // After the last hit: the end is reached, the start goes to the first.
  s = TrcSearchNext(c, s.nextStart, b.calls());
  EXPECT_FALSE(s.found);
  EXPECT_TRUE(s.endReached);
  EXPECT_EQ(s.nextStart, -9);
  // An empty buffer is not searched; the start stays.
  Buffer empty;
  // First above last is how an empty range is expressed.
  empty.first = 1, empty.last = 0;
  s = TrcSearchNext(c, 5, empty.calls());
  EXPECT_TRUE(empty.starts.empty());
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.nextStart, 5);
  // The ICDTR page searches it all the same, with a count of 0.
  s = TrcSearchNext(c, 5, empty.calls(), true);
  // The start is handed over unchanged, and the callback itself checks the count of 0.
  EXPECT_EQ(empty.starts, std::vector<int32_t>{5});
  EXPECT_FALSE(s.found);
}

class TrcSearchSheet : public SimWindowsTest {};

std::vector<std::string> pages(CAnlTrcSchSheet& sheet) {
  std::vector<std::string> out;
  auto* tabs = sheet.findChild<QTabWidget*>("tabs");
  // Without a tab widget the list stays empty, which equals the result expected for a sheet with
  // no pages.
  for (int i = 0; tabs && i < tabs->count(); ++i)
    out.push_back(tabs->widget(i)->objectName().toStdString() + " " + tabs->tabText(i).toStdString());
  return out;
}

// The pages by the search kinds offered; the ICDTR page's boxes, groups
// and size change (80 from byte to word becomes FFFFFF80); a picture of
// it under Xvfb (KZ_SCREENSHOT_DIR).
TEST_F(TrcSearchSheet, PagesByKindAndTheIcdtrPage) {
  using P = std::vector<std::string>;
  // With registers offered, the ICDTR page takes the place of the data page; registers without
  // address give no page at all.
  const struct {
    TrcSearchKinds kinds;
    P pages;
  } cases[] = {
      {{true, true, true}, {"2238 ｱﾄﾞﾚｽ", "2240 ICDTR"}},
      {{true, true, false}, {"2238 ｱﾄﾞﾚｽ", "2239 ﾃﾞｰﾀ"}},
      {{true, false, false}, {"2238 ｱﾄﾞﾚｽ"}},
      {{false, false, true}, {}},
  };
  for (const auto& c : cases) {
    CAnlTrcSchSheet sheet(nullptr, &c.kinds);
    EXPECT_EQ(pages(sheet), c.pages) << c.kinds.address << c.kinds.data << c.kinds.registers;
  }
  const TrcSearchKinds all{true, true, true};
  CAnlTrcSchSheet sheet(nullptr, &all);
  sheet.Open();
  auto* data = sheet.findChild<QCheckBox*>("3396");
  auto* reg = sheet.findChild<QCheckBox*>("3397");
  auto* value = sheet.findChild<QLineEdit*>("3399");
  auto* mask = sheet.findChild<QLineEdit*>("3401");
  auto* index = sheet.findChild<QComboBox*>("3405");
  ASSERT_TRUE(data && reg && value && mask && index);
  EXPECT_TRUE(data->isChecked() && reg->isChecked());
  EXPECT_EQ(index->count(), 8);
  EXPECT_EQ(index->itemText(7).toStdString(), "ICDTR7");
  EXPECT_EQ(mask->text().toStdString(), "FFFFFFFF");
  // Both boxes start checked, so each click here first clears one; clearing data disables the
  // value field but leaves the index alone.
  data->click();
  EXPECT_FALSE(value->isEnabled());
  EXPECT_TRUE(index->isEnabled());
  reg->click();
  EXPECT_FALSE(index->isEnabled());
  data->click();
  EXPECT_TRUE(value->isEnabled());
  value->setText("80");
  // The order of sizes matters: 80 must be held as a byte before the change to 3 can extend its
  // sign, and the change to 2 then cuts FFFFFF80 to FF80.
  sheet.OnIcdtrSize(1);
  EXPECT_EQ(mask->text().toStdString(), "FF");
  sheet.OnIcdtrSize(3);
  EXPECT_EQ(value->text().toStdString(), "FFFFFF80");
  EXPECT_EQ(mask->text().toStdString(), "FFFFFFFF");
  sheet.OnIcdtrSize(2);
  EXPECT_EQ(value->text().toStdString(), "FF80");
  if (const char* dir = std::getenv("KZ_SCREENSHOT_DIR")) {
    if (auto* tabs = sheet.findChild<QTabWidget*>("tabs")) tabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.grab().save(QString(dir) + "/trcsearch_icdtr.png"));
    // Set before the second sheet is built, so that its captions are made in English.
    kzui::set_ui_language_override(kzui::Language::english);
    CAnlTrcSchSheet english(nullptr, &all);
    english.Open();
    if (auto* tabs = english.findChild<QTabWidget*>("tabs")) tabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_TRUE(english.grab().save(QString(dir) + "/trcsearch_icdtr_en.png"));
    english.reject();
    // The override outlasts this test, and others in the same process compare Japanese captions.
    kzui::set_ui_language_override(kzui::Language::japanese);
  }
  sheet.reject();
}

}  // namespace trcsearch
