// The dialog base offscreen: the abort dialog and its holder, the value
// fields' exchange, the controls, the utilities, the file dialogs and the
// find manager.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbgui/abort_dlg.h"
#include "kztest/failing_new.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/controls.h"
#include "kzdbgui/deb_dialogs.h"
#include "kzdbgui/env_sheet.h"
#include "script_dlg_engine.h"
#include "kzdbgui/file_dialogs.h"
#include "kzdbgui/find_mgr.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/frame.h"
#include "kzui/sheet.h"
#include "kzui/services.h"

namespace {

// Notes that a dialog was shown and cancels it from the event loop.
class ShowWatch : public QObject {
 public:
  ShowWatch(QDialog* dialog, bool* shown) : m_shown(shown) { dialog->installEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      *m_shown = true;
      QMetaObject::invokeMethod(static_cast<QDialog*>(o), &QDialog::reject, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool* m_shown;
};

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCoreLanguage(0x411);
    LoadCoreStrings("");
    core = std::make_unique<CDebCore>();
    SetCoreUi(&ui);
    SetCoreFrame(&host);
    ErrorSinkEnable();
    dbgClearErrors();
  }
  void TearDown() override {
    ErrorSinkDisable();
    SetCoreFrame(nullptr);
    SetCoreUi(nullptr);
    core.reset();
    dbgClearErrors();
  }
  std::vector<std::string> boxes() const { return ui.boxes(); }
  int notices(uint32_t code) {
    int n = 0;
    for (const HostMessage& m : host.seen())
      if (m.message == kMsgNotice && m.wParam == code) ++n;
    return n;
  }
  std::unique_ptr<CDebCore> core;
  RecordingCoreUi ui;
  QueuedHostFrame host;
};

// A widget that counts the clicks it gets.
class ClickCounter : public QWidget {
 public:
  int clicks = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(DialogsTest, AbortDialog) {
  CProgressHolder holder;
  ASSERT_EQ(holder.Open("load", 0), 0);
  CAbortDlg* dlg = holder.Dialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->isHidden());
  EXPECT_EQ(holder.CheckAbort(0), 0);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), "load");
  EXPECT_EQ(dlg->button(kIdcAbortOne)->text(), QString::fromUtf8("中断(&A)"));
  EXPECT_TRUE(dlg->button(kIdcAbortOne)->isVisibleTo(dlg));
  EXPECT_FALSE(dlg->button(2)->isVisibleTo(dlg));
  dlg->button(kIdcAbortOne)->click();
  EXPECT_TRUE(dlg->isHidden());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(holder.CheckAbort(1), 1);
  EXPECT_EQ(notices(12), 1);
  holder.Destroy();
  EXPECT_EQ(holder.CheckAbort(0), 0);  // no dialog

  // While it runs: a click on another window is dropped, a posted 0x500
  // is dispatched.
  int handled = 0;
  DebQtHostFrame qtHost([&](const HostMessage& m) -> intptr_t {
    if (m.message == kMsgNotice) ++handled;
    return 0;
  });
  ClickCounter other;
  other.resize(100, 100);
  other.show();
  ASSERT_EQ(holder.Open("run", 0), 0);
  QCoreApplication::postEvent(&other, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  qtHost.post({kMsgNotice, 7, 0});
  EXPECT_EQ(holder.CheckAbort(0), 0);
  EXPECT_EQ(other.clicks, 0);
  EXPECT_EQ(handled, 1);

  // The two-choice form: nothing 0, Cancel 2, abort 1; a marked abort.
  EXPECT_EQ(holder.CheckAbortChoice(1, 0), 0);
  EXPECT_TRUE(holder.Dialog()->button(2)->isVisibleTo(holder.Dialog()));
  holder.Dialog()->button(2)->click();
  EXPECT_EQ(holder.CheckAbortChoice(1, 0), 2);
  holder.Destroy();
  ASSERT_EQ(holder.Open("run", 1), 0);
  holder.CheckAbortChoice(1, 0);
  holder.Dialog()->button(kIdcAbortTwo)->click();
  EXPECT_EQ(holder.CheckAbortChoice(1, 0), 1);
  holder.Destroy();
  ASSERT_EQ(holder.Open("run", 0), 0);
  holder.CheckAbort(0);
  holder.MarkAborted();
  EXPECT_TRUE(holder.Dialog()->isVisible());
  EXPECT_EQ(holder.CheckAbort(0), 1);
  // Hiding twice: the second gives the focus to the main window.
  kzui::MainFrame frame;
  frame.show();
  holder.Hide();
  EXPECT_TRUE(holder.Dialog()->isHidden());
  EXPECT_EQ(holder.IsHidden(), 1);
  holder.Hide();
  EXPECT_TRUE(holder.Dialog()->isHidden());
  holder.CheckAbort(0);
  EXPECT_TRUE(holder.Dialog()->isVisible());
  holder.Destroy();

  // The text line and the bar.
  ASSERT_EQ(holder.Open("t", 0), 0);
  holder.CheckAbort(0);
  holder.SetText("detail", 0);
  EXPECT_EQ(holder.Dialog()->detail()->text(), "detail");
  EXPECT_FALSE(holder.Dialog()->bar()->isVisibleTo(holder.Dialog()));
  holder.SetText("heading", 1);
  EXPECT_EQ(holder.Dialog()->message()->text(), "heading");
  EXPECT_TRUE(holder.Dialog()->bar()->isVisibleTo(holder.Dialog()));
  holder.Destroy();

  // Out of memory: error 264, and nothing afterwards.
  dbgClearErrors();
  kztest::fail_next_allocation_of(sizeof(CAbortDlg));
  EXPECT_EQ(holder.Open("x", 0), -1);
  EXPECT_FALSE(kztest::allocation_failure_pending());
  ASSERT_EQ(dbgGetErrorCount(), 1);
  EXPECT_EQ(dbgGetErrorCode(0), 264);
  EXPECT_EQ(holder.CheckAbort(0), 0);
  dbgClearErrors();
}

