// The outside editor list in the settings (both policies) and its dialog:
// Add's checks in order, Modify, Delete, OK's checks and rebuild, the
// command's removal of missing programs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzanaexted/ext_editor_list.h"
#include "kzanaexted/report_list.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzui/services.h"

namespace kzexted {
namespace {

namespace fs = std::filesystem;

// Runs the editor list and its dialog against a temporary folder that holds a settings registry
// and two small program files, made anew for each test. Profiles opened on that registry choose
// the policy's key, and text() puts a message's id into its text so that a box can be recognised.
// A dialog test fills the list, calls PresetFromList, pushes a modal hook and only then calls
// do_modal. The hook works the controls by id and ends by pressing OK or Cancel; afterwards the
// test examines the list that the dialog was given.
class ExtEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kz_anaexted_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    reg_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    fs::create_directories(dir_ / "bin");
    // Neither file is given execute permission, yet the tests expect both to be accepted as
    // programs.
    std::ofstream(dir_ / "bin/ed") << "#!/bin/sh\n";
    std::ofstream(dir_ / "bin/vi") << "#!/bin/sh\n";
  }
  void TearDown() override { fs::remove_all(dir_); }
  kzsettings::Profile profile(const ExtEditorPolicy& p = ExtEditorPolicy::Analyser()) {
    return kzsettings::Profile(*reg_, p.program_key);
  }
  std::string path(const char* rel) const { return (dir_ / rel).string(); }
  // Only the first part goes through arg(); the second is joined on afterwards so that its %1
  // survives for the caller to fill. text(2829) gives "[2829] %1", which becomes "[2829] ED"; a
  // message without an argument still shows its %1.
  static QString text(int id) { return QStringLiteral("[%1] ").arg(id) + QStringLiteral("%1"); }
  // Looks under the analyser's key, whichever policy the test itself is using.
  bool key_exists(const std::string& sub) {
    return reg_->key_exists(kzsettings::Root::current_user, ExtEditorPolicy::Analyser().program_key + "\\" + sub) ==
           kzsettings::Status::ok;
  }
  fs::path dir_;
  std::unique_ptr<kzsettings::Registry> reg_;
};

