// The compiler's optimisation detail dialog over a record that offers
// every item (the family hides several of them), and the converter's
// output formatting dialog with its checks: each dialog is run modally
// offscreen and driven from inside its loop; message boxes are answered
// by a recording box of the project model.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kzprj/message.h"
#include "kztolopt/tool_categories.h"
#include "kzui/dialog.h"

namespace {

using kztolopt::CManGuiCnvAdjust;
using kztolopt::CManGuiCplOptDetail;
using kztolopt::CplData;

// Answers every box with its first button and keeps the message numbers.
class RecordingBox : public kzprj::MessageUi {
 public:
  // Installs the box for the object's own lifetime; the destructor puts the earlier one back.
  // Instances that overlap therefore have to end in reverse order, which plain locals do.
  RecordingBox() { previous_ = kzprj::SetMessageUi(this); }
  ~RecordingBox() override { kzprj::SetMessageUi(previous_); }
  // Boxes without a message number are answered but leave no trace in ids or texts.
  int show(const std::string&, int, int) override { return kzprj::kIdOk; }
  int show_message(uint32_t id, const std::string& text, int, int) override {
    ids.push_back(id);
    texts.push_back(text);
    return kzprj::kIdOk;
  }
  // Grows in step with texts, so texts[i] is the wording of the message ids[i].
  std::vector<uint32_t> ids;
  std::vector<std::string> texts;

 private:
  kzprj::MessageUi* previous_;
};

template <class T = QWidget>
T* control(QWidget* d, int id) {
  // The cast gives null when the widget is not a T. Callers use the result without a test, so T
  // has to match the control behind the id.
  return qobject_cast<T*>(kzui::find_control(d, id));
}

// Runs the dialog with the steps inside its loop; the dialog's result.
int run(kzui::Dialog& d, const std::function<void(QDialog*)>& steps) {
  // The hook has to be in place before do_modal, which does not return until the dialog closes.
  // Capturing by reference is enough, since steps outlives that call.
  kzui::push_modal_hook([&](QDialog* shown) {
    steps(shown);
    // A successful OK has already hidden the dialog. One that is still visible was refused or
    // never confirmed, and rejecting it ends the loop with kIdCancel, which is how the tests tell
    // refused input from accepted input.
    if (shown->isVisible()) shown->reject();
  });
  return d.do_modal();
}

CplData every_item(int32_t level) {
  CplData r;
  r.loaded = 1;
  for (int& f : r.flag) f = 1;
  r.flag[50] = 0;  // the two-size alignment
  r.level = level;
  // sched_index is stored the other way round from its neighbours: 0 shows as a checked box, as do
  // alias and swpl.
  r.unroll = 1, r.lib = 1, r.eopt = 1, r.sched_text = 1, r.sched_index = 0, r.xauto = 1;
  r.xauto_size = "20";
  // alpha is set and beta is greyed, so entering either name again takes a different path in the
  // function name test.
  r.functions = {{"alpha", 1}, {"beta", 0}};
  return r;
}

// The dialog's controls that follow the level (the others never do).
constexpr int kByLevel[] = {5939, 5940, 5937, 5944, 5941, 5936, 5927, 5928, 5929, 6179, 5945, 5946, 5943};
constexpr int kAlways[] = {5938, 5931, 5932, 5933};

TEST(OptDetail, LevelDecidesWhatCanBeChanged) {
  struct Case {
    int level;
    std::vector<int> greyed;  // besides: every other control enabled
  };
  // Level 0 disables the whole of kByLevel, level 1 only the unrolling box 5939, and levels 2 and
  // 5 nothing.
  const Case cases[] = {
      {0, std::vector<int>(std::begin(kByLevel), std::end(kByLevel))},
      {1, {5939}},
      {2, {}},
      {5, {}},
  };
  for (const Case& c : cases) {
    CplData r = every_item(c.level);
    CManGuiCplOptDetail d(&r, c.level);
    run(d, [&](QDialog* s) {
      for (int id : kByLevel) {
        const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), id) != c.greyed.end();
        EXPECT_EQ(kzui::find_control(s, id)->isEnabled(), !greyed) << "level " << c.level << " control " << id;
      }
      for (int id : kAlways) EXPECT_TRUE(kzui::find_control(s, id)->isEnabled()) << "level " << c.level << " " << id;
    });
  }
}

