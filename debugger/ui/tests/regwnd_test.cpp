// The register window on simlink: the flowing layout, the change marks
// after a register write and a step, the digit and flag edits, the saved
// selection, the refresh codes and the two dialogs of the window.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <vector>

#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/regwnd.h"
#include "sim_windows.h"

namespace {

class RegWndTest : public SimWindowsTest {
 protected:
  CRegView* open() {
    CDebWndTemplateQt* t = DebWndTemplateOf(kRegWndKind);
    EXPECT_EQ(t->Open(0, nullptr, nullptr), 1);
    CRegDoc* doc = OpenRegDoc();
    return doc ? doc->GetView() : nullptr;
  }
  static int index(CRegView* v, const std::string& name) {
    for (size_t i = 0; i < v->Entries().size(); ++i)
      if (name == v->Entries()[i].name) return int(i);
    return -1;
  }
  static const RegEntry& entry(CRegView* v, const std::string& name) { return v->Entries()[size_t(index(v, name))]; }
  static std::vector<std::string> changed(CRegView* v) {
    std::vector<std::string> out;
    for (const RegEntry& e : v->Entries())
      if (e.shown && e.changed) out.push_back(e.name);
    return out;
  }
  static std::vector<std::string> shown(CRegView* v) {
    std::vector<std::string> out;
    for (const RegEntry& e : v->Entries())
      if (e.shown) out.push_back(e.name);
    return out;
  }
  static uint32_t reg(uint16_t id) {
    uint32_t value = 0;
    EngineLockGuard engine(EngineLock());
    EXPECT_EQ(urReadRegister(id, &value), 0);
    return value;
  }
};

TEST_F(RegWndTest, TextsFlowToTheWidthOneARowWhenNarrower) {
  CRegView* v = open();
  ASSERT_NE(v, nullptr);
  v->SetCells(42, 13);
  std::vector<std::string> rows = v->Rows();
  ASSERT_GE(rows.size(), 2u);
  // "%3s:" texts one blank apart; three 12-character texts fit in 42 columns.
  EXPECT_EQ(rows[0], " R0:00000000  R1:00000000  R2:00000000");
  for (const std::string& r : rows) EXPECT_LE(r.size(), 42u) << r;
  const RegEntry& r3 = entry(v, "R3");
  EXPECT_EQ(r3.row, 1);
  EXPECT_EQ(r3.column, 0);
  // Narrower than a text: every register on its own row.
  v->SetCells(8, 13);
  rows = v->Rows();
  EXPECT_EQ(rows.size(), shown(v).size());
  EXPECT_EQ(rows[0], " R0:00000000");
  EXPECT_EQ(entry(v, "PC").column, 0);
  // The hidden default registers are not shown.
  for (const char* hidden : {"IP", "AC", "FP", "SP"}) EXPECT_FALSE(entry(v, hidden).shown) << hidden;
}

TEST_F(RegWndTest, ChangeMarksAfterARegisterWriteAndAStep) {
  CRegView* v = open();
  ASSERT_NE(v, nullptr);
  v->SetCells(42, 13);
  EXPECT_TRUE(changed(v).empty());
  // A command line, then the change broadcast as after every command.
  ASSERT_EQ(DebDispatcher().ExecuteCommandLine("SET REGISTER R0 = 5"), 0);
  core().winUpdater.WinMgrUpdateAll(0);
  EXPECT_EQ(changed(v), std::vector<std::string>{"R0"});
  const RegEntry& r0 = entry(v, "R0");
  EXPECT_EQ(v->GetAttrAt(r0.column + 5, r0.row) & kCellColour, 4);
  const RegEntry& r1 = entry(v, "R1");
  EXPECT_EQ(v->GetAttrAt(r1.column + 5, r1.row) & kCellColour, 0);
  // One instruction step: its stop broadcasts the moved program counter.
  ASSERT_EQ(core().RunAndWait(2, 2, 1), 0);
  ASSERT_EQ(reg(0x17), 0x1002u);
  QApplication::processEvents();
  EXPECT_EQ(changed(v), (std::vector<std::string>{"R0", "PC"}));
  EXPECT_EQ(entry(v, "R0").text, " R0:00000001");
  // Execute code 7 recolours without reading; code 8 reads again: no change now.
  DebWndRequest colours;
  colours.nCode = 7;
  EXPECT_EQ(DebWndTemplateOf(kRegWndKind)->Execute(&colours), 1);
  EXPECT_EQ(changed(v), (std::vector<std::string>{"R0", "PC"}));
  DebWndRequest regs;
  regs.nCode = 8;
  DebWndTemplateOf(kRegWndKind)->Update(&regs);
  EXPECT_TRUE(changed(v).empty());
}

TEST_F(RegWndTest, TypedDigitsAndFlagsWriteTheRegister) {
  CRegView* v = open();
  ASSERT_NE(v, nullptr);
  v->SetCells(42, 13);
  // The last digit of R1 (value 0): typing 1 writes R1 = 1 at once and
  // moves to R2's first digit.
  const RegEntry& r1 = entry(v, "R1");
  v->ClickCell(r1.column + r1.width - 1, r1.row);
  EXPECT_EQ(v->EntryAtCaret(), index(v, "R1"));
  EXPECT_TRUE(v->OnChar('1'));
  EXPECT_EQ(reg(1), 1u);
  const RegEntry& r2 = entry(v, "R2");
  EXPECT_EQ(v->m_ptCaret, (CmnPoint{r2.column + r2.valueOffset, r2.row}));
  EXPECT_EQ(changed(v), std::vector<std::string>{"R1"});
  // Two digits from the left of R2 move on without writing; Escape drops them.
  EXPECT_TRUE(v->OnChar('a'));
  EXPECT_TRUE(v->OnChar('b'));
  EXPECT_EQ(reg(2), 0u);
  v->OnRegKeyDown(kRegKeyEscape, false);
  EXPECT_EQ(entry(v, "R2").text, " R2:00000000");
  // Return commits a pending edit.
  v->ClickCell(r2.column + r2.valueOffset, r2.row);
  EXPECT_TRUE(v->OnChar('7'));
  v->OnRegKeyDown(kRegKeyReturn, false);
  EXPECT_EQ(reg(2), 0x70000000u);
  // The blank on a single-bit field inverts it and writes it (its only position).
  const int c = index(v, "C");
  ASSERT_GE(c, 0);
  const uint32_t before = reg(v->Entries()[size_t(c)].id);
  const RegEntry& ce = entry(v, "C");
  v->ClickCell(ce.column + ce.width - 1, ce.row);
  EXPECT_TRUE(v->OnChar(' '));
  EXPECT_EQ(reg(ce.id), before ^ 1u);
  // A character that is no digit goes to the default handling.
  EXPECT_FALSE(v->OnChar('x'));
}

TEST_F(RegWndTest, SaveStateRefreshCodesAndTheSelectionDialog) {
  CRegView* v = open();
  ASSERT_NE(v, nullptr);
  v->SetCells(42, 13);
  CRegDoc* doc = OpenRegDoc();
  // Code 16: the shown indexes, ascending.
  EXPECT_EQ(doc->SaveState(), 0);
  std::vector<uint16_t> expected;
  for (size_t i = 0; i < v->Entries().size(); ++i)
    if (v->Entries()[i].shown) expected.push_back(uint16_t(i));
  EXPECT_EQ(core().debSetting.layout.regSelect, expected);
  // Code 32 alone lays out the changed selection (and code 11 re-reads).
  {
    EngineLockGuard engine(EngineLock());
    urSetRegisterShown(index(v, "R0"), 0);
  }
  DebWndRequest selected;
  selected.nCode = 32;
  EXPECT_EQ(DebWndTemplateOf(kRegWndKind)->Update(&selected), 1);
  EXPECT_FALSE(entry(v, "R0").shown);
  EXPECT_EQ(v->Rows()[0].substr(0, 4), " R1:");
  {
    EngineLockGuard engine(EngineLock());
    ASSERT_EQ(urWriteRegister(3, 9), 0);
  }
  DebWndRequest memory;
  memory.nCode = 11;
  EXPECT_EQ(DebWndTemplateOf(kRegWndKind)->Update(&memory), 1);
  EXPECT_EQ(entry(v, "R3").text, " R3:00000009");

  // The selection dialog: R1 and R2 deleted from the shown list.
  kzui::push_modal_hook([](QDialog* d) {
    auto* list = kzui::find_control_as<QListWidget>(d, 2836);
    for (int i = 0; i < list->count(); ++i)
      list->item(i)->setSelected(list->item(i)->text() == "R1" || list->item(i)->text() == "R2");
    kzui::find_control_as<QPushButton>(d, 2837)->click();
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  DebDialogData data;
  int result = 0;
  ASSERT_TRUE(ShowMemRegDialog(DebDialog::RegisterSelect, data, &result));
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(entry(v, "R1").shown);
  EXPECT_FALSE(entry(v, "R2").shown);
  EXPECT_EQ(v->Rows()[0].substr(0, 4), " R3:");
  EXPECT_EQ(v->m_ptCaret.y, 0);
  // Adding R1 twice lists it once; Reset shows every register but IP, AC, FP and SP.
  std::vector<std::string> listed;
  kzui::push_modal_hook([&listed](QDialog* d) {
    auto* all = kzui::find_control_as<QListWidget>(d, 2833);
    auto* shown = kzui::find_control_as<QListWidget>(d, 2836);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < all->count(); ++i) all->item(i)->setSelected(all->item(i)->text() == "R1");
      kzui::find_control_as<QPushButton>(d, 2834)->click();
    }
    int r1 = 0;
    for (int i = 0; i < shown->count(); ++i) r1 += shown->item(i)->text() == "R1";
    EXPECT_EQ(r1, 1);
    kzui::find_control_as<QPushButton>(d, 2838)->click();
    for (int i = 0; i < shown->count(); ++i) listed.push_back(shown->item(i)->text().toStdString());
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  ASSERT_TRUE(ShowMemRegDialog(DebDialog::RegisterSelect, data, &result));
  std::vector<std::string> all;
  for (const RegEntry& e : v->Entries())
    if (std::string(e.name) != "IP" && std::string(e.name) != "AC" && std::string(e.name) != "FP" &&
        std::string(e.name) != "SP")
      all.push_back(e.name);
  EXPECT_EQ(listed, all);
  EXPECT_EQ(shown(v), all);
}

TEST_F(RegWndTest, EditDialogRadixBySelectedRegister) {
  CRegView* v = open();
  ASSERT_NE(v, nullptr);
  v->SetCells(42, 13);
  std::string r0Text, cText;
  kzui::push_modal_hook([&](QDialog* d) {
    auto* names = kzui::find_control_as<QComboBox>(d, 2840);
    auto* value = kzui::find_control_as<QLineEdit>(d, 2842);
    r0Text = value->text().toStdString();
    names->setCurrentIndex(names->findText("C"));
    emit names->activated(names->currentIndex());
    cText = value->text().toStdString();
    names->setCurrentIndex(names->findText("R5"));
    emit names->activated(names->currentIndex());
    value->setText("H'1234");
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  DebDialogData data;
  int result = 0;
  ASSERT_TRUE(ShowMemRegDialog(DebDialog::RegisterEdit, data, &result));
  EXPECT_EQ(result, 1);
  // The caret's register (R0) first, in the default radix; C in radix 2 as one byte.
  EXPECT_EQ(r0Text.substr(0, 2), "H'") << r0Text;
  EXPECT_EQ(cText.substr(0, 2), "B'") << cText;
  EXPECT_LE(cText.size(), 10u) << cText;
  EXPECT_EQ(reg(5), 0x1234u);
  EXPECT_EQ(changed(v), std::vector<std::string>{"R5"});
}

TEST_F(RegWndTest, ReopenWithTheSavedSelection) {
  // The layout's reopen hands the saved indexes as the open parameter.
  DebRegWndState saved;
  saved.select = {2, 0, 5};
  DebWndRequest open;
  open.nCode = 16;
  open.pExtra = &saved;
  ASSERT_EQ(DebWndTemplateOf(kRegWndKind)->Open(0, nullptr, &open), 1);
  CRegView* v = OpenRegDoc()->GetView();
  v->SetCells(42, 13);
  EXPECT_EQ(shown(v), (std::vector<std::string>{"R0", "R2", "R5"}));
  EXPECT_EQ(v->Rows(), (std::vector<std::string>{" R0:00000000  R2:00000000  R5:00000000"}));
  OpenRegDoc()->SaveState();
  EXPECT_EQ(core().debSetting.layout.regSelect, (std::vector<uint16_t>{0, 2, 5}));
}

}  // namespace
