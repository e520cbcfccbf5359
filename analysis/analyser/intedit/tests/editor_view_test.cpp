// The internal editor's documents and views over the recording stand-in of
// the editor control: what the view tells the control when it is made and
// updated, the title marker, saving, read-only files and the opener.
#include "kzanaintedit/editor_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzanaintedit/keyword_files.h"
#include "kzedctl/identity.h"
#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/tool_run.h"

namespace kzanaintedit {
namespace {

namespace fs = std::filesystem;

// The path is built from the running binary's real location, so the tests find the module from any
// working directory. It must lie in modules/ beside the test executable.
std::string fake_control() {
  return (fs::read_symlink("/proc/self/exe").parent_path() / "modules/fake_anaedctl.so").string();
}

// The host holds pointers to rec_ and user_ rather than copies, so a test can change a setting
// before it opens a view and read back what the view stored. Each test's CIntEditorDocs is a local
// and is gone before these members are.
class EditorView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The tests write and delete class registrations. Without a registry folder given from
    // outside, a temporary one with the process id in its name keeps them out of the user's own
    // registry and apart from parallel runs.
    if (kztest::env_or_empty("KZSUITE_REGISTRY").empty()) {
      static std::string folder = (fs::temp_directory_path() / ("kz_edview_reg_" + std::to_string(::getpid()))).string();
      ::setenv("KZSUITE_REGISTRY", folder.c_str(), 1);
    }
  }
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kz_edview_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    old_data_ = kztest::env_or_empty("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    fs::create_directories(dir_ / "root/lib");
    std::ofstream(dir_ / "a.c") << "int a;\n";
    user_ = (dir_ / "funcs.txt").string();
    host_.settings = &rec_;
    host_.tool_root = (dir_ / "root").string();
    host_.user_func_file = &user_;
    // The text is just the id in brackets, so a test can tell from the warning which string was
    // asked for: id 2670 shows as "[2670]".
    host_.text = [](int id) { return QStringLiteral("[%1]").arg(id); };
    host_.warn = [this](const QString& t) { warned_.push_back(t); };
  }
  void TearDown() override {
    ::setenv("XDG_DATA_HOME", old_data_.c_str(), 1);
    // Gives the owner back the rights that the read-only test strips. This overload throws on a
    // missing file, so a.c must still exist when a test ends.
    fs::permissions(dir_ / "a.c", fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Reading the log also empties it: a test that wants only the calls of its next step makes one
  // reading and drops it. Keep the result in a variable when several lines are to be checked.
  static std::vector<std::string> calls(CIntEditorView* v) {
    std::istringstream in(v->control().object()->query("calls"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Compares whole lines, arguments included, but says nothing about the order of the calls.
  static bool has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  std::string win(const fs::path& p) { return p.string(); }  // the control takes native paths
  fs::path dir_;
  std::string old_data_, user_;
  kzanalyser::IntEditorSettings rec_;
  IntEditorViewHost host_;
  std::vector<QString> warned_;
};

TEST_F(EditorView, AViewWithoutItsControlDoesNotOpen) {
  // Another test in the same process may already have registered the control, so the key is
  // removed here to make the creation fail. Every test that needs a view registers the control
  // again for itself.
  kzsettings::Registry::user().delete_key(kzsettings::Root::classes_root, std::string("CLSID\\") + kzedctl::kClsid);
  CIntEditorDocs docs(host_);
  EXPECT_EQ(docs.OpenDocument((dir_ / "a.c").string()), nullptr);
  EXPECT_EQ(warned_, std::vector<QString>{"[2670]"});
  EXPECT_TRUE(docs.views().empty());
}

TEST_F(EditorView, OpeningGivesTheControlItsFilesAndSettings) {
  ASSERT_EQ(kzui::call_registration(fake_control(), false), kzui::kSOk);
  // The C list exists only under the tool root and the assembler list only in the user's data
  // folder, so the two KWResetEx lines expected below show that the folder is chosen for each file
  // on its own.
  std::ofstream(dir_ / "root/lib/CKWFileEx.txt") << "[YiiEd EXTENDED KEYWORD_FILE]\n";
  fs::create_directories(dir_ / "data/kzsuite");
  std::ofstream(dir_ / "data/kzsuite/AsmKWFileEx.txt") << "[YiiEd EXTENDED KEYWORD_FILE]\n";
  // A colour of -1 means that the record has none yet: the view asks the control with GetHlCCol
  // and stores the answer, instead of sending -1 on as white.
  rec_.colCKey = -1;
  // Colours are split from the lowest byte up: 0x01, 0x80 and 0xFF become s1 s128 s255 in the
  // SetEofCol line.
  rec_.colEOF = 0x00FF8001;
  rec_.nTabNum = 8;
  CIntEditorDocs docs(host_);
  docs.Open((dir_ / "a.c").string(), 12);
  ASSERT_EQ(docs.views().size(), 1u);
  CIntEditorView* v = docs.views()[0];
  const std::vector<std::string> made = calls(v);
  for (const std::string& l : std::vector<std::string>
       {"210 method SetCppSuport true", "27 put Lang true", "15 put DefPopMenu false",
        "194 method KWResetEx \"" + win(dir_ / "root/lib") + "\" \"CKWFileEx.txt\" s1 true",
        "194 method KWResetEx \"" + win(dir_ / "data/kzsuite") + "\" \"AsmKWFileEx.txt\" s2 true",
        "167 method HelpFileName \"" + win(dir_ / "root/lib/ANAVIEWE.HLP") + "\"",
        "86 method GetHlCCol", "186 method SetEofCol s1 s128 s255", "2 put TabNum s8",
        "194 method KWResetEx \"" + win(dir_) + "\" \"funcs.txt\" s16 true",
        "61 method LoadFile \"" + win(dir_ / "a.c") + "\" s4 false", "37 method JumpLine l12"})
    EXPECT_TRUE(has(made, l)) << l;
  EXPECT_FALSE(has(made, "89 method SetHlCCol s255 s255 s255"));
  EXPECT_EQ(rec_.colCKey, 86);  // the control's colour (the stand-in answers its id)
  // The record's colour is written from now on.
  docs.UpdateAllViews();
  // The stored 86 fits in the lowest byte, so it is sent as red 86 with green and blue 0.
  EXPECT_TRUE(has(calls(v), "89 method SetHlCCol s86 s0 s0"));
  // The same path again: no second document, the line shown.
  docs.Open((dir_ / "A.C").string(), 3);
  EXPECT_EQ(docs.views().size(), 1u);
  EXPECT_TRUE(has(calls(v), "37 method JumpLine l3"));
  // With this switch on, opening at a line also clears the old error mark and sets and shows one
  // on the line.
  docs.mark_lines = true;
  docs.Open((dir_ / "a.c").string(), 4);
  const std::vector<std::string> marked = calls(v);
  EXPECT_TRUE(has(marked, "68 method ResetErr") && has(marked, "201 method SetErr l4") && has(marked, "52 method DispErr l4"));
  // Deleting a view takes it out of the documents' list, so v and references to it must not be
  // used afterwards.
  delete v;
  EXPECT_TRUE(docs.views().empty());
}

TEST_F(EditorView, TheTitleMarkerComesOnceAndGoesWithASave) {
  ASSERT_EQ(kzui::call_registration(fake_control(), false), kzui::kSOk);
  int rebuilt = 0;
  host_.rebuild_project = [&] { ++rebuilt; };
  CIntEditorDocs docs(host_);
  CIntEditorView* v = docs.OpenDocument((dir_ / "a.c").string());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->document().title(), "a.c");
  // The change event is fired twice to show that the second one does not add another " *" to the
  // title.
  for (int i = 0; i < 2; ++i) v->control().object()->events().fire(1, "Change", {});
  EXPECT_EQ(v->document().title(), "a.c *");
  EXPECT_TRUE(v->document().modified());
  // Drops the calls made while opening, so that the check after the save sees only what the save
  // sent.
  calls(v);
  v->document().OnSaveDocument((dir_ / "a.c").string());
  EXPECT_EQ(v->document().title(), "a.c");
  EXPECT_FALSE(v->document().modified());
  EXPECT_EQ(rebuilt, 1);
  EXPECT_TRUE(has(calls(v), "60 method SaveFile \"" + win(dir_ / "a.c") + "\" s4"));
  delete v;
  // A file whose owner may not write it is loaded read-only.
  fs::permissions(dir_ / "a.c", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  v = docs.OpenDocument((dir_ / "a.c").string());
  ASSERT_NE(v, nullptr);
  // The last argument is the read-only flag; for the writable a.c of the opening test it is false.
  EXPECT_TRUE(has(calls(v), "61 method LoadFile \"" + win(dir_ / "a.c") + "\" s4 true"));
  delete v;
  EXPECT_EQ(docs.OpenDocument((dir_ / "none.c").string()), nullptr);
  // Without a file: a new empty document.
  docs.Open(std::nullopt, 1);
  ASSERT_EQ(docs.views().size(), 1u);
  EXPECT_TRUE(docs.views()[0]->document().path().empty());
  delete docs.views()[0];
}

TEST_F(EditorView, CutCopyAndPasteWaitForTheControlsFocus) {
  ASSERT_EQ(kzui::call_registration(fake_control(), false), kzui::kSOk);
  CIntEditorDocs docs(host_);
  CIntEditorView* v = docs.NewDocument();
  ASSERT_NE(v, nullptr);
  calls(v);
  // All four commands count as handled, although the control has no focus here. Cut, copy and
  // paste then send nothing, while select all does not depend on the focus and is the one call in
  // the log.
  for (uint32_t id : {57635u, 57634u, 57637u, 57642u}) EXPECT_TRUE(v->OnCommand(id));
  EXPECT_EQ(calls(v), std::vector<std::string>{"33 method SelectAll"});
  EXPECT_EQ(v->Enabled(57643), std::optional<bool>(true));
  // An unknown command gives no answer at all, which differs from false, a known command that is
  // disabled.
  EXPECT_EQ(v->Enabled(12345), std::nullopt);
  delete v;
}

}  // namespace
}  // namespace kzanaintedit
