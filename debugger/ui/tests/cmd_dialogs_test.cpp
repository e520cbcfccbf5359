// The output settings dialog and the external interrupts dialog, offscreen
// (each answered from inside its own modal loop).
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/cmdlang.h"
#include "kzdbg/console_input.h"
#include "kzdbg/host_tables.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/cmd_sheet.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/port_sheet.h"
#include "kzdbgui/vector_dlg.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"

namespace {

class CmdDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    CmdWndKeptState() = CmdWndKept();
    core = std::make_unique<CDebCore>();
    SetCoreUi(&ui);
    ErrorSinkEnable();
    dbgClearErrors();
  }
  void TearDown() override {
    ErrorSinkDisable();
    SetCoreUi(nullptr);
    core.reset();
    dbgClearErrors();
  }
  std::vector<std::string> boxes() const { return ui.boxes(); }
  template <class W>
  static W* control(QWidget* root, int id) {
    return kzui::find_control_as<W>(root, id);
  }
  std::unique_ptr<CDebCore> core;
  RecordingCoreUi ui;
};

// Execute 15 of the command window: the radios start from the state and
// content mode and come back into them on OK.
TEST_F(CmdDialogsTest, OutputSettingsOfTheLog) {
  InstallDebWindows();
  auto frame = std::make_unique<kzui::MainFrame>();
  frame->show();
  DebWndTemplateOf(kCmdWndKind)->Open(0, nullptr, nullptr);
  CCmdDoc* d = OpenCmdDoc();
  ASSERT_NE(d, nullptr);
  DebWndRequest r;
  // Without a log file: an empty name, "有効(&E)" disabled, logging stays off.
  bool seen = false;
  kzui::push_modal_hook([&](QDialog* dlg) {
    seen = true;
    EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("出力設定"));
    EXPECT_EQ(control<QLabel>(dlg, 2849)->text(), QString::fromUtf8("ﾛｷﾞﾝｸﾞ名:"));
    EXPECT_FALSE(control<QRadioButton>(dlg, 2851)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(dlg, 2852)->isChecked());
    control<QPushButton>(dlg, kzui::kIdOk)->click();
  });
  r.nCode = 15;
  EXPECT_EQ(d->Execute(&r), 1);
  EXPECT_TRUE(seen);
  EXPECT_EQ(d->LogState(), 1);
  // With a log open: state 2 and content 3 show as enabled and shown;
  // disabled and hidden give state 3 (suspended) and content 1.
  char tmpl[] = "/tmp/cmddlg_logXXXXXX";
  const std::string folder = mkdtemp(tmpl) ? tmpl : "";
  struct Removed {
    std::string path;
    ~Removed() { std::filesystem::remove_all(path); }
  } removed{folder};
  const std::string log = folder + "/cmd.log";
  r = DebWndRequest();
  r.nCode = 10;
  r.pszText = const_cast<char*>(log.c_str());
  ASSERT_EQ(d->Execute(&r), 1);
  ASSERT_EQ(d->LogState(), 2);
  kzui::push_modal_hook([&](QDialog* dlg) {
    EXPECT_TRUE(control<QLabel>(dlg, 2849)->text().endsWith(QString::fromStdString(log)));
    EXPECT_TRUE(control<QRadioButton>(dlg, 2851)->isEnabled());
    EXPECT_TRUE(control<QRadioButton>(dlg, 2851)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dlg, 2854)->isChecked());
    control<QRadioButton>(dlg, 2852)->setChecked(true);
    control<QRadioButton>(dlg, 2855)->setChecked(true);
    control<QPushButton>(dlg, kzui::kIdOk)->click();
  });
  r = DebWndRequest();
  r.nCode = 15;
  d->Execute(&r);
  EXPECT_EQ(d->LogState(), 3);
  EXPECT_EQ(d->m_nLogContent, 1);
  // Cancel changes nothing.
  kzui::push_modal_hook([&](QDialog* dlg) {
    control<QRadioButton>(dlg, 2851)->setChecked(true);
    control<QPushButton>(dlg, kzui::kIdCancel)->click();
  });
  d->Execute(&r);
  EXPECT_EQ(d->LogState(), 3);
  DebWndTemplateOf(kCmdWndKind)->Close(nullptr);
  frame.reset();
  SetWndTemplateFactory(nullptr);
}

