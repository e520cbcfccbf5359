// The editor settings sheet and the keyword dialog, driven through their
// controls with the framework's scripted boxes and choosers.
#include "kzanaintedit/editor_sheet.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <filesystem>
#include <fstream>

#include "kzanaintedit/colour_swatch.h"
#include "kzanaintedit/keyword_files.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"
#include "kzui/services.h"

namespace kzanaintedit {
namespace {

namespace fs = std::filesystem;
const char* const kSheetHeader = "[YiiEd EXTENDED KEYWORD_FILE]";

// Gives each test its own temporary folder holding the user data, the registry and the tool root,
// so nothing is read from or written to the real user's settings.
class EditorSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name into this buffer, so it must be an array and not a pointer to
    // a literal.
    char tmpl[] = "/tmp/kz_edsheet_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_data_ = kztest::env_or_empty("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    // Made after XDG_DATA_HOME points into the temporary folder, so the data folder can't be
    // resolved to the user's own.
    reg_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    profile_ = std::make_unique<kzsettings::Profile>(*reg_, "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer");
    fs::create_directories(dir_ / "root/lib");
    host_.settings = &rec_;
    host_.tool_root = (dir_ / "root").string();
    host_.profile = profile_.get();
    // Message 2659 is the keyword file header. Any other id comes back as its number and a
    // placeholder, so a check such as "[2662] int" proves both which message was shown and its
    // argument. The second "%1" is appended after arg() so that it survives.
    host_.text = [](int id) {
      return id == 2659 ? QString::fromLatin1(kSheetHeader) : QStringLiteral("[%1] ").arg(id) + QStringLiteral("%1");
    };
  }
  void TearDown() override {
    ::setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
    fs::remove_all(dir_);
  }
  // Runs the sheet; steps runs inside it.
  int run(const std::function<void(CIntEditorSheet&)>& steps) {
    // The hook has to be queued before do_modal, which blocks until the sheet closes. If the steps
    // leave the sheet open, it is cancelled so that a failing test doesn't hang.
    CIntEditorSheet sheet(nullptr, host_);
    kzui::push_modal_hook([&](QDialog*) {
      steps(sheet);
      if (sheet.isVisible()) click(&sheet, kzui::kIdCancel);
    });
    return sheet.do_modal();
  }
  static void click(QWidget* w, int id) { kzui::find_control_as<QAbstractButton>(w, id)->click(); }
  static void ok(QWidget* w) { click(w, kzui::kIdOk); }
  std::string data(const char* name) { return kztest::read_file(dir_ / "data/kzsuite" / name); }
  fs::path dir_;
  std::string old_data_;
  std::unique_ptr<kzsettings::Registry> reg_;
  std::unique_ptr<kzsettings::Profile> profile_;
  kzanalyser::IntEditorSettings rec_;
  IntEditorHost host_;
};

TEST_F(EditorSheet, APageNeverShownLeavesItsSettingsAndThePageIsRemembered) {
  // Index 1 opens the sheet on its second page, so the first page's controls are never made. OK
  // must then not overwrite that page's settings with values from controls that don't exist.
  profile_->write_int("StartUp", "IndexIntEdit", 1);
  rec_.nTabNum = 3;
  rec_.bEOF = 1;
  rec_.bCKey = 1;
  const kzanalyser::IntEditorSettings before = rec_;
  EXPECT_EQ(run([&](CIntEditorSheet& s) {
              EXPECT_EQ(s.active_index(), 1);
              EXPECT_FALSE(s.page1()->created());
              click(s.page2(), 889);  // C keywords off
              ok(&s);
            }),
            kzui::kIdOk);
  EXPECT_EQ(rec_.nTabNum, 3);
  EXPECT_EQ(rec_.bEOF, 1);
  EXPECT_EQ(rec_.bCKey, 0);
  // With the one intended change put back, the whole record must equal the copy, which shows that
  // no other field moved.
  rec_.bCKey = 1;
  EXPECT_EQ(rec_, before);
  // The default user function file was made in the user's data folder.
  EXPECT_EQ(host_.user_func_file, (dir_ / "data/kzsuite/FuncDefKWFileEx.txt").string());
  EXPECT_EQ(data("FuncDefKWFileEx.txt"), std::string(kSheetHeader) + "\n");
  // The profile holds the path in its converted form, while host_ keeps the native one.
  EXPECT_EQ(profile_->get_string("IntEditor\\PAGE2", "UserFuncFile", ""), kzsys::from_native(host_.user_func_file));
  EXPECT_EQ(profile_->get_int("StartUp", "IndexIntEdit", -1), 1);
}