TEST(OptDetail, StandardFunctionsAndEvaluationOrderStayOnAtLevelsFourAndSpeed) {
  // lib and eopt start at 1, so both boxes open checked. One click clears them at level 3, while
  // at 4 and 5 they are still checked after it.
  for (int level : {3, 4, 5}) {
    CplData r = every_item(level);
    CManGuiCplOptDetail d(&r, level);
    run(d, [&](QDialog* s) {
      for (int id : {5940, 5937}) {
        control<QCheckBox>(s, id)->click();
        EXPECT_EQ(control<QCheckBox>(s, id)->isChecked(), level != 3) << level << " " << id;
      }
    });
  }
}

TEST(OptDetail, UnrollingDrivesPipeliningAndInstructionSchedulingGlobalScheduling) {
  CplData r = every_item(2);
  // With unrolling off at the start, the pipelining box has to open disabled, before any click.
  r.unroll = 0;
  CManGuiCplOptDetail d(&r, 2);
  run(d, [&](QDialog* s) {
    auto* unroll = control<QCheckBox>(s, 5939);
    auto* swpl = control<QCheckBox>(s, 5945);
    EXPECT_FALSE(swpl->isEnabled());
    unroll->click();
    EXPECT_TRUE(swpl->isEnabled());
    // Switching unrolling on also checks pipelining. Global scheduling below differs: after being
    // disabled it comes back enabled but unchecked.
    EXPECT_TRUE(swpl->isChecked());
    unroll->click();
    EXPECT_FALSE(swpl->isEnabled());
    EXPECT_FALSE(swpl->isChecked());
    auto* sched = control<QCheckBox>(s, 5944);
    auto* gs = control<QCheckBox>(s, 5941);
    EXPECT_TRUE(gs->isEnabled());
    sched->click();  // suppressed: global scheduling off and disabled
    EXPECT_FALSE(gs->isEnabled());
    EXPECT_FALSE(gs->isChecked());
    sched->click();
    EXPECT_TRUE(gs->isEnabled());
    EXPECT_FALSE(gs->isChecked());
  });
}

TEST(OptDetail, LineCountIsCheckedOnlyWhenEditedAndOn) {
  struct Case {
    bool box_on;
    const char* typed;  // null: not edited
    bool refused;
    const char* stored;
  };
  // 127 is taken and 128 refused. "0x7F" is also 127 and is stored as typed, not converted. With
  // the box off even "128" goes through unchecked, and an unedited field keeps the record's "20".
  const Case cases[] = {
      {true, "127", false, "127"}, {true, "128", true, "20"},   {true, "x1", true, "20"},
      {false, "128", false, "128"}, {true, nullptr, false, "20"}, {true, "0x7F", false, "0x7F"},
  };
  for (const Case& c : cases) {
    RecordingBox box;
    CplData r = every_item(2);
    r.xauto = c.box_on ? 1 : 0;
    CManGuiCplOptDetail d(&r, 2);
    const int result = run(d, [&](QDialog* s) {
      if (c.typed) control<QLineEdit>(s, 5928)->setText(QString::fromLatin1(c.typed));
      control<QPushButton>(s, kzui::kIdOk)->click();
      // On refusal the dialog stays open with the focus in the line count, so the focus can be
      // examined only in the refused rows; in the others the dialog has closed by now.
      if (c.refused) {
        EXPECT_EQ(s->focusWidget(), kzui::find_control(s, 5928));
      }
    });
    EXPECT_EQ(result, c.refused ? kzui::kIdCancel : kzui::kIdOk) << (c.typed ? c.typed : "-");
    EXPECT_EQ(box.ids, c.refused ? std::vector<uint32_t>{8179} : std::vector<uint32_t>{}) << (c.typed ? c.typed : "-");
    // A refused row ends in Cancel, so its stored text is not compared.
    if (!c.refused) {
      EXPECT_EQ(r.xauto_size, c.stored);
    }
  }
}