TEST_F(CmdDialogsTest, InterruptList) {
  EXPECT_EQ(CSetupIntDlg::FormatLine(18, 2, 1000),
            QString::fromUtf8("18     ｲﾝﾀｰﾊﾞﾙ" "   " "      1000").toLocal8Bit().toStdString());
  CPortTable& table = core->portTable;
  table.PortTableOpen(8);
  CSetupIntDlg dlg(nullptr, &table, 16);
  struct Step {
    const char* vector;
    int timing;
    const char* cycles;
    const char* error;  // the box shown, or null
  } steps[] = {
      {"18", 1, "1000", nullptr},
      {"15", 0, "5", "割り込み番号に誤りがあります。"},
      {"20", 0, "0", "サイクル数の指定が０です。"},
      {"17", 0, "5", nullptr},
  };
  kzui::push_modal_hook([&](QDialog* w) {
    auto* list = control<QListWidget>(w, 3529);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(control<QPushButton>(w, 3530)->isEnabled());
    EXPECT_EQ(control<QComboBox>(w, 3523)->currentText(), QString::fromUtf8("ﾜﾝﾀｲﾑ"));
    for (const Step& s : steps) {
      ui.log.clear();
      control<QLineEdit>(w, 3521)->setText(s.vector);
      control<QComboBox>(w, 3523)->setCurrentIndex(s.timing);
      control<QLineEdit>(w, 3525)->setText(s.cycles);
      control<QPushButton>(w, 3526)->click();
      const std::vector<std::string> shown = boxes();
      if (s.error) {
        ASSERT_EQ(shown.size(), 1u) << s.vector;
        EXPECT_NE(shown[0].find(QString::fromUtf8(s.error).toLocal8Bit().toStdString()), std::string::npos) << shown[0];
      } else {
        EXPECT_TRUE(shown.empty()) << s.vector << ": " << (shown.empty() ? "" : shown[0]);
      }
    }
    // Entries 1 and 2, in entry order.
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(0)->text().startsWith("17 "));
    EXPECT_EQ(list->item(1)->text().toLocal8Bit().toStdString(), CSetupIntDlg::FormatLine(18, 2, 1000));
    // Selecting a line shows its entry; Delete removes the selected one.
    list->item(1)->setSelected(true);
    EXPECT_TRUE(control<QPushButton>(w, 3530)->isEnabled());
    EXPECT_EQ(control<QComboBox>(w, 3523)->currentIndex(), 1);
    EXPECT_NE(control<QLineEdit>(w, 3525)->text().indexOf("1000"), -1);
    control<QPushButton>(w, 3530)->click();
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(list->item(0)->text().startsWith("17 "));
    control<QPushButton>(w, kzui::kIdCancel)->click();
  });
  dlg.do_modal();
  uint32_t kind = 9, cycles = 9;
  ASSERT_EQ(table.ExtIntGet(1, &kind, &cycles), 0);
  EXPECT_EQ(kind, 1u);
  EXPECT_EQ(cycles, 5u);
  ASSERT_EQ(table.ExtIntGet(2, &kind, &cycles), 0);
  EXPECT_EQ(kind, 0u);
}