TEST_F(EditorSheet, APickedColourGoesOnTheSwatchAndIntoTheRecordOnOk) {
  rec_.colEOF = 0x000000FF;
  rec_.nTabNum = 4;
  kzui::ScriptedCommonDialogs choosers;
  // Answers are used in order: the first chooser picks a colour, the second is cancelled.
  choosers.colours.push_back(0x00123456);
  choosers.colours.push_back(std::nullopt);
  EXPECT_EQ(run([&](CIntEditorSheet& s) {
              auto* swatch = kzui::find_control_as<CColorSwatchButton>(s.page1(), 1201);
              EXPECT_EQ(swatch->color, 0xFFu);
              swatch->click();
              EXPECT_EQ(swatch->color, 0x123456u);
              // The face shows it, border included.
              const QImage face = swatch->grab().toImage();
              // Red is the low byte of the stored colour, so 0x123456 shows as red 0x56, green
              // 0x34, blue 0x12. Both the corner and the centre are sampled.
              EXPECT_EQ(face.pixelColor(0, 0), QColor(0x56, 0x34, 0x12));
              EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2), QColor(0x56, 0x34, 0x12));
              kzui::find_control_as<QAbstractButton>(s.page1(), 1202)->click();  // cancelled
              click(s.page1(), 1112);  // tab 8
              ok(&s);
            }),
            kzui::kIdOk);
  EXPECT_EQ(rec_.colEOF, 0x123456);
  EXPECT_EQ(rec_.nTabNum, 8);
  // Still 0, since the cancelled chooser gave no colour to store.
  EXPECT_EQ(rec_.colLine, 0);
  CColorSwatchButton fresh;
  EXPECT_EQ(fresh.color, 0u);  // a new button paints black
}

TEST_F(EditorSheet, KeywordDialogDefaultsSortsAndKeepsTheUserListsOrder) {
  // The shipped files differ from the built-in defaults, so the results show whether Default took
  // the built-in words or read these files.
  std::ofstream(dir_ / "root/lib/ExtKWFileEx.txt") << kSheetHeader << "\nmine\n";
  for (int k = 0; k < 3; ++k)
    CreateKeywordFile((dir_ / "root/lib" / KeywordFileName(k)).string(), kSheetHeader, {"shipped"});
  kzui::ScriptedMessageBox boxes;
  EXPECT_EQ(run([&](CIntEditorSheet& s) {
              s.set_active_page(1);
              // Queued before the click on 1214 below, because that click opens the dialog and
              // doesn't return until it is closed.
              kzui::push_modal_hook([&](QDialog* d) {
                EXPECT_EQ(d->objectName(), "725");
                auto* kinds = kzui::find_control_as<QComboBox>(d, 1220);
                auto* edit = kzui::find_control_as<QLineEdit>(d, 1215);
                auto* box = kzui::find_control_as<QListWidget>(d, 1216);
                EXPECT_EQ(kinds->currentIndex(), 1);  // "nLanguage" absent: 1
                // Pressed while kind 1 is showing, yet the checks on kinds 0 and 3 below expect
                // them to be reset too: Default covers the lists that are not on view.
                click(d, 1221);                        // Default
                kinds->setCurrentIndex(0);
                // Qt emits activated only for a user's choice, not for setCurrentIndex, so the
                // test sends it by hand.
                emit kinds->activated(0);
                // The number of built-in C words; the shipped file would have given one.
                EXPECT_EQ(box->count(), 43);
                edit->setText("int");
                // The answer must be waiting before the click, since the message box opens and
                // closes inside it.
                boxes.answer(kzui::kIdOk);
                click(d, 1217);  // a duplicate: 2662, its row selected
                EXPECT_EQ(boxes.asked().back().text, "[2662] int");
                EXPECT_EQ(box->currentItem()->text(), "int");
                edit->setText("Int");
                click(d, 1217);  // another case is another keyword
                EXPECT_EQ(box->count(), 44);
                kinds->setCurrentIndex(4);
                emit kinds->activated(4);
                for (const char* w : {"zeta", "alpha", "mid"}) {
                  edit->setText(w);
                  click(d, 1217);
                }
                // Row 2 is "mid". Once it is deleted, "alpha" in row 1 is last and takes the
                // selection.
                box->setCurrentRow(2);
                click(d, 1219);  // Delete the last: the new last row
                EXPECT_EQ(box->currentRow(), 1);
                ok(d);
              });
              click(s.page2(), 1214);
              ok(&s);
            }),
            kzui::kIdOk);
  // The C list is saved sorted without regard to case, with "Int" right after "int" because the
  // sort is stable.
  std::vector<std::string> c = DefaultKeywords(0);
  c.push_back("Int");
  SortKeywordsNoCase(c);
  std::string want = std::string(kSheetHeader) + "\n";
  for (const std::string& w : c) want += w + "\n";
  EXPECT_EQ(data("CKWFileEx.txt"), want);
  EXPECT_EQ(data("ExtKWFileEx.txt"), std::string(kSheetHeader) + "\n");  // Default emptied it
  // The user list is written in the order of entry: sorting would have put "alpha" before "zeta".
  EXPECT_EQ(data("FuncDefKWFileEx.txt"), std::string(kSheetHeader) + "\nzeta\nalpha\n");
  // Saving goes to the user's data folder, so the shipped files must be unchanged.
  EXPECT_EQ(kztest::read_file(dir_ / "root/lib/ExtKWFileEx.txt"), std::string(kSheetHeader) + "\nmine\n");
  EXPECT_EQ(kztest::read_file(dir_ / "root/lib/CKWFileEx.txt"), std::string(kSheetHeader) + "\nshipped\n");
  // The kind last on view is remembered for the next opening.
  EXPECT_EQ(profile_->get_int("IntEditor", "nLanguage", -1), 4);
}

