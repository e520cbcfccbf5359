// The find-in-files dialog offscreen over an editor of our own that writes
// its hits into the result file it is given: where that file is, the
// dialog without an active view, the Find button's rules, the folder
// browse, and a result file the editor took away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzanalyser/app.h"
#include "kzchk/app.h"
#include "kzchkui/find_in_files.h"
#include "kzchkui/frame.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"
#include "kzui/services.h"

namespace find_in_files_test {

// Returns the one application object a process may have, creating it on first use only if none
// exists yet. QApplication keeps referring to argc and argv, so they are static and outlive the
// call.
QApplication& qt_app() {
  static int argc = 1;
  static char name[] = "kz_chkui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
  (void)app;
  return *static_cast<QApplication*>(QApplication::instance());
}

// Writes one hit line per call into the result file, or removes it.
struct WritingEditor : kzchkui::FindEditor {
  // The test sets the selection and the lines before the search; result_path is filled by the
  // search and read afterwards.
  std::string selection, result_path, lines = "x.c(1) : hit\n";
  bool remove = false;
  std::string SelText() override { return selection; }
  int32_t FindAtFiles(const std::string&, const std::string&, const std::string&, bool, bool,
                      const std::string& path) override {
    result_path = path;
    // The comma operator removes the file first and then returns 0, while the path above stays
    // recorded in both cases.
    if (remove) return std::remove(path.c_str()), 0;
    // The unnamed stream closes here, so the dialog reads a complete file after the return.
    std::ofstream(path, std::ios::binary) << lines;
    return 1;
  }
};

// The registry is declared before the application that is built on it, so it is also destroyed
// after it.
class FindInFiles : public ::testing::Test {
 protected:
  // The Qt application must exist before widgets are made. The work folder is created before
  // temp_dir names it, and the texts are loaded last because they need the finished application
  // object.
  void SetUp() override {
    qt_app();
    dir_ = std::filesystem::current_path() /
           ("find_in_files_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "work");
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    app_ = std::make_unique<kzchk::CheckerApp>(*registry_, kzsys::tool_root(), (dir_ / "data").string());
    app_->temp_dir = (dir_ / "work").string();
    kzchkui::texts().Load(app_->tool_root, false, app_.get());
  }
  void TearDown() override {
    app_.reset();
    // After a failure the folder stays, so that its contents can be examined.
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  QComboBox* box(kzchkui::CFindInFilesDlg& d, int id) { return kzui::find_control_as<QComboBox>(&d, id); }
  bool find_enabled(kzchkui::CFindInFilesDlg& d) { return kzui::find_control(&d, kzchkui::kFifFind)->isEnabled(); }
  std::filesystem::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
  std::unique_ptr<kzchk::CheckerApp> app_;
};

TEST_F(FindInFiles, TheResultFileIsTheRunsOwnAndGoesOnceRead) {
  WritingEditor editor;
  editor.selection = "hit";
  // The hit ends in blanks and CR LF to exercise the trimming. The 600 characters are split into
  // 511 and 89.
  editor.lines = "x.c(1) : hit   \r\n" + std::string(600, 'y') + "\n";
  kzchkui::CFindInFilesDlg d(*app_, [&editor] { return &editor; });
  d.show();
  // The editor's selection becomes the find string, which is also why Find is enabled without any
  // typing.
  EXPECT_EQ(box(d, kzchkui::kFifText)->currentText(), "hit");
  EXPECT_TRUE(find_enabled(d));
  d.RunFind();
  EXPECT_EQ(std::filesystem::path(editor.result_path).parent_path(), dir_ / "work");
  EXPECT_FALSE(std::filesystem::exists(editor.result_path));
  // Trailing blanks go; a line longer than 511 characters comes in pieces.
  const std::vector<std::string>& log = app_->log.lines();
  // Two lines come from the run itself, before the results: one hit and two pieces of the long
  // line make five.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2], "x.c(1) : hit");
  EXPECT_EQ(log[3], std::string(511, 'y'));
  EXPECT_EQ(log[4], std::string(89, 'y'));
}

TEST_F(FindInFiles, ATakenResultFileListsNothingButTheHistoriesMoveOn) {
  WritingEditor editor;
  editor.remove = true;
  kzchkui::CFindInFilesDlg d(*app_, [&editor] { return &editor; });
  d.show();
  box(d, kzchkui::kFifText)->setEditText("gone");
  d.RunFind();
  // The same two lines as in a run with hits, and nothing after them; the absent file adds no
  // line.
  EXPECT_EQ(app_->log.lines().size(), 2u);
  EXPECT_EQ(app_->profile().get_string("Editor\\Find\\String", "Index#0"), "gone");
}

TEST_F(FindInFiles, WithoutAnActiveViewNoDefaultsAndFindDoesNothing) {
  app_->log.AppendLine("kept");
  // The callback returns null, which is how the dialog learns that no view is active.
  kzchkui::CFindInFilesDlg d(*app_, [] { return nullptr; });
  d.show();
  EXPECT_EQ(box(d, kzchkui::kFifPattern)->currentText(), "");
  EXPECT_EQ(box(d, kzchkui::kFifFolder)->currentText(), "");
  box(d, kzchkui::kFifText)->setEditText("x");
  // The button follows the find string alone, so it is enabled even without a view. The click is
  // what has no effect.
  EXPECT_TRUE(find_enabled(d));
  kzui::find_control_as<QPushButton>(&d, kzchkui::kFifFind)->click();
  EXPECT_EQ(app_->log.lines(), std::vector<std::string>{"kept"});
  // The default "none" comes back, so the click did not write a history entry either.
  EXPECT_EQ(app_->profile().get_string("Editor\\Find\\String", "Index#0", "none"), "none");
}

TEST_F(FindInFiles, FindFollowsTheFindStringAndTheFolderBrowseSetsTheFolder) {
  // Stored before the dialog is built, so that its list has one entry to choose. With no selection
  // in the editor the field itself still starts empty.
  app_->profile().write_string("Editor\\Find\\String", "Index#0", "first");
  WritingEditor editor;
  kzchkui::CFindInFilesDlg d(*app_, [&editor] { return &editor; });
  d.show();
  QComboBox* text = box(d, kzchkui::kFifText);
  EXPECT_EQ(text->currentText(), "");
  EXPECT_FALSE(find_enabled(d));
  // Editing the folder asks the find string again.
  box(d, kzchkui::kFifFolder)->setEditText("C:\\other");
  EXPECT_FALSE(find_enabled(d));
  // Choosing an entry of the list: its text decides.
  text->setCurrentIndex(0);
  // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test emits
  // it itself.
  emit text->activated(0);
  EXPECT_TRUE(find_enabled(d));
  text->setEditText("");
  EXPECT_FALSE(find_enabled(d));

  // The browser's title is the dialog's own text (65435); it starts in the
  // folder of the field.
  struct TitledDialogs : kzui::ScriptedCommonDialogs {
    // Records the title and start folder of each call, then leaves the answer to the scripted base
    // class.
    std::vector<std::pair<QString, QString>> asked;
    std::optional<QString> choose_folder(QWidget* parent, const QString& title, const QString& start) override {
      asked.emplace_back(title, start);
      return ScriptedCommonDialogs::choose_folder(parent, title, start);
    }
  } dialogs;
  // The answers are used in order: the first click gets the work folder and the second gets no
  // value, which means cancelled.
  dialogs.folders.push_back(QString((dir_ / "work").string().c_str()));
  dialogs.folders.push_back(std::nullopt);
  QPushButton* browse = kzui::find_control_as<QPushButton>(&d, kzchkui::kFifBrowse);
  browse->click();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].first, kzchkui::T(65435));
  EXPECT_EQ(dialogs.asked[0].first, "Choose the folder to search.");
  EXPECT_EQ(box(d, kzchkui::kFifFolder)->currentText().toStdString(), (dir_ / "work").string());
  browse->click();  // cancelled: the folder stays
  ASSERT_EQ(dialogs.asked.size(), 2u);
  // The second browse starts from the folder chosen in the first, so the start is read from the
  // field at each click.
  EXPECT_EQ(dialogs.asked[1].second.toStdString(), (dir_ / "work").string());
  EXPECT_EQ(box(d, kzchkui::kFifFolder)->currentText().toStdString(), (dir_ / "work").string());
}

}  // namespace find_in_files_test