// The vector table: 256 rows of eight hexadecimal digits; the copy dialog
// starts on the selected vector and the default table, the number field
// only for the selected-vector mode; the edit dialog shows the number fixed
// and the cause, and OK writes the vector and reads the row again; the jump closes the
// table.
TEST_F(CmdDialogsTest, VectorTable) {
  CVectorDlg dlg;
  std::vector<std::string> seen;
  kzui::push_modal_hook([&](QDialog* w) {
    QTreeWidget* list = dlg.List();
    ASSERT_EQ(list->topLevelItemCount(), 256);
    EXPECT_EQ(list->topLevelItem(0)->text(1).size(), 8);
    EXPECT_EQ(list->topLevelItem(255)->text(0), "255");
    EXPECT_EQ(list->topLevelItem(7)->text(3), "System reserved");
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    // Clearing the selection selects the last row again.
    list->clearSelection();
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    list->topLevelItem(0)->setSelected(false);
    list->topLevelItem(12)->setSelected(true);
    EXPECT_EQ(dlg.m_lastSelected, 12);
    kzui::push_modal_hook([&](QDialog* c) {
      auto* mode = control<QComboBox>(c, 2662);
      EXPECT_EQ(mode->currentIndex(), 2);
      EXPECT_EQ(control<QLineEdit>(c, 2664)->text(), "D'12");
      EXPECT_NE(control<QLineEdit>(c, 2666)->text().indexOf("FFC00", 0, Qt::CaseInsensitive), -1)
          << control<QLineEdit>(c, 2666)->text().toStdString();
      EXPECT_TRUE(control<QLineEdit>(c, 2664)->isEnabled());
      mode->setCurrentIndex(0);
      EXPECT_FALSE(control<QLineEdit>(c, 2664)->isEnabled());
      control<QPushButton>(c, kzui::kIdCancel)->click();
    });
    control<QPushButton>(w, 2658)->click();
    kzui::push_modal_hook([&](QDialog* e) {
      EXPECT_EQ(control<QLineEdit>(e, 2668)->text(), "D'12");
      EXPECT_FALSE(control<QLineEdit>(e, 2668)->isEnabled());
      EXPECT_NE(control<QLabel>(e, 2669)->text().indexOf("System reserved"), -1);
      control<QLineEdit>(e, 2671)->setText("H'2468");
      control<QPushButton>(e, kzui::kIdOk)->click();
    });
    control<QPushButton>(w, 2659)->click();
    // Without a back-end the target's memory answers zero to every read.
    EXPECT_EQ(list->topLevelItem(12)->text(1), "00000000");
    seen = boxes();
    control<QPushButton>(w, 2660)->click();
  });
  EXPECT_EQ(dlg.do_modal(), kzui::kIdOk);
  EXPECT_TRUE(seen.empty()) << seen[0];
}

