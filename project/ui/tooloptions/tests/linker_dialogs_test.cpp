// The linker's ROM/RAM area dialog 5296 and section dialog 5238 offscreen
// on a family of 24 address bits: what OK accepts and returns, which
// message a refused input gives, and that an untouched alignment stores
// none.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "kzprj/message.h"
#include "kztest/failing_new.h"
#include "kztolopt/linker.h"
#include "kzui/helpers.h"

namespace {

using kztolopt::LnkAreaDialog;
using kztolopt::LnkData;
using kztolopt::LnkSectionDialog;

// The program's application (its main makes it).
void need_app() { ASSERT_NE(QApplication::instance(), nullptr); }

// The boxes asked, their codes (the text's first six characters), answered
// from a queue (OK when it is empty).
class Boxes : public kzprj::MessageUi {
 public:
  Boxes() : previous_(kzprj::SetMessageUi(this)) {}
  ~Boxes() override { kzprj::SetMessageUi(previous_); }
  int show_message(uint32_t, const std::string& text, int, int) override {
    texts.push_back(text);
    if (answers.empty()) return kzprj::kIdOk;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t.substr(0, 6));
    return out;
  }
  std::vector<std::string> texts;
  std::deque<int> answers;

 private:
  kzprj::MessageUi* previous_;
};

// Runs the dialog, drives it in its modal loop, gives its result.
int run_dialog(kzui::Dialog& d, const std::function<void(QDialog*)>& steps) {
  kzui::push_modal_hook([&](QDialog* shown) {
    steps(shown);
    if (shown->isVisible()) shown->done(kzui::kIdCancel);
  });
  return d.do_modal();
}

void type_in(QDialog* d, int id, const QString& text) { kzui::find_control_as<QLineEdit>(d, id)->setText(text); }
void press(QDialog* d, int id) { kzui::find_control_as<QPushButton>(d, id)->click(); }

TEST(AreaDialog, TwentyFourBitAddresses) {
  need_app();
  struct Case {
    const char* start;
    const char* end;
    bool accepted;
    std::vector<std::string> codes;
    const char* start_out;
    const char* end_out;
  };
  const Case cases[] = {
      {"H'1000000", "FFFFFF", false, {"E4420W"}, "", ""},
      {"0", "1000000", false, {"E4420W"}, "", ""},
      {"FFFFFF", "FFFFFF", true, {}, "FFFFFF", "FFFFFF"},
      {"100", "0x2000", true, {}, "000100", "002000"},
      {"D'16", "B'11111", true, {}, "000010", "00001F"},
      {"2001", "2000", false, {"E4622W"}, "", ""},
      {"", "2000", false, {"E4620W"}, "", ""},
      {"2000", "", false, {"E4621W"}, "", ""},
      {"XYZ", "2000", false, {"E4623W"}, "", ""},
      {"2000", "-1", false, {"E4624W"}, "", ""},
  };
  for (const Case& c : cases) {
    Boxes boxes;
    LnkAreaDialog d(nullptr, nullptr, 24);
    const int result = run_dialog(d, [&](QDialog* s) {
      type_in(s, 6173, "AREA");
      type_in(s, 6175, c.start);
      type_in(s, 6176, c.end);
      press(s, kzui::kIdOk);
    });
    EXPECT_EQ(result == kzui::kIdOk, c.accepted) << c.start << " " << c.end;
    EXPECT_EQ(boxes.codes(), c.codes) << c.start << " " << c.end;
    if (c.accepted) {
      EXPECT_EQ(d.start, c.start_out);
      EXPECT_EQ(d.end, c.end_out);
      EXPECT_EQ(d.name, "AREA");
      EXPECT_EQ(d.attribute, "RAM");
    }
  }
  // The highest address in the message is the family's.
  Boxes boxes;
  LnkAreaDialog d(nullptr, nullptr, 24);
  run_dialog(d, [&](QDialog* s) {
    type_in(s, 6173, "A");
    type_in(s, 6175, "1000000");
    type_in(s, 6176, "1000000");
    press(s, kzui::kIdOk);
  });
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_NE(boxes.texts[0].find("0xFFFFFF"), std::string::npos) << boxes.texts[0];
}