// The last case needs no correction: two complete entries agree with Num 2, so index 1 stays, and
// Use 0 does not reset it.
TEST_F(ExtEditor, LoadStopsAtAnIncompleteEntryAndKeepsUseAndIndexInsideTheList) {
  struct Case {
    int use, num, selected;
    int entries;  // complete entries stored before an empty Path
    int want_num, want_use, want_selected;
  } cases[] = {
      {1, 3, 2, 1, 1, 1, 0},   // Num 3 with an empty second path: one entry, index clamped
      {1, 0, 4, 2, 0, 0, 0},   // Num 0 forces Use and SelectedEditor to 0
      {1, 2, 0, 0, 0, 0, 0},   // nothing readable: Use cleared
      {0, 2, 1, 2, 2, 0, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case has its own registry folder, so values from one case cannot be read by the next.
    kzsettings::Registry reg((dir_ / ("reg" + std::to_string(n++))).string());
    kzsettings::Profile p(reg, ExtEditorPolicy::Analyser().program_key);
    p.write_int("ExtEditor", "Use", c.use);
    p.write_int("ExtEditor", "Num", c.num);
    p.write_int("ExtEditor", "SelectedEditor", c.selected);
    // Three entries are written whatever Num says. In the second case two of them are complete,
    // but Num 0 means that none is loaded.
    for (int i = 0; i < 3; ++i) {
      const std::string sec = "ExtEditor\\Editor" + std::to_string(i);
      p.write_string(sec, "Name", ("e" + std::to_string(i)).c_str());
      p.write_string(sec, "Path", i < c.entries ? "/bin/x" : "");
    }
    // Reading through a second Profile proves that the values reached the registry.
    kzsettings::Profile again(reg, ExtEditorPolicy::Analyser().program_key);
    CExtEditorList list;
    // Load answers 1 even in the case where no entry could be read.
    EXPECT_EQ(list.Load(again), 1);
    EXPECT_EQ(list.Num, c.want_num) << c.num << " " << c.entries;
    EXPECT_EQ(list.count(), c.want_num);
    EXPECT_EQ(list.Use, c.want_use) << c.num << " " << c.entries;
    EXPECT_EQ(list.SelectedEditor, c.want_selected) << c.num << " " << c.entries;
  }
}

TEST_F(ExtEditor, SaveRemovesEveryOldEntryKeyAndWritesAbsentFieldsAsNothing) {
  auto p = profile();
  CExtEditorList five;
  // Num is not set by hand for this list or the next, yet Editor4 must be stored here and Num must
  // read back as 2 later.
  for (int i = 0; i < 5; ++i) five.AddEntry("n" + std::to_string(i), "/p", "/d", "%f");
  five.Save(p);
  // Without this check the later search for removed keys could pass because they had never been
  // written.
  ASSERT_TRUE(key_exists("ExtEditor\\Editor4"));
  CExtEditorList two;
  two.AddEntry("A", "C:\\ed.exe", "", "");
  two.AddEntry("B", "/usr/bin/b", "/tmp", "+%l %f");
  two.Use = 1;
  two.SelectedEditor = 1;
  two.Save(p);
  for (int i = 2; i < 5; ++i) EXPECT_FALSE(key_exists("ExtEditor\\Editor" + std::to_string(i))) << i;
  kzsettings::Value v;
  // Entry A has an empty folder, and the value must be absent, not stored as an empty string. The
  // comparison of entries below shows that an absent value loads as empty again.
  EXPECT_NE(reg_->get(kzsettings::Root::current_user, p.root_key() + "\\ExtEditor\\Editor0", "Dir", v),
            kzsettings::Status::ok);
  auto again = profile();
  CExtEditorList back;
  back.Load(again);
  EXPECT_EQ(back.entries(), two.entries());
  EXPECT_EQ(back.Num, 2);
  EXPECT_EQ(back.Use, 1);
  EXPECT_EQ(back.SelectedEditor, 1);
}

TEST_F(ExtEditor, TheCheckersPolicyKeepsItsOwnKeyAndWorkingFolderName) {
  auto p = profile(ExtEditorPolicy::Checker());
  CExtEditorList list(ExtEditorPolicy::Checker());
  list.AddEntry("A", "/bin/a", "/work", "");
  list.Save(p);
  kzsettings::Value v;
  // The field that the analyser's policy stores as "Dir" is called "CurrentDir" here.
  ASSERT_EQ(reg_->get(kzsettings::Root::current_user, ExtEditorPolicy::Checker().program_key + "\\ExtEditor\\Editor0",
                      "CurrentDir", v),
            kzsettings::Status::ok);
  EXPECT_EQ(v.data, "/work");
  EXPECT_FALSE(key_exists("ExtEditor"));  // nothing under the analyser's key
}

TEST(ExtEditorPreview, Templates) {
  // An empty template acts like "%f". Placeholders are lower case: in "100%% %F" the doubled sign
  // becomes one "%", while "%F" is left as it stands.
  const std::pair<const char*, const char*> cases[] = {
      {"", "\"FileName\""},
      {"%%", "%"},
      {"%f", "\"FileName\""},
      {"%l", "LineNumber"},
      {"%x", "\"Project's Path\""},
      {"-n +%l %f end", "-n +LineNumber \"FileName\" end"},
      {"100%% %F", "100% %F"},
  };
  for (auto [t, want] : cases) EXPECT_EQ(PreviewCommandLine(t), want) << t;
}

TEST_F(ExtEditor, RemovingMissingProgramsKeepsTheSelectedEntry) {
  CExtEditorList list;
  list.AddEntry("gone", path("bin/none"), "", "");
  list.AddEntry("folder", path("bin"), "", "");
  list.AddEntry("ed", path("bin/ed"), "", "");
  list.Num = 3;
  list.Use = 1;
  // Both entries in front of the selected one are removed, so index 2 has to drop to 0 to go on
  // naming "ed".
  list.SelectedEditor = 2;
  const std::vector<std::string> removed = list.RemoveMissingPrograms();
  // Existing is not enough: a folder is removed as well. The removed paths come back in list
  // order.
  EXPECT_EQ(removed, (std::vector<std::string>{path("bin/none"), path("bin")}));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.SelectedEditor, 0);
  EXPECT_EQ(list.Selected()->Name, "ed");
}

// The dialog, driven through its controls; boxes and choosers answered by
// the framework's scripted fakes.
struct Driven {
  CExtEditorDlg& d;
  // setText emits textChanged but not textEdited; a handler bound to the latter would not run
  // here.
  void type(int id, const std::string& t) { kzui::find_control_as<QLineEdit>(&d, id)->setText(QString::fromStdString(t)); }
  void click(int id) { kzui::find_control_as<QPushButton>(&d, id)->click(); }
  bool enabled(int id) { return kzui::find_control(&d, id)->isEnabled(); }
  QString text(int id) { return kzui::find_control_as<QLineEdit>(&d, id)->text(); }
};