// The I/O port sheet: a new page's fields; an input port from a data file
// listed and restored on selection (a name with a space cut at it); a file
// source without a name refused; Enter adds and keeps the sheet open;
// Delete removes every port of the kind at the address.
TEST_F(CmdDialogsTest, PortSheet) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / "port-sheet";
  fs::create_directories(dir);
  const std::string data = (dir / "d.bin").string(), spaced = (dir / "a b.bin").string();
  std::ofstream(data) << "0123";
  std::ofstream(spaced) << "0123";
  CPortTable& table = core->portTable;
  table.PortTableOpen(8);
  IoPortSlot p;
  p.address.offset = 0x1000;
  p.mask = 0xFF;
  p.sizeCode = 2;
  p.interval = 10;
  p.dataFile = 1;
  std::snprintf(p.name, sizeof p.name, "%s", data.c_str());
  EXPECT_EQ(PortSheetLine(p, false), "1000     FF       WORD       10 " + data);
  p.text = 1;
  EXPECT_EQ(PortSheetLine(p, true), "1000     FF       ASC  " + data);

  CSetupPortSheet sheet(&table, nullptr, 0);
  std::vector<std::string> lines;
  kzui::push_modal_hook([&](QDialog* w) {
    CSetupPortPage* in = sheet.Page(0);
    auto edit = [&](int id) { return control<QLineEdit>(w, id); };
    auto radio = [&](int id) { return control<QRadioButton>(w, id); };
    EXPECT_NE(edit(3601)->text().indexOf("0"), -1);
    EXPECT_NE(edit(3603)->text().indexOf("FFFFFFFF", 0, Qt::CaseInsensitive), -1) << edit(3603)->text().toStdString();
    EXPECT_NE(edit(3605)->text().indexOf("0"), -1);
    EXPECT_TRUE(radio(3608)->isChecked());
    EXPECT_FALSE(control<QComboBox>(w, 3611)->isEnabled());
    ASSERT_EQ(control<QComboBox>(w, 3611)->count(), 3);
    EXPECT_TRUE(radio(3613)->isChecked());
    EXPECT_FALSE(edit(3616)->isEnabled());
    // A file source without a name.
    radio(3614)->click();
    EXPECT_TRUE(edit(3616)->isEnabled());
    ui.log.clear();
    control<QPushButton>(w, 3606)->click();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(in->List()->count(), 0);
    // Binary word from a file, every 10 cycles.
    edit(3601)->setText("1000");
    edit(3603)->setText("FF");
    edit(3605)->setText("10");
    radio(3609)->click();
    EXPECT_TRUE(control<QComboBox>(w, 3611)->isEnabled());
    control<QComboBox>(w, 3611)->setCurrentIndex(2);
    edit(3616)->setText(QString::fromStdString(data));
    control<QPushButton>(w, 3606)->click();
    ASSERT_EQ(in->List()->count(), 1);
    EXPECT_EQ(in->List()->item(0)->text().toStdString(), "1000     FF       WORD       10 " + data);
    // Enter in the address field adds the next one, the sheet stays.
    edit(3601)->setText("2000");
    edit(3616)->setText(QString::fromStdString(spaced));
    edit(3601)->setFocus();
    QTest::keyClick(edit(3601), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(in->List()->count(), 2);
    // Selecting restores the fields.
    edit(3601)->setText("5");
    radio(3608)->click();
    in->List()->item(0)->setSelected(true);
    EXPECT_NE(edit(3601)->text().indexOf("1000"), -1) << edit(3601)->text().toStdString();
    EXPECT_NE(edit(3603)->text().indexOf("FF"), -1);
    EXPECT_NE(edit(3605)->text().indexOf("10"), -1);
    EXPECT_TRUE(radio(3609)->isChecked());
    EXPECT_EQ(control<QComboBox>(w, 3611)->currentIndex(), 2);
    EXPECT_TRUE(radio(3614)->isChecked());
    EXPECT_EQ(edit(3616)->text().toStdString(), data);
    in->List()->item(0)->setSelected(false);
    in->List()->item(1)->setSelected(true);
    // A file name with a blank comes back whole.
    EXPECT_EQ(edit(3616)->text().toStdString(), spaced);
    // Delete.
    control<QPushButton>(w, 3621)->click();
    ASSERT_EQ(in->List()->count(), 1);
    EXPECT_NE(in->List()->item(0)->text().indexOf("1000 "), -1);
    // The output page: terminal ASCII.
    sheet.set_active_page(1);
    edit(3623)->setText("3000");
    control<QPushButton>(w, 3626)->click();
    ASSERT_EQ(sheet.Page(1)->List()->count(), 1);
    lines.push_back(sheet.Page(1)->List()->item(0)->text().toStdString());
    control<QPushButton>(w, kzui::kIdCancel)->click();
  });
  sheet.do_modal();
  EXPECT_EQ(table.PortCount(0), 1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "3000     FFFFFFFF ASC  $TERMINAL");
  fs::remove_all(dir);
}

QString pad15(const char* name, const char* value) { return QString::fromStdString(CmdSheetLine(name, value)); }