TEST(AreaDialog, NamesAndTemplate) {
  need_app();
  // A name with a bad character selects exactly it.
  for (const char* name : {"1AB", "A B", "A-B"}) {
    Boxes boxes;
    LnkAreaDialog d(nullptr, nullptr, 32);
    int from = -1;
    run_dialog(d, [&](QDialog* s) {
      type_in(s, 6173, name);
      type_in(s, 6175, "0");
      type_in(s, 6176, "1");
      press(s, kzui::kIdOk);
      from = kzui::find_control_as<QLineEdit>(s, 6173)->selectionStart();
    });
    EXPECT_EQ(boxes.codes(), std::vector<std::string>{"E4605W"}) << name;
    EXPECT_EQ(from, name[0] == '1' ? 0 : 1) << name;
  }
  // A template area: its texts with the family's digits, ROM chosen.
  kzopt::LnkAreaRecord rom{"ROMX", "00001000", "0000FFFF", 1, {}};
  LnkAreaDialog d(nullptr, &rom, 16);
  QString start, end;
  int attribute = -1;
  run_dialog(d, [&](QDialog* s) {
    start = kzui::find_control_as<QLineEdit>(s, 6175)->text();
    end = kzui::find_control_as<QLineEdit>(s, 6176)->text();
    attribute = kzui::find_control_as<QComboBox>(s, 6174)->currentIndex();
  });
  EXPECT_EQ(start, "H'1000");
  EXPECT_EQ(end, "H'FFFF");
  EXPECT_EQ(attribute, 1);
}

LnkData record_with_area() {
  LnkData r;
  r.flag[7] = 1;
  r.flag[8] = 1;  // alignment offered
  r.section_kinds = {"code", "data"};
  r.areas.push_back({"RAM1", "00001000", "00001FFF", 0, {}});
  return r;
}

TEST(SectionDialog, AddressesAndAlignment) {
  need_app();
  {
    // Above the family's highest address: E4420W; within: 0x and 6 digits.
    Boxes boxes;
    LnkData r = record_with_area();
    LnkSectionDialog d(nullptr, &r, -1, 24);
    const int result = run_dialog(d, [&](QDialog* s) {
      auto* area = kzui::find_control_as<QComboBox>(s, 5748);
      area->setCurrentIndex(area->count() - 1);
      emit area->activated(area->count() - 1);
      type_in(s, 5750, "AT");
      type_in(s, 5749, "1000000");
      press(s, 5744);
      type_in(s, 5749, "FF00");
      press(s, 5744);
      press(s, kzui::kIdOk);
    });
    EXPECT_EQ(result, kzui::kIdOk);
    EXPECT_EQ(boxes.codes(), std::vector<std::string>{"E4420W"});
    ASSERT_EQ(r.sections.size(), 1u);
    EXPECT_EQ(r.sections[0].address, "0x00FF00");
    EXPECT_EQ(r.sections[0].sections.names, std::vector<std::string>{"AT"});
  }
  {
    // An alignment left alone stores none; one chosen is kept.
    LnkData r = record_with_area();
    LnkSectionDialog d(nullptr, &r, 0, 32);
    run_dialog(d, [&](QDialog* s) {
      type_in(s, 5750, "P");
      press(s, 5744);
      type_in(s, 5750, "Q");
      auto* align = kzui::find_control_as<QComboBox>(s, 5746);
      align->setCurrentIndex(align->findText("WORD"));
      press(s, 5744);
      press(s, kzui::kIdOk);
    });
    EXPECT_EQ(r.areas[0].sections.names, (std::vector<std::string>{"P", "Q"}));
    EXPECT_EQ(r.areas[0].sections.aligns, (std::vector<std::string>{"", "WORD"}));
  }
  {
    // Cancel after sets writes nothing.
    LnkData r = record_with_area();
    const LnkData before = r;
    LnkSectionDialog d(nullptr, &r, 0, 32);
    run_dialog(d, [&](QDialog* s) {
      type_in(s, 5750, "P");
      press(s, 5744);
      press(s, kzui::kIdCancel);
    });
    EXPECT_EQ(r.areas[0].sections, before.areas[0].sections);
    EXPECT_TRUE(r.sections.empty());
  }
}

// Running out of memory in a handler other than the buttons (here the area
// switch refilling the list) ends the dialog as Cancel, the record left as
// it was, instead of leaving the event loop with the failure.
TEST(SectionDialog, OutOfMemoryInTheAreaSwitchEndsTheDialog) {
  need_app();
  LnkData r = record_with_area();
  const LnkData before = r;
  LnkSectionDialog d(nullptr, &r, 0, 32);
  const int result = run_dialog(d, [&](QDialog* s) {
    type_in(s, 5750, "P");
    press(s, 5744);
    auto* area = kzui::find_control_as<QComboBox>(s, 5748);
    area->setCurrentIndex(area->count() - 1);
    emit area->activated(area->count() - 1);
    // Back to the first area: its one row's list item cannot be made.
    kztest::fail_next_allocation_of(sizeof(QListWidgetItem));
    area->setCurrentIndex(0);
    emit area->activated(0);
  });
  EXPECT_FALSE(kztest::allocation_failure_pending());
  EXPECT_EQ(result, kzui::kIdCancel);
  EXPECT_TRUE(d.out_of_memory);
  EXPECT_EQ(r.areas[0].sections, before.areas[0].sections);
  EXPECT_TRUE(r.sections.empty());
}

}  // namespace