// The core's progress services on the holder.
TEST_F(DialogsTest, ProgressServicesOnTheHolder) {
  DebAbortProgressUi progress(&ui);
  progress.progressOpen("abort");
  ASSERT_NE(progress.holder().Dialog(), nullptr);
  EXPECT_TRUE(progress.holder().Dialog()->isVisible());
  progress.progressRange(0, 10);
  progress.progressPosition(3);
  EXPECT_EQ(progress.holder().Dialog()->bar()->value(), 3);
  EXPECT_FALSE(progress.progressAbortPressed());
  progress.holder().Dialog()->button(kIdcAbortOne)->click();
  EXPECT_TRUE(progress.progressAbortPressed());
  progress.progressClose();
  EXPECT_EQ(progress.holder().Dialog(), nullptr);
}

// ---- Value fields ----------------------------------------------------------------------------

struct FieldDialog {
  QWidget dialog;
  QLineEdit* edit;
  FieldDialog() : edit(new QLineEdit(&dialog)) { edit->setObjectName("2609"); }
};

TEST_F(DialogsTest, ValueFieldExchange) {
  struct Case {
    const char* text;
    bool ranged, isSigned;
    int32_t low, high;
    int allowEmpty;
    bool ok;
    uint32_t value;        // stored when ok
    const char* message;  // shown when not ok
  } cases[] = {
      {"15", true, false, 0, 15, 0, true, 15, ""},
      {"16", true, false, 0, 15, 0, false, 0, "パラメータに誤りがあります。"},
      {"", false, false, 0, 0, 0, false, 0, "パラメータが足りません。"},
      {"", false, false, 0, 0, 1, true, 0, ""},
      {"-1", true, true, -5, 5, 0, true, 0xFFFFFFFF, ""},
      {"-1", true, false, -5, 5, 0, false, 0, "パラメータに誤りがあります。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::string(c.ranged ? " ranged" : ""));
    ui.log.clear();
    dbgClearErrors();
    FieldDialog d;
    CExprValueEx v;
    v.ExprValueReset(0);
    v.ExprValueSetRadix(10);
    v.ExprValueSetWord(7);  // the old value
    v.allowEmpty = c.allowEmpty;
    if (c.isSigned) v.ExprValueSetSigned(1);
    if (c.ranged) v.ExprValueSetRange(uint32_t(c.low), uint32_t(c.high));
    d.edit->setText(c.text);
    CDataExchange dx{&d.dialog, true};
    const bool ok = DDX_ExprValueEx(dx, 2609, v);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(dx.failed, !c.ok);
    if (c.ok && c.text[0]) {
      EXPECT_EQ(v.ExprValueGetLowWord(), c.value);
    }
    if (!c.ok) {
      EXPECT_EQ(v.ExprValueGetLowWord(), 7u);  // a refused value is not stored
      ASSERT_FALSE(boxes().empty());
      EXPECT_NE(boxes().front().find(c.message), std::string::npos) << boxes().front();
    }
  }
  // Load shows an empty field while it was saved empty.
  FieldDialog d;
  CExprValue v;
  v.allowEmpty = 1;
  CDataExchange save{&d.dialog, true};
  ASSERT_TRUE(DDX_ExprValue(save, 2609, v));
  EXPECT_EQ(v.empty, 1u);
  d.edit->setText("junk");
  CDataExchange load{&d.dialog, false};
  DDX_ExprValue(load, 2609, v);
  EXPECT_EQ(d.edit->text(), "");
}

TEST_F(DialogsTest, ValueListsAndTextFields) {
  FieldDialog d;
  CValueList list;
  d.edit->setText("   ");
  CDataExchange dx{&d.dialog, true};
  EXPECT_FALSE(DDX_ValueList(dx, 2609, list));  // blanks only: empty, required
  list.header.allowEmpty = 1;
  CDataExchange dx2{&d.dialog, true};
  EXPECT_TRUE(DDX_ValueList(dx2, 2609, list));
  EXPECT_EQ(list.header.empty, 1u);
  // A disabled list is untouched both ways.
  CValueList kept;
  kept.ValueListAdd(5);
  d.edit->setText("garbage(");
  d.edit->setEnabled(false);
  CDataExchange dx3{&d.dialog, true};
  EXPECT_TRUE(DDX_ValueList(dx3, 2609, kept));
  EXPECT_EQ(kept.GetCount(), 1u);
  CDataExchange dx4{&d.dialog, false};
  DDX_ValueList(dx4, 2609, kept);
  EXPECT_EQ(d.edit->text(), "garbage(");
  d.edit->setEnabled(true);
  // Required text and file name.
  CTextField text;
  text.SetRequired();
  d.edit->setText("");
  CDataExchange dx5{&d.dialog, true};
  EXPECT_FALSE(DDX_RequiredText(dx5, 2609, text));
  CFileNameField file;
  d.edit->setText("prog.abs");
  CDataExchange dx6{&d.dialog, true};
  EXPECT_TRUE(DDX_FileNameText(dx6, 2609, file));
  EXPECT_EQ(file.text, "prog.abs");
}

// ---- Controls and utilities ------------------------------------------------------------------

TEST_F(DialogsTest, ColourListOrder) {
  const ColorEntry red{0x0000FF, 0}, blue{0xFF0000, 0}, black{0x000000, 0}, white{0xFFFFFF, 0};
  EXPECT_EQ(CColorListBox::CompareItem(blue, red), -1);  // equal sums: blue first
  EXPECT_EQ(CColorListBox::CompareItem(red, blue), 1);
  EXPECT_EQ(CColorListBox::CompareItem(red, red), 0);
  CColorListBox box;
  box.AddColorEntry(&white);
  box.AddColorEntry(&red);
  box.AddColorEntry(&black);
  box.AddColorEntry(&blue);
  ASSERT_EQ(box.count(), 4);
  EXPECT_EQ(box.EntryAt(0), &black);
  EXPECT_EQ(box.EntryAt(1), &blue);
  EXPECT_EQ(box.EntryAt(2), &red);
  EXPECT_EQ(box.EntryAt(3), &white);
}

TEST_F(DialogsTest, Utilities) {
  // Paste keeps 2048 of 3000 characters; the clipboard keeps them all.
  const std::string long3000(3000, 'x');
  CopyTextToClipboard(long3000);
  std::string pasted;
  PasteTextFromClipboard(pasted);
  EXPECT_EQ(pasted.size(), 2048u);
  EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 3000);

  EXPECT_EQ(GetFileKindExt(3), ".ABS");
  EXPECT_EQ(GetFileKindFilterId(15), 8426u);
  EXPECT_EQ(GetFileKindFilterId(14), 8428u);
  EXPECT_EQ(FileKindFilter(0), "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.sup)|*.sup|全てのﾌｧｲﾙ(*.*)|*.*|");
  EXPECT_EQ(LoadFileKindName(8), "ﾊﾞｲﾅﾘﾌｧｲﾙ");

  // A target with halfword and word access only: its back-end's table.
  const PqdiEntries bound = engPqdi();
  PqdiEntries halfAndWord = bound;
  halfAndWord.PqdiMemGetAccessWidthTbl = []() -> const uint32_t* {
    static const uint32_t widths[] = {2, 4, 0};
    return widths;
  };
  engSetPqdi(&halfAndWord);
  EXPECT_EQ(GetNextAccessSizeNameId(0), 9004u);  // even without byte access
  EXPECT_EQ(GetNextAccessSizeNameId(9004), 9006u);
  EXPECT_EQ(GetNextAccessSizeNameId(9008), 0u);
  EXPECT_EQ(GetAccessSizeNameId(1), 0u);
  EXPECT_EQ(GetAccessSizeNameId(4), 9008u);
  EXPECT_EQ(CoreString(GetSizeNameId(1)), "ﾊｰﾌﾜｰﾄﾞ");
  engSetPqdi(&bound);

  EXPECT_EQ(PathToFileName("abc"), "abc");
  EXPECT_EQ(PathToFileName("C:\\dir\\"), "");
  EXPECT_EQ(QuotePath("\"open"), "\"open");
  EXPECT_EQ(QuotePath("a b"), "\"a b\"");
  std::string rel;
  MakeRelativePath("C:\\work\\src\\a.c", rel, "C:\\work\\obj");
  EXPECT_EQ(rel, "..\\src\\a.c");
  std::string abs;
  EXPECT_EQ(MakeAbsolutePath("..\\inc\\x.h", abs, "C:\\work\\src"), 1);
  EXPECT_EQ(abs, "C:\\work\\inc\\x.h");
  EXPECT_EQ(MakeAbsolutePath("x", abs, ""), 0);

  I64Value free{};
  EXPECT_EQ(GetDiskFreeBytes(::testing::TempDir() + "/x", &free), 0);
  EXPECT_TRUE(free.low != 0 || free.high != 0);
  std::string root;
  GetToolRoot(root);
  EXPECT_EQ(root.back(), '/');
  const int off[4] = {-100, -100, -10, -10};
  EXPECT_EQ(IsRectOffScreen(off), 1);
  const int on[4] = {0, 0, 100, 100};
  EXPECT_EQ(IsRectOffScreen(on), 0);

  // The sheet buttons.
  QWidget sheet;
  for (const char* id : {"1", "2", "9", "12321"}) (new QPushButton(id, &sheet))->setObjectName(id);
  sheet.findChild<QPushButton*>("9")->setGeometry(300, 10, 50, 20);
  sheet.findChild<QPushButton*>("12321")->setGeometry(360, 10, 50, 20);
  EXPECT_EQ(MoveSheetButtons(&sheet), 0);
  EXPECT_EQ(sheet.findChild<QPushButton*>("2")->geometry(), QRect(300, 10, 50, 20));
  EXPECT_EQ(sheet.findChild<QPushButton*>("1")->geometry(), QRect(360, 10, 50, 20));
  delete sheet.findChild<QPushButton*>("9");
  EXPECT_EQ(MoveSheetButtons(&sheet), -1);

  // The platform's sheet: Apply hidden, OK and Cancel kept; without one of
  // its buttons the modal run answers 0 and never shows the sheet.
  kzui::PropertySheet platform("sheet");
  kzui::PropertyPage page("page");
  platform.add_page(&page);
  EXPECT_EQ(MoveSheetButtons(&platform), 0);
  EXPECT_TRUE(platform.button(kzui::kIdApplyNow)->isHidden());
  EXPECT_FALSE(platform.button(kzui::kIdOk)->isHidden());
  EXPECT_FALSE(platform.button(kzui::kIdCancel)->isHidden());
  bool shown = false;
  ShowWatch watch(&platform, &shown);
  EXPECT_EQ(DoModalMovedSheet(platform), 2);
  EXPECT_TRUE(shown);
  shown = false;
  kzui::PropertySheet broken("broken");
  ShowWatch brokenWatch(&broken, &shown);
  delete broken.button(kzui::kIdApplyNow);
  EXPECT_EQ(MoveSheetButtons(&broken), -1);
  EXPECT_EQ(DoModalMovedSheet(broken), 0);
  EXPECT_FALSE(shown);
}