// The substitution sheet over the command language's tables.
TEST_F(CmdDialogsTest, SubstitutionSheet) {
  cmdInitLists();
  CViewCmdSheet sheet;
  kzui::push_modal_hook([&](QDialog*) {
    CViewCmdPage* alias = sheet.Page(0);
    EXPECT_EQ(sheet.button(kzui::kIdCancel)->text(), QString::fromUtf8("閉じる"));
    EXPECT_FALSE(sheet.button(kzui::kIdOk)->isVisible());
    // Add, list padded to 15, selecting shows the whole value (not its
    // first word); the same name again replaces it.
    alias->NameEdit()->setText("g");
    alias->ValueEdit()->setText("GO main");
    kzui::find_control(alias, 3119)->setFocus();
    static_cast<QPushButton*>(kzui::find_control(alias, 3119))->click();
    ASSERT_EQ(alias->List()->count(), 1);
    EXPECT_EQ(alias->List()->item(0)->text(), pad15("g", "GO main"));
    EXPECT_EQ(pad15("g", "x"), QString("g               x"));
    alias->NameEdit()->clear();
    alias->ValueEdit()->clear();
    alias->List()->item(0)->setSelected(true);
    EXPECT_EQ(alias->NameEdit()->text(), "g");
    EXPECT_EQ(alias->ValueEdit()->text(), "GO main");
    EXPECT_TRUE(kzui::find_control(alias, 3123)->isEnabled());
    alias->ValueEdit()->setText("STEP");
    alias->OnAdd();
    EXPECT_STREQ(cmdAliasGet("g"), "STEP");
    // A refused definition (a control character) keeps the old entry.
    ui.log.clear();
    alias->ValueEdit()->setText(QString("GO") + QChar(1));
    alias->OnAdd();
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_STREQ(cmdAliasGet("g"), "STEP");
    // An empty name: error 5 shown, nothing changes.
    ui.log.clear();
    alias->NameEdit()->clear();
    alias->OnAdd();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find(QString::fromUtf8("パラメータが足りません").toLocal8Bit().toStdString()), std::string::npos);
    // Select all and Delete: every alias goes.
    alias->NameEdit()->setText("s");
    alias->ValueEdit()->setText("STEP");
    alias->OnAdd();
    ASSERT_EQ(cmdAliasCount(), 2);
    alias->List()->selectAll();
    alias->OnDelete();
    EXPECT_EQ(cmdAliasCount(), 0);
    EXPECT_EQ(alias->List()->count(), 0);
    EXPECT_FALSE(kzui::find_control(alias, 3123)->isEnabled());
    // Enter on the variable page adds the variable, the sheet stays.
    ASSERT_TRUE(sheet.set_active_page(1));
    CViewCmdPage* var = sheet.Page(1);
    var->NameEdit()->setText("V1");
    var->ValueEdit()->setText("a b c");
    var->ValueEdit()->setFocus();
    QTest::keyClick(var->ValueEdit(), Qt::Key_Return);
    EXPECT_STREQ(cmdVarGet("V1"), "a b c");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(var->List()->item(0)->text(), pad15("V1", "a b c"));
    // A macro M with parameters A and B and the lines GO and STEP.
    ASSERT_TRUE(sheet.set_active_page(2));
    CViewCmdPage* macro = sheet.Page(2);
    macro->NameEdit()->setText("M A,B");
    macro->CommandEdit()->setPlainText("GO\nSTEP");
    macro->OnAdd();
    ASSERT_EQ(macro->List()->count(), 1);
    EXPECT_EQ(macro->List()->item(0)->text(), pad15("M", "GO"));
    macro->NameEdit()->clear();
    macro->CommandEdit()->clear();
    macro->List()->item(0)->setSelected(true);
    EXPECT_EQ(macro->NameEdit()->text(), "M A,B");
    EXPECT_EQ(macro->CommandEdit()->toPlainText(), "GO\nSTEP\n");
    sheet.button(kzui::kIdCancel)->click();
  });
  sheet.do_modal();
  EXPECT_EQ(cmdMacroCount(), 1);
  cmdInitLists();
}