TEST(OptDetail, OppositeBoxesStoreOneWhenUnchecked) {
  for (int id : {5936, 5945, 5944}) {
    CplData r = every_item(2);
    r.alias = 0, r.swpl = 0, r.sched_index = 0;  // all shown checked
    CManGuiCplOptDetail d(&r, 2);
    run(d, [&](QDialog* s) {
      EXPECT_TRUE(control<QCheckBox>(s, id)->isChecked()) << id;
      control<QCheckBox>(s, id)->click();
      control<QPushButton>(s, kzui::kIdOk)->click();
    });
    // Picks the record field behind the clicked box: 5936 is alias, 5945 swpl and 5944
    // sched_index.
    const uint8_t v = id == 5936 ? r.alias : id == 5945 ? r.swpl : r.sched_index;
    EXPECT_EQ(v, 1) << id;
    // The group bit has to be set along with the value, as it marks the optimisation group as
    // edited.
    EXPECT_NE(r.mask & CplData::kGroupOpt, 0u) << id;
  }
}

TEST(OptDetail, FunctionNamesAndCancel) {
  RecordingBox box;
  CplData r = every_item(2);
  // A copy, not a reference: the dialog edits the record while it is open, and Cancel has to bring
  // back exactly this state.
  const auto before = r.functions;
  CManGuiCplOptDetail d(&r, 2);
  run(d, [&](QDialog* s) {
    auto* name = control<QLineEdit>(s, 5929);
    auto* set = control<QPushButton>(s, 6181);
    auto* list = control<QListWidget>(s, 6179);
    // A name may not begin with a digit. The refusal selects the offending character, here "1",
    // and for "a-b" the "-".
    name->setText("1f");
    set->click();
    EXPECT_EQ(name->selectedText(), "1");
    name->setText("a-b");
    set->click();
    EXPECT_EQ(name->selectedText(), "-");
    // Matches beta regardless of case, so no fourth row appears.
    name->setText("BETA");  // greyed: every target gets it
    set->click();
    // alpha is already fully set, so it is refused as a duplicate with 8139.
    name->setText("alpha");
    set->click();
    name->setText("gamma");
    set->click();
    EXPECT_EQ(list->count(), 3);
    list->setCurrentRow(0);
    control<QPushButton>(s, 6182)->click();
    EXPECT_EQ(list->count(), 2);
    // Three actions were taken: beta for every target, gamma added and the first row removed. The
    // refused names leave no change behind.
    EXPECT_EQ(r.function_changes.size(), 3u);
  });
  EXPECT_EQ(box.ids, (std::vector<uint32_t>{8143, 8143, 8139}));
  ASSERT_EQ(r.functions.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(r.functions[i].name, before[i].name);
    EXPECT_EQ(r.functions[i].flag, before[i].flag);
  }
  // Cancel drops the collected changes and the edit mask too, so a later commit finds nothing to
  // do.
  EXPECT_TRUE(r.function_changes.empty());
  EXPECT_EQ(r.mask, 0u);
}