// ---- File dialogs and choosers ---------------------------------------------------------------

TEST_F(DialogsTest, FileDialogs) {
  CFileSaveBinDlg save(FileKindFilter(8), "");
  EXPECT_EQ(save.HelpContext(), 0x20000u + 2100);
  EXPECT_EQ(save.findChild<QLabel*>("2608")->text(), QString::fromUtf8("開始ｱﾄﾞﾚｽ(&A):"));
  save.NameEdit()->setText("/tmp/out.bin");
  save.findChild<QLineEdit*>("2609")->setText("H'100");
  save.findChild<QLineEdit*>("2611")->setText("(((");
  EXPECT_FALSE(save.Accept());  // the end address does not evaluate: the dialog stays
  dbgClearErrors();
  save.findChild<QLineEdit*>("2611")->setText("H'1FF");
  EXPECT_TRUE(save.Accept());
  EXPECT_EQ(save.m_end.ExprValueGetAddress().offset, 0x1FFu);

  // The load-module dialog on a target without binary loading.
  DebSettingHooksOf().commandEnabled = [](uint32_t id) { return id == 35203 ? 0 : 1; };
  core->debSetting.debugType = kDebEmulator;
  CFileLoadAbsDlg abs(FileKindFilter(3), "");
  abs.OnInitDialog();
  EXPECT_TRUE(abs.findChild<QCheckBox*>("2618")->isChecked());
  EXPECT_FALSE(abs.findChild<QCheckBox*>("2618")->isEnabled());
  EXPECT_TRUE(abs.findChild<QCheckBox*>("2619")->isHidden());
  DebSettingHooksOf().commandEnabled = nullptr;

  // The chooser remembers the chosen file's folder.
  const std::string dir = ::testing::TempDir();
  CDebFileDlg::SetRunner([&](CDebFileDlg& d) {
    d.NameEdit()->setText(QString::fromStdString(dir + "a.abs"));
    return d.Accept();
  });
  std::string path;
  int info = -1, map = -1, demand = -1;
  AskAbsoluteFile(&path, &info, &map, &demand);
  EXPECT_EQ(path, dir + "a.abs");
  EXPECT_EQ(GetInitDir(kDirAbsolute), dir);
  CDebFileDlg::SetRunner([](CDebFileDlg&) { return false; });
  EXPECT_EQ(SelectLoggingFile(&path), -1);
  EXPECT_EQ(path, "");
  CDebFileDlg::SetRunner(nullptr);

  // A cancelled font choice empties the face.
  kzui::ScriptedCommonDialogs fake;
  fake.fonts.push_back(std::nullopt);
  int size = 100;
  std::string face = "Mono";
  ChooseWindowFont(&size, &face);
  EXPECT_EQ(size, 100);
  EXPECT_EQ(face, "");
}