TEST_F(ExtEditor, AddChecksInOrderAndModifyKeepsItsOwnName) {
  CExtEditorList list;
  list.AddEntry("Ed", path("bin/ed"), "", "");
  list.Num = 1;
  list.Use = 1;
  CExtEditorDlg d(nullptr, list, &ExtEditor::text);
  d.PresetFromList();
  // do_modal returns only when the dialog is closed, so the hook has to be in place before the
  // call.
  kzui::push_modal_hook([&](QDialog*) {
    kzui::ScriptedMessageBox boxes;
    Driven u{d};
    // Each refused row has one wrong field, in the order name, program, folder, command line. "ED"
    // collides with the stored "Ed" because case is ignored, a folder does not count as a program,
    // a file does not count as a folder, and "%F" is not a known placeholder.
    struct Case {
      const char* name;
      std::string path, dir;
      const char* cmd;
      QString box;  // the box shown, empty when the row was added
    } cases[] = {
        {"ED", path("bin/vi"), "", "", "[2829] ED"},
        {"Vi", path("bin/none"), "", "", "[2234] " + QString::fromStdString(path("bin/none"))},
        {"Vi", path("bin"), "", "", "[2234] " + QString::fromStdString(path("bin"))},
        {"Vi", path("bin/vi"), path("bin/ed"), "", "[2565] " + QString::fromStdString(path("bin/ed"))},
        {"Vi", path("bin/vi"), path("bin"), "%F", "[2830] %1"},
        {"Vi", path("bin/vi"), path("bin"), "+%l %f", ""},
    };
    for (const Case& c : cases) {
      const size_t before = boxes.asked().size();
      const int rows = d.list_control()->topLevelItemCount();
      u.type(1262, c.name);
      u.type(1251, c.path);
      u.type(832, c.dir);
      u.type(1263, c.cmd);
      ASSERT_TRUE(u.enabled(1257));
      // The box opens inside click(), so its answer must be queued beforehand.
      if (!c.box.isEmpty()) boxes.answer(kzui::kIdOk);
      u.click(1257);
      if (c.box.isEmpty()) {
        EXPECT_EQ(boxes.asked().size(), before);
        EXPECT_EQ(d.list_control()->topLevelItemCount(), rows + 1);
      } else {
        ASSERT_EQ(boxes.asked().size(), before + 1) << c.name;
        EXPECT_EQ(boxes.asked().back().text, c.box);
        EXPECT_EQ(d.list_control()->topLevelItemCount(), rows);
      }
    }
    // The new row becomes the selected one, which the Modify step below relies on.
    EXPECT_EQ(d.GetSelectedIndex(), 1);
    // The second column shows the preview, while the list still holds the template "+%l %f", as
    // checked after OK.
    EXPECT_EQ(d.list_control()->topLevelItem(1)->text(1), "+LineNumber \"FileName\"");
    // Modify keeping its name in another case.
    u.type(1262, "VI");
    // "VI" equals the row's present name "Vi" when case is ignored, so the duplicate test must
    // leave out the row being modified.
    u.click(1261);
    EXPECT_EQ(d.list_control()->topLevelItem(1)->text(0), "VI");
    // Modify is refused without a name.
    u.type(1262, "");
    EXPECT_FALSE(u.enabled(1261));
    EXPECT_FALSE(u.enabled(1257));
    u.type(1262, "VI");
    boxes.answer(kzui::kIdYes);
    kzui::find_control_as<QAbstractButton>(&d, kzui::kIdOk)->click();
  });
  ASSERT_EQ(d.do_modal(), kzui::kIdOk);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.GetAt(1).Name, "VI");
  EXPECT_EQ(list.GetAt(1).CommandLine, "+%l %f");
  EXPECT_EQ(list.SelectedEditor, 1);
  EXPECT_EQ(list.Num, 2);
}

TEST_F(ExtEditor, OkRefusesNoRowAndUnappliedEditsAndSkipsChecksWhenOff) {
  struct Case {
    bool use, select_none, edit;
    int answer;           // to 2831
    QStringList boxes;    // shown, in order
    int result;
  } cases[] = {
      {true, true, false, 0, {"[2838] %1"}, kzui::kIdCancel},
      {true, false, true, kzui::kIdNo, {"[2831] %1", "[2837] %1"}, kzui::kIdCancel},
      {true, false, true, kzui::kIdYes, {"[2831] %1"}, kzui::kIdOk},
      {false, true, true, 0, {}, kzui::kIdOk},
  };
  for (const Case& c : cases) {
    CExtEditorList list;
    list.AddEntry("Ed", path("bin/ed"), "", "");
    list.Num = 1;
    list.Use = 1;
    CExtEditorDlg d(nullptr, list, &ExtEditor::text);
    d.PresetFromList();
    QStringList shown;
    kzui::push_modal_hook([&](QDialog*) {
      kzui::ScriptedMessageBox boxes;
      // Answers are queued in the order of the boxes: first the one for 2831, if the case expects
      // that question, then OK for the notices. Spare answers stay unused.
      if (c.answer) boxes.answer(c.answer);
      for (int i = 0; i < 2; ++i) boxes.answer(kzui::kIdOk);
      Driven u{d};
      if (!c.use) kzui::find_control_as<QAbstractButton>(&d, 1247)->click();
      if (c.select_none) d.list_control()->clearSelection();
      // The command line is changed without pressing Modify, which leaves an unapplied edit for OK
      // to find.
      if (c.edit) u.type(1263, "%f -x");
      kzui::find_control_as<QAbstractButton>(&d, kzui::kIdOk)->click();
      // Copied out here because the scripted boxes end with the hook, while the comparison comes
      // after do_modal.
      for (const auto& a : boxes.asked()) shown << a.text;
      // A refused OK leaves the dialog open. Cancel closes it, which is why the refused cases
      // expect kIdCancel as their result.
      if (d.isVisible()) kzui::find_control_as<QAbstractButton>(&d, kzui::kIdCancel)->click();
    });
    EXPECT_EQ(d.do_modal(), c.result);
    EXPECT_EQ(shown, c.boxes) << c.use << c.select_none << c.edit;
    if (!c.use) {
      EXPECT_EQ(list.Use, 0);
    }
  }
}