// Three files are offered in turn. The first bears a standard name exactly and the second lacks
// the header, so both are refused. The third is accepted, although its name is a standard one in
// other letters and its header is in lower case: the name check minds case, the header check
// doesn't.
TEST_F(EditorSheet, AStandardFileIsNoUserFunctionFileButTheSameNameInOtherLettersIs) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  std::ofstream(dir_ / "a/CKWFileEx.txt") << kSheetHeader << "\n";
  std::ofstream(dir_ / "b/ckwfileex.txt") << "[yiied extended keyword_file]\nf\n";
  std::ofstream(dir_ / "b/plain.txt") << "f\n";
  rec_.bUserFunc = 1;
  kzui::ScriptedCommonDialogs choosers;
  for (const char* p : {"a/CKWFileEx.txt", "b/plain.txt", "b/ckwfileex.txt"})
    choosers.files.push_back({true, {QString::fromStdString((dir_ / p).string())}, 1});
  kzui::ScriptedMessageBox boxes;
  // One answer for each of the two refusals expected.
  boxes.answer(kzui::kIdOk);
  boxes.answer(kzui::kIdOk);
  EXPECT_EQ(run([&](CIntEditorSheet& s) {
              s.set_active_page(1);
              auto* edit = kzui::find_control_as<QLineEdit>(s.page2(), 1280);
              // Each click takes the next file from the queue, so the edit box ends up with the
              // third.
              for (int i = 0; i < 3; ++i) click(s.page2(), 1281);
              EXPECT_EQ(edit->text().toStdString(), (dir_ / "b/ckwfileex.txt").string());
              ok(&s);
            }),
            kzui::kIdOk);
  // An ASSERT, because the lines below index into the list and would read past its end if a
  // message were absent.
  ASSERT_EQ(boxes.asked().size(), 2u);
  EXPECT_EQ(boxes.asked()[0].text.toStdString(), "[2661] " + (dir_ / "a/CKWFileEx.txt").string());
  EXPECT_EQ(boxes.asked()[1].text.toStdString(), "[2661] " + (dir_ / "b/plain.txt").string());
  EXPECT_EQ(host_.user_func_file, (dir_ / "b/ckwfileex.txt").string());
}

}  // namespace
}  // namespace kzanaintedit