// The command operations' seam: the choosers answer with the chosen name
// (and their options), Cancel gives 0; the fonts start from the kind's
// font and answer only a change; the find dialog opens with the text; any
// other dialog goes to the instance replaced.
TEST_F(DialogsTest, FrameworkDialogsBehindTheSeam) {
  struct Fallback : DebDialogs {
    int Show(DebDialog which, DebDialogData&) override {
      asked.push_back(int(which));
      return 1;
    }
    std::vector<uint32_t> EnvSheetPages() override { return {35707}; }
    std::vector<int> asked;
  } fallback;
  DebFrameworkDialogs dialogs(&fallback);
  const std::string dir = ::testing::TempDir();
  std::string answer = dir + "main.c";
  CDebFileDlg::SetRunner([&](CDebFileDlg& d) {
    if (answer.empty()) return false;
    d.NameEdit()->setText(QString::fromStdString(answer));
    return d.Accept();
  });
  DebDialogData d;
  EXPECT_EQ(dialogs.Show(DebDialog::SourceFile, d), 1);
  EXPECT_EQ(d.text, dir + "main.c");
  answer = dir + "prog.abs";
  d = DebDialogData{};
  d.options = 2;
  EXPECT_EQ(dialogs.Show(DebDialog::LoadModule, d), 1);
  EXPECT_EQ(d.text, dir + "prog.abs");
  EXPECT_EQ(d.options, 2);  // automatic map only, as the dialog starts
  answer.clear();
  d = DebDialogData{};
  EXPECT_EQ(dialogs.Show(DebDialog::SetupSave, d), 0);
  EXPECT_EQ(dialogs.Show(DebDialog::LoggingFile, d), 0);
  EXPECT_EQ(d.text, "");
  CDebFileDlg::SetRunner(nullptr);

  kzui::ScriptedCommonDialogs fake;
  core->debSetting.SetWndFont(kWndWatch1, 140, "Mono", nullptr);
  QFont chosen("Courier");
  chosen.setPointSize(12);
  fake.fonts.push_back(chosen);
  d = DebDialogData{};
  d.id = kWndWatch1;
  EXPECT_EQ(dialogs.Show(DebDialog::ListFont, d), 1);
  EXPECT_EQ(d.value, 12);
  EXPECT_EQ(d.text2, "Courier");
  QFont same("Mono");
  same.setPointSize(14);
  fake.fonts.push_back(same);
  EXPECT_EQ(dialogs.Show(DebDialog::TextFont, d), 0);  // not changed
  fake.fonts.push_back(std::nullopt);
  EXPECT_EQ(dialogs.Show(DebDialog::TextFont, d), 0);  // cancelled

  d = DebDialogData{};
  d.text = "needle";
  EXPECT_EQ(dialogs.Show(DebDialog::FindText, d), 1);
  ASSERT_NE(FindReplaceMgr().FindDialog(), nullptr);
  EXPECT_EQ(FindReplaceMgr().FindDialog()->GetFindString(), "needle");
  FindReplaceMgr().FindMgrDeleteDialogs();

  EXPECT_EQ(dialogs.Show(DebDialog::Jump, d), 1);
  EXPECT_EQ(fallback.asked, std::vector<int>{int(DebDialog::Jump)});
  // The environment sheet is the framework's own: its pages, none where no
  // command is enabled, never the instance replaced.
  EXPECT_EQ(dialogs.EnvSheetPages(), std::vector<uint32_t>{});
}