TEST(CnvAdjust, ChecksAndNormalisesItsTexts) {
  struct Case {
    const char* start;
    const char* end;
    const char* padding;
    uint32_t message;  // 0: taken
    int focus;
    const char* out_start;
    const char* out_end;
    const char* out_padding;
  };
  // Digits without a prefix are read as hexadecimal: "100" becomes H'00000100, the same address as
  // D'256, and an equal start and end is allowed. Addresses are written with eight digits and
  // padding with two. Leaving both addresses empty is valid, leaving out just one is not.
  const Case cases[] = {
      {"100", "D'256", "FF", 0, 0, "H'00000100", "H'00000100", "H'FF"},
      {" 0x10 ", " 20 ", " 0 ", 0, 0, "H'00000010", "H'00000020", "H'00"},
      {"", "", "1", 0, 0, "", "", "H'01"},
      {"-100", "200", "0", 8143, 6276, nullptr, nullptr, nullptr},
      {"100", "1g", "0", 8143, 6277, nullptr, nullptr, nullptr},
      {"200", "100", "0", 8133, 6277, nullptr, nullptr, nullptr},
      {"100", "200", "", 8170, 6279, nullptr, nullptr, nullptr},
      {"100", "200", "1FF", 8143, 6279, nullptr, nullptr, nullptr},
      {"100", "", "0", 8159, 6277, nullptr, nullptr, nullptr},
      {"", "100", "0", 8158, 6276, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    RecordingBox box;
    CManGuiCnvAdjust d;
    const int result = run(d, [&](QDialog* s) {
      control<QLineEdit>(s, 6276)->setText(c.start);
      control<QLineEdit>(s, 6277)->setText(c.end);
      control<QLineEdit>(s, 6279)->setText(c.padding);
      control<QPushButton>(s, kzui::kIdOk)->click();
      if (c.message) {
        // Several rows share message 8143, so the focus is what shows which field was refused.
        EXPECT_EQ(s->focusWidget(), kzui::find_control(s, c.focus)) << c.start;
      }
    });
    EXPECT_EQ(box.ids, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{}) << c.start << " " << c.end;
    EXPECT_EQ(result, c.message ? kzui::kIdCancel : kzui::kIdOk);
    // The refused rows carry null for the expected texts, which must not reach the string
    // comparisons below.
    if (c.message) continue;
    EXPECT_EQ(d.start, c.out_start);
    EXPECT_EQ(d.end, c.out_end);
    EXPECT_EQ(d.padding, c.out_padding);
  }
}

// On a family of 24 address bits: an address beyond them is refused with
// E4420W naming the highest one, not cut to the width.
TEST(CnvAdjust, AddressesBeyondTheFamilysWidthAreRefused) {
  struct Case {
    const char* start;
    const char* end;
    int focus;  // 0: taken
  };
  // 1000000 is hexadecimal and one above FFFFFF, the highest 24-bit address. In the first row both
  // fields are too large and the start is the one reported.
  for (const Case& c : {Case{"1000000", "1000000", 6276}, Case{"0", "H'1000000", 6277}, Case{"0", "FFFFFF", 0}}) {
    RecordingBox box;
    CManGuiCnvAdjust d(nullptr, 24);
    const int result = run(d, [&](QDialog* s) {
      control<QLineEdit>(s, 6276)->setText(c.start);
      control<QLineEdit>(s, 6277)->setText(c.end);
      control<QLineEdit>(s, 6279)->setText("0");
      control<QPushButton>(s, kzui::kIdOk)->click();
      if (c.focus) {
        EXPECT_EQ(s->focusWidget(), kzui::find_control(s, c.focus)) << c.start << " " << c.end;
      }
    });
    EXPECT_EQ(result, c.focus ? kzui::kIdCancel : kzui::kIdOk) << c.start << " " << c.end;
    if (!c.focus) {
      EXPECT_TRUE(box.ids.empty());
      continue;
    }
    // Has to stop the test on a mismatch, because texts[0] is read next.
    ASSERT_EQ(box.ids, std::vector<uint32_t>{8132}) << c.start << " " << c.end;
    EXPECT_NE(box.texts[0].find("0xFFFFFF"), std::string::npos) << box.texts[0];
    // "0xFFFFFFFF" contains "0xFFFFFF", so the search above would also succeed on a 32-bit limit.
    // This line rules that out.
    EXPECT_EQ(box.texts[0].find("0xFFFFFFFF"), std::string::npos) << box.texts[0];
  }
}

TEST(CnvAdjust, ShowsTheStoredFormsNormalised) {
  CManGuiCnvAdjust d;
  // Stored values are set before the dialog runs. The padding 0x1FF is cut to its low byte and
  // shown as H'FF, whereas typing 1FF is refused.
  d.start = "0x00001000", d.end = "0x0000FFFF", d.padding = "0x1FF";
  run(d, [&](QDialog* s) {
    EXPECT_EQ(control<QLineEdit>(s, 6276)->text(), "H'00001000");
    EXPECT_EQ(control<QLineEdit>(s, 6277)->text(), "H'0000FFFF");
    EXPECT_EQ(control<QLineEdit>(s, 6279)->text(), "H'FF");
  });
}

}  // namespace