TEST_F(ExtEditor, DeleteSelectsTheRowThatTookItsPlace) {
  CExtEditorList list;
  for (const char* n : {"a", "b", "c"}) list.AddEntry(n, path("bin/ed"), "", "");
  list.Num = 3;
  list.Use = 1;
  list.SelectedEditor = 2;
  CExtEditorDlg d(nullptr, list, &ExtEditor::text);
  d.PresetFromList();
  kzui::push_modal_hook([&](QDialog*) {
    Driven u{d};
    EXPECT_EQ(u.text(1262), "c");
    u.click(1259);  // the last: the new last row
    EXPECT_EQ(d.GetSelectedIndex(), 1);
    EXPECT_EQ(u.text(1262), "b");
    // Rows a and b remain. Deleting a moves b from 1 to 0, where it must be selected and its name
    // shown.
    d.SelectEditorItem(0, true);
    u.click(1259);  // the first: the one that moved up
    EXPECT_EQ(d.GetSelectedIndex(), 0);
    EXPECT_EQ(u.text(1262), "b");
    u.click(1259);
    // With the last row gone there is nothing to delete, so the button must be off.
    EXPECT_FALSE(u.enabled(1259));
    kzui::find_control_as<QAbstractButton>(&d, kzui::kIdCancel)->click();
  });
  EXPECT_EQ(d.do_modal(), kzui::kIdCancel);
  EXPECT_EQ(list.count(), 3);  // Cancel leaves the list
}

TEST_F(ExtEditor, AnEmptyListProposesANameAndTheCheckersOkSavesAtOnce) {
  CExtEditorList list(ExtEditorPolicy::Checker());
  auto p = profile(ExtEditorPolicy::Checker());
  // The profile is handed over so that OK can save through it; the test never calls Save itself.
  CExtEditorDlg d(nullptr, list, &ExtEditor::text, &p);
  d.PresetFromList();
  kzui::push_modal_hook([&](QDialog*) {
    kzui::ScriptedMessageBox boxes;
    Driven u{d};
    // The checker's dialog has its own control ids: the name is 440 instead of 1262, the program
    // 441 instead of 1251 and Add 447 instead of 1257.
    EXPECT_EQ(u.text(440), "[65402] %1");
    kzui::find_control_as<QAbstractButton>(&d, 439)->click();
    u.type(440, "dir");
    u.type(441, path("bin"));  // a folder passes the checker's test
    u.click(447);
    u.type(440, "self");
    // The file must exist, so that the refusal comes from its name and not from a missing program.
    std::ofstream(dir_ / "bin/chkview") << "";
    u.type(441, path("bin/chkview"));
    boxes.answer(kzui::kIdOk);
    u.click(447);
    ASSERT_EQ(boxes.asked().size(), 1u);
    // The box names the file alone, without its folder.
    EXPECT_EQ(boxes.asked()[0].text, "[65408] chkview");
    d.SelectEditorItem(0, true);
    kzui::find_control_as<QAbstractButton>(&d, kzui::kIdOk)->click();
  });
  ASSERT_EQ(d.do_modal(), kzui::kIdOk);
  auto again = profile(ExtEditorPolicy::Checker());
  CExtEditorList back(ExtEditorPolicy::Checker());
  back.Load(again);
  // Only "dir" was stored; the refused "self" left no entry.
  ASSERT_EQ(back.count(), 1);
  EXPECT_EQ(back.GetAt(0).Name, "dir");
  EXPECT_EQ(back.Use, 1);
}

}  // namespace
}  // namespace kzexted