// The colour dialog stores a changed colour on OK (row 2: the register
// window's changed values) and leaves the others as they were.
TEST_F(DialogsTest, ColourDialogStoresAChange) {
  kzui::ScriptedCommonDialogs fake;
  fake.colours.push_back(0x123456u);
  const uint32_t pc = core->debSetting.srcPcColor;
  kzui::push_modal_hook([](QDialog* d) {
    auto* list = kzui::find_control_as<QListWidget>(d, 3539);
    ASSERT_NE(list, nullptr);
    list->setCurrentRow(2);
    kzui::find_control_as<QPushButton>(d, 3540)->click();
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  CColorSetDlg dialog;
  EXPECT_EQ(dialog.do_modal(), kzui::kIdOk);
  EXPECT_EQ(core->debSetting.regChangeColor, 0x123456u);
  EXPECT_EQ(core->debSetting.srcPcColor, pc);
}

// The radix page: a stored radix outside 2, 8, 10, 16 is kept as 16 and
// shown as hexadecimal; decimal chosen is applied as 10, and the source
// lines hidden reach the target.
TEST_F(DialogsTest, RadixPageAndSourceDisplay) {
  core->debSetting.SetRadix(12);
  EXPECT_EQ(core->debSetting.GetRadix(), 16);
  ScriptDlgEngine engine;
  std::string error;
  ASSERT_TRUE(engine.Load("type 1\nenabled 35715\n", &error)) << error;
  DlgEngineInstall(&engine);
  kzui::push_modal_hook([](QDialog* d) {
    EXPECT_TRUE(kzui::find_control_as<QRadioButton>(d, 3731)->isChecked());
    EXPECT_TRUE(kzui::find_control_as<QRadioButton>(d, 3736)->isChecked());
    kzui::find_control_as<QRadioButton>(d, 3732)->click();
    kzui::find_control_as<QRadioButton>(d, 3737)->click();
    kzui::find_control_as<QPushButton>(d, kzui::kIdOk)->click();
  });
  CSetupEnvSheet sheet(8146, nullptr);
  EXPECT_EQ(sheet.do_modal(), kzui::kIdOk);
  EXPECT_EQ(core->debSetting.GetRadix(), 10);
  EXPECT_NE(engine.TakeLog().find("| utSetSourceDisplay 0\n"), std::string::npos);
  // The default radix is the process's: back to hexadecimal for the others.
  core->debSetting.SetRadix(16);
  DlgEngineInstall(nullptr);
}

// The event page keeps the mode it applied: a second Apply with the same
// choice sends nothing to the target.
TEST_F(DialogsTest, EventPageKeepsTheModeApplied) {
  ScriptDlgEngine engine;
  std::string error;
  ASSERT_TRUE(engine.Load("type 0\nmonitor 356\nextra 1\neventmode 0\nenabled 35710\n", &error)) << error;
  DlgEngineInstall(&engine);
  {
    CSetupEnvSheet sheet(8146, nullptr);
    ASSERT_EQ(sheet.page_count(), 1);
    sheet.show();
    kzui::find_control_as<QRadioButton>(&sheet.m_evtPage, 3858)->click();
    EXPECT_EQ(PendingEventMode, 2u);
    engine.TakeLog();
    EXPECT_TRUE(sheet.apply_pages());
    EXPECT_NE(engine.TakeLog().find("| utSetEventMode 2\n"), std::string::npos);
    EXPECT_TRUE(sheet.apply_pages());
    const std::string again = engine.TakeLog();
    EXPECT_EQ(again.find("utSetEventMode"), std::string::npos) << again;
    EXPECT_EQ(again.find("utCancelExt"), std::string::npos) << again;
  }
  PendingEventMode = 0;
  DlgEngineInstall(nullptr);
}

TEST_F(DialogsTest, FindManager) {
  CFindReplaceMgr mgr;
  int next = 0, previous = 0, all = 0;
  mgr.Commands().findNext = [&] { return ++next, 0; };
  mgr.Commands().findPrevious = [&] { return ++previous, 0; };
  mgr.Commands().replaceAll = [&] { return ++all, 0; };
  mgr.SetFindText("last");
  mgr.FindMgrShowFindDialog(1);
  CFindReplaceDialog* dlg = mgr.FindDialog();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->GetFindString(), "last");
  EXPECT_TRUE(dlg->SearchDown());
  // The second request only raises the dialog: its text stays.
  dlg->findChild<QLineEdit*>("1152")->setText("typed");
  mgr.SetFindText("other");
  mgr.FindMgrShowFindDialog(1);
  EXPECT_EQ(mgr.FindDialog(), dlg);
  EXPECT_EQ(dlg->GetFindString(), "typed");
  dlg->PressFindNext();
  EXPECT_EQ(next, 1);
  EXPECT_EQ(mgr.FindText(), "typed");
  mgr.FindMgrOnFindReplace(kFrFindNext, dlg);  // up
  EXPECT_EQ(previous, 1);
  EXPECT_EQ(mgr.SearchDown(), 0);
  mgr.FindMgrOnFindReplace(kFrReplaceAll | kFrDown, dlg);
  EXPECT_EQ(all, 1);
  EXPECT_EQ(mgr.SearchDown(), 0);  // replace all leaves the direction
  dlg->reject();
  EXPECT_EQ(mgr.FindDialog(), nullptr);
  // The tool dialogs of a session.
  mgr.FindMgrCreateDialogs();
  ASSERT_NE(mgr.Tool(1), nullptr);
  EXPECT_EQ(mgr.Tool(1)->windowTitle(), QString::fromUtf8("比較"));
  mgr.SetToolOpen(1, 1);
  mgr.FindMgrSessionOpen();
  EXPECT_EQ(mgr.ToolOpen(1), 0);
  EXPECT_EQ(mgr.SearchDown(), 1);
  mgr.FindMgrDeleteDialogs();
  EXPECT_EQ(mgr.Tool(1), nullptr);
}

}  // namespace

namespace {

// Under Xvfb (KZ_SCREENSHOT_DIR set by tests/screenshot-test): the abort
// dialog, the binary save dialog and the find dialog saved as pictures.
TEST_F(DialogsTest, Screenshots) {
  const char* dir = std::getenv("KZ_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "only under Xvfb";
  const std::string d = dir;
  CProgressHolder holder;
  ASSERT_EQ(holder.Open(CoreString(9035), 0), 0);
  holder.CheckAbort(1);
  holder.SetRange(0, 10);
  holder.SetPos(4);
  QApplication::processEvents();
  EXPECT_TRUE(holder.Dialog()->grab().save(QString::fromStdString(d + "/abort.png")));
  holder.Destroy();
  CFileSaveBinDlg save(FileKindFilter(8), "image.bin");
  save.show();
  QApplication::processEvents();
  EXPECT_TRUE(save.grab().save(QString::fromStdString(d + "/savebin.png")));
  CFindReplaceMgr mgr;
  mgr.SetFindText("main");
  mgr.FindMgrShowFindDialog(1);
  QApplication::processEvents();
  EXPECT_TRUE(mgr.FindDialog()->grab().save(QString::fromStdString(d + "/find.png")));
}

}  // namespace