// The input terminal as the IDE shows it (the core's console reads through
// the command window's interface): what one dialog took serves the next
// reads; escapes are read by the language; Cancel answers -1.
TEST_F(CmdDialogsTest, InputTerminalInTheIde) {
  auto frame = std::make_unique<kzui::MainFrame>();
  DebCmdWndUi ide(&ui);
  SetCoreUi(&ide);
  ConsoleInputClear();
  int dialogs = 0;
  // Answers the next dialog: the ASCII field's text and Enter, or Cancel.
  auto answer = [&](const char* text, bool ok) {
    QTimer::singleShot(0, [&dialogs, text, ok] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      ++dialogs;
      auto* ascii = dlg->findChild<QLineEdit*>("ascii");
      EXPECT_TRUE(ascii->isEnabled());
      EXPECT_FALSE(dlg->findChild<QLineEdit*>("binary")->isEnabled());
      ascii->setText(QString::fromUtf8(text));
      if (ok) dlg->accept();
      else dlg->reject();
    });
  };
  struct Case {
    const char* typed;  // null: no dialog expected
    bool ok;
    int want;
  } cases[] = {
      {"AB", true, 'A'}, {nullptr, true, 'B'},       // one dialog for two reads
      {"\\x41", true, 65},                          // an escape read by the language
      {"\\", true, 255},                            // a lone backslash
      {"", true, -1},                                 // Enter with nothing: nothing pending
      {"ignored", false, -1},                         // Cancel
  };
  int expectDialogs = 0;
  for (const Case& c : cases) {
    if (c.typed) answer(c.typed, c.ok), ++expectDialogs;
    EXPECT_EQ(ConsoleGetChar(), c.want) << (c.typed ? c.typed : "(pending)");
    EXPECT_EQ(dialogs, expectDialogs);
  }
  EXPECT_TRUE(ConsolePendingText().empty());
  SetCoreUi(&ui);
}

// Under Xvfb (KZ_SCREENSHOT_DIR): both dialogs saved as pictures.
TEST_F(CmdDialogsTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  const std::string d = dir;
  CLogOutputDlg log("/work/logs/cmd.log");
  kzui::push_modal_hook([&](QDialog* w) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(d + "/logout.png")));
    w->reject();
  });
  log.do_modal();
  core->portTable.PortTableOpen(8);
  core->portTable.ExtIntSet(2, 2, 1000, 0);
  core->portTable.ExtIntSet(5, 1, 250, 0);
  CSetupIntDlg ints(nullptr, &core->portTable, 16);
  kzui::push_modal_hook([&](QDialog* w) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(d + "/interrupt.png")));
    w->reject();
  });
  ints.do_modal();
  cmdInitLists();
  cmdAliasSet("g", "GO main");
  cmdAliasSet("s", "STEP INTO 10");
  CViewCmdSheet sheet;
  kzui::push_modal_hook([&](QDialog* w) {
    sheet.Page(0)->List()->item(0)->setSelected(true);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(d + "/cmdsheet.png")));
    w->reject();
  });
  sheet.do_modal();
  cmdInitLists();
  CVectorDlg vectors;
  kzui::push_modal_hook([&](QDialog* w) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(d + "/vector.png")));
    w->reject();
  });
  vectors.do_modal();
  IoPortSlot port;
  port.address.offset = 0x1000;
  port.mask = 0xFF;
  port.sizeCode = 2;
  port.interval = 10;
  std::snprintf(port.name, sizeof port.name, "$TERMINAL");
  core->portTable.PortSetInput(port);
  CSetupPortSheet ports(&core->portTable);
  kzui::push_modal_hook([&](QDialog* w) {
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(d + "/portsheet.png")));
    w->reject();
  });
  ports.do_modal();
}

}  // namespace
