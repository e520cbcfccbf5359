// chkview's source documents and editor views in the real frame,
// offscreen, through chkprobe's view verbs on the fake editor control: the
// settings given to the control, the edit counting and its keys, the save
// questions and dialogs, the change check; and once on the real control.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDocsProfile[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Checker";

class SourceDocs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::current_path() / ("docs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rt");
    fs::permissions(dir_ / "rt", fs::perms::owner_all);
    fs::create_directories(dir_ / "src");
    // No tip at the start.
    auto p = profile();
    p.write_int("Tip", "ColdStart", 1);
    p.write_int("Tip", "StartUp", 0);
  }
  void TearDown() override {
    registry_.reset();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  kztest::RunResult run(const std::string& script, bool fake = true, const std::string& start = "frame start\n") {
    return run_with(script, fake ? std::vector<std::string>{"--fake-editor"} : std::vector<std::string>{"--editor"}, start);
  }
  kztest::RunResult run_with(const std::string& script, std::vector<std::string> editor,
                             const std::string& start = "frame start\n") {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << start << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string(), "QT_QPA_PLATFORM=offscreen"};
    std::vector<std::string> argv = {kztest::aid_path("chkprobe")};
    argv.insert(argv.end(), editor.begin(), editor.end());
    for (const char* a : {"--lang", lang_.c_str(), "script.txt"}) argv.push_back(a);
    return kztest::run(argv, o);
  }
  kzsettings::Profile profile() {
    registry_ = std::make_unique<kzsettings::Registry>((dir_ / "reg").string());
    return kzsettings::Profile(*registry_, kDocsProfile);
  }
  std::string source(const std::string& name, const std::string& text = "int x;\n") {
    std::ofstream(dir_ / "src" / name, std::ios::binary) << text;
    return (dir_ / "src" / name).string();
  }
  // The text between the echo of a script line and the next echo.
  static std::string after(const std::string& out, const std::string& line) {
    const size_t at = out.find("> " + line + "\n");
    if (at == std::string::npos) return {};
    const size_t from = at + line.size() + 3;
    const size_t to = out.find("\n> ", from - 1);
    return out.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from);
  }
  static bool has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }
  // A native path as the probe prints the checker's Windows text of it.
  static std::string win(const std::string& native) {
    std::string out;
    for (char c : native) out += c == '/' ? std::string("\\\\") : std::string(1, c);
    return out;
  }
  fs::path dir_;
  std::string lang_ = "en";
  std::unique_ptr<kzsettings::Registry> registry_;
};

TEST_F(SourceDocs, InitialUpdateGivesTheSettingsInOrder) {
  auto p = profile();
  p.write_int("Editor", "ViewNumber", 1);
  p.write_int("Editor", "ViewDSpace", 1);  // English: never shown
  p.write_int("Editor", "CKey", 1);
  p.write_int("Editor", "ColorCKey", 0x123456);
  p.write_int("Editor", "TabCnt", 2);
  p.write_int("Window", "EFSizeEdit", 11);
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview calls\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The status bar's cursor indicator asks the position whenever the
  // event loop gets to it (later on a loaded machine): its queries are no
  // part of the order.
  std::string calls = after(r.out, "view calls");
  for (size_t at; (at = calls.find("call GetCsrPos\n")) != std::string::npos;) calls.erase(at, 15);
  // The update's changed values first, then steps 2 to 8 of the initial
  // update.
  const std::string lib = (fs::path(std::getenv("KVTOOL")) / "lib").lexically_normal().string();
  std::string install = fs::path(std::getenv("KVTOOL")).lexically_normal().string();
  if (!install.empty() && install.back() == '/') install.pop_back();
  std::string help = install + "/lib/chkviewe.hlp";
  for (char& c : help) c = c == '/' ? '\\' : c;
  std::string libdir = lib;
  if (!libdir.empty() && libdir.back() == '/') libdir.pop_back();
  const std::string expected_tail =
      "call Lang 1\n"
      "call HelpFileName \"" + std::regex_replace(help, std::regex(R"(\\)"), R"(\\)") + "\"\n"
      "call DispRet 0\ncall DispTab 0\ncall DispEof 0\ncall DispRuler 0\ncall DispNum 1\n"
      "call AutoIndent 0\ncall FName \"Monospace\"\ncall FSize 11\ncall TabNum 8\ncall DispSp 0\n"
      "call KWResetEx \"" + libdir + "\" \"CKWFileEx.txt\" 1 1\ncall SetHlCCol 86 52 18\n"
      "call KWResetEx \"" + libdir + "\" \"FuncDefKWFileEx.txt\" 16 1\n"
      "call SetTagCol 255 255 0\ncall SetFindCol 0 255 0\ncall SetErrCol 192 192 192\n"
      "call HlCKeyWd 1\ncall HlAKeyWd 0\ncall HlEKeyWd 0\ncall HlCppKeyWd 0\ncall HlComment 0\ncall HlKeyword 16 0\n";
  ASSERT_GE(calls.size(), expected_tail.size()) << calls;
  EXPECT_EQ(calls.substr(calls.size() - expected_tail.size()), expected_tail) << calls;
  EXPECT_EQ(calls.find("call LoadFile \"" + a + "\" 1 0\n"), 0u) << calls;
}

TEST_F(SourceDocs, JapaneseInterfaceTakesTheJapaneseValues) {
  auto p = profile();
  p.write_int("Editor", "ViewDSpace", 1);
  p.write_int("Window", "EFSizeEdit", 14);  // the English value is not read
  lang_ = "ja";
  auto r = run("view new\nview calls\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string calls = after(r.out, "view calls");
  EXPECT_TRUE(has(calls, "call Lang 0\ncall HelpFileName \"")) << calls;
  EXPECT_TRUE(has(calls, "\\\\lib\\\\chkview.hlp\"\n")) << calls;
  EXPECT_TRUE(has(calls, "call FSize 9\ncall TabNum 4\ncall DispSp 1\n")) << calls;
}

TEST_F(SourceDocs, TabWidthsAndLaterUpdatesSendOnlyChangedValues) {
  // "TabCnt" 0/1/2 give 2/4/8 columns; 3 gives no TabNum at all.
  const std::pair<int, const char*> tabs[] = {{0, "call TabNum 2\n"}, {1, "call TabNum 4\n"}, {2, "call TabNum 8\n"}, {3, ""}};
  for (const auto& [cnt, line] : tabs) {
    profile().write_int("Editor", "TabCnt", cnt);
    auto r = run("view new\nview calls\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string calls = after(r.out, "view calls");
    if (*line) {
      EXPECT_TRUE(has(calls, line)) << cnt << "\n" << calls;
    } else {
      EXPECT_FALSE(has(calls, "TabNum")) << calls;
    }
  }
  // After the initial update, an apply sends only the compared values that
  // changed (DispSp 0 every time with the English interface); the values
  // it sent count as applied afterwards (message 2038), so a second apply
  // sends them no more.
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview calls\nview setting Editor ViewRuler 1\nview setting Editor TabCnt 0\n"
               "view apply\nview calls\nview apply\nview calls\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const size_t second = r.out.find("> view apply");
  const std::string first_apply = after(r.out.substr(second), "view calls");
  EXPECT_EQ(first_apply.substr(0, first_apply.find("call SetTagCol")),
            "call TabNum 2\ncall DispRuler 1\ncall DispSp 0\n") << first_apply;
  const std::string second_apply = after(r.out.substr(r.out.rfind("> view apply")), "view calls");
  EXPECT_EQ(second_apply.substr(0, second_apply.find("call SetTagCol")), "call DispSp 0\n") << second_apply;
}

TEST_F(SourceDocs, EditCountingUndoAndKeys) {
  const std::string a = source("a.c");
  auto r = run("view open " + a +
               "\nview key A\nview key B\nview key C\nview state\nview cmd 32819\nview state\n"
               "view enabled 32819 32817\nview cmd 32817\nview state\n"
               // Letters then Backspace with the caret past the start: two
               // edits; one Undo leaves the document modified.
               "view close\nanswer no\nview open " + a +
               "\nview key X\nview fake caret 5\nview key Backspace\nview state\nview cmd 32819\nview state\n"
               // Ctrl+Shift+C and Ctrl+M never reach the control.
               "view calls\nview key C ctrl shift\nview key M ctrl\nview key Q ctrl\nview calls\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string states = r.out;
  EXPECT_TRUE(has(states, "key C\n> view state\ndoc 0 ")) << states;
  // Three letters: one counted edit, caption marked.
  EXPECT_TRUE(has(states, "a.c *\" modified 1 count 1\n> view cmd 32819\ndone\n> view state\n")) << states;
  EXPECT_TRUE(has(states, "a.c\" modified 0 count 0\n> view enabled 32819 32817\ncmd 32819 enabled 0\ncmd 32817 enabled 1\n"))
      << states;
  EXPECT_TRUE(has(states, "> view cmd 32817\ndone\n> view state\ndoc 0 ")) << states;
  EXPECT_TRUE(has(states, "a.c *\" modified 1 count 1\n> view close\n")) << states;
  EXPECT_TRUE(has(states, "> view key Backspace\nkey Backspace\n> view state\ndoc 0 ")) << states;
  EXPECT_TRUE(has(states, "a.c *\" modified 1 count 2\n> view cmd 32819\ndone\n> view state\ndoc 0 ")) << states;
  EXPECT_TRUE(has(states, "a.c *\" modified 1 count 1\n> view calls\n")) << states;
  // Only Ctrl+Q reached the control (its KeyDown with Ctrl).
  const std::string keys = r.out.substr(r.out.rfind("> view calls"));
  EXPECT_FALSE(has(keys, "KeyDown 67")) << keys;
  EXPECT_FALSE(has(keys, "KeyDown 77")) << keys;
  EXPECT_TRUE(has(keys, "call KeyDown 81 2\n")) << keys;
}

TEST_F(SourceDocs, CommandsGoToTheControlWithTheirRules) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview calls\nview enabled 32812 32813 32814 32881 32818\n"
               "view fake sel 3\nview enabled 32812 32813 32814\nview calls\n"
               "view cmd 32813\nview cmd 32878\nview cmd 32877\nview cmd 32903\nview calls\nview state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // No selection and no bookmarks: the selection commands and the
  // bookmark commands are off; Select All always on.
  EXPECT_TRUE(has(r.out, "cmd 32812 enabled 0\ncmd 32813 enabled 0\ncmd 32814 enabled 0\ncmd 32881 enabled 0\n"
                         "cmd 32818 enabled 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32812 enabled 1\ncmd 32813 enabled 1\ncmd 32814 enabled 1\n")) << r.out;
  const std::string calls = after(r.out.substr(r.out.find("> view cmd 32903")), "view calls");
  // Cut counts as a deletion; find again reads the control's find values
  // and searches forward, then backward; preview names the user functions.
  EXPECT_TRUE(has(r.out, "call Cut\n")) << r.out;
  EXPECT_TRUE(has(r.out, "call FindStr\ncall FindWord\ncall FindCaps\ncall FindSeiki\ncall FindAimai\n"
                         "call StartFind \"\" 1 0 0 0 0 0\ncall NextFind\n")) << r.out;
  EXPECT_TRUE(has(r.out, "call StartFind \"\" 0 0 0 0 0 0\ncall NextFind\n")) << r.out;
  EXPECT_TRUE(has(calls, "call SetWideUseKeywordKindName 16 \"User functions\"\ncall SetCppSuport 1\ncall MenuPreview\n"))
      << calls;
  EXPECT_TRUE(has(r.out, "a.c *\" modified 1 count 1\n")) << r.out;
}

// The right button's context menu: its items with the view's enable rules
// as it shows, a chosen item runs on the control, a closed menu runs
// nothing; the control has the focus afterwards.
TEST_F(SourceDocs, ContextMenuShowsTheViewsCommandsAndRunsTheChosenOne) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview calls\nview popup\nview calls\nview fake sel 3\nview popup 32880\n"
               "view calls\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string closed = after(r.out, "view popup");
  EXPECT_EQ(closed,
            "item 32813 \"Cu&t\" enabled 0\nitem 32812 \"&Copy\" enabled 0\nitem 32816 \"&Paste\" enabled 0\n"
            "item 32814 \"&Delete\" enabled 0\nitem -\nitem 32818 \"Select &All\" enabled 1\nitem -\n"
            "item 32876 \"&Find...\" enabled 1\nitem 32879 \"R&eplace...\" enabled 1\n"
            "item 32836 \"&Go To Line...\" enabled 1\nitem -\nitem 32880 \"Toggle &Bookmark\" enabled 1\n"
            "item 32882 \"Previous Bookmark\" enabled 0\nitem 32884 \"Next Bookmar&k\" enabled 0\n"
            "item 32883 \"Bookmark &List...\" enabled 1\npopup shown 1 control focus 1\n")
      << r.out;
  // Nothing chosen: the menu asked only the enable rules' values.
  const std::string after_close = after(r.out.substr(r.out.find("popup shown 1")), "view calls");
  EXPECT_FALSE(has(after_close, "call SetResetTag")) << after_close;
  const std::string picked = after(r.out, "view popup 32880");
  EXPECT_TRUE(has(picked, "item 32813 \"Cu&t\" enabled 1\n")) << picked;
  EXPECT_TRUE(has(picked, "popup shown 1 control focus 1\n")) << picked;
  const std::string last = r.out.substr(r.out.find("> view popup 32880"));
  EXPECT_TRUE(has(after(last, "view calls"), "call SetResetTag\n")) << last;
}

// Close, save and save as are not the message list's: disabled while the
// focus is within the message bar, the source view's again when it is back.
TEST_F(SourceDocs, SaveCommandsAreOffWhileTheMessageListIsActive) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview focus editor\nview enabled 57602 57603 57604\nview focus msglist\n"
               "view enabled 57602 57603 57604\nview cmd 57603\nview focus editor\nview enabled 57603 57604\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(after(r.out, "view focus editor"), "focus editor msglist active 0\n")) << r.out;
  EXPECT_TRUE(has(r.out, "msglist active 0\n> view enabled 57602 57603 57604\ncmd 57602 enabled 1\n"
                         "cmd 57603 enabled 1\ncmd 57604 enabled 1\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "focus msglist msglist active 1\n> view enabled 57602 57603 57604\ncmd 57602 enabled 0\n"
                         "cmd 57603 enabled 0\ncmd 57604 enabled 0\n> view cmd 57603\ndisabled\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "msglist active 0\n> view enabled 57603 57604\ncmd 57603 enabled 1\ncmd 57604 enabled 1\n"))
      << r.out;
}

// Close (57602) sits on the File menu before Save; it asks as the
// window's close box does and is off without a source window.
TEST_F(SourceDocs, CloseOnTheFileMenuAsksFirst) {
  const std::string a = source("a.c");
  auto r = run("view enabled 57602\nview open " + a + "\nframe menu 900\nview key A\nanswer cancel\nview cmd 57602\n"
               "view state\nanswer no\nview cmd 57602\nview enabled 57602\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "> view enabled 57602\ncmd 57602 enabled 0\n> view open")) << r.out;
  EXPECT_TRUE(has(after(r.out, "frame menu 900"),
                  "item 57601 \"&Open...\"\nitem 57602 \"&Close\"\nitem 57603 \"&Save\"\nitem 57604 \"Save &As...\"\n"))
      << r.out;
  EXPECT_TRUE(has(after(r.out, "view state"), "a.c *\" modified 1 count 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "Save it?\" -> cancel\ndone\n")) << r.out;
  const std::string last = r.out.substr(r.out.find("answer no"));
  EXPECT_TRUE(has(last, "Save it?\" -> no\ndone\n> view enabled 57602\ncmd 57602 enabled 0\n")) << last;
}

// Save As puts the new path at the head of the recent files.
TEST_F(SourceDocs, SaveAsAddsTheRecentFile) {
  const std::string n = (dir_ / "src" / "n.c").string();
  auto r = run("view new\nview key A\nframe filedlg " + n + "\nview cmd 57604\nframe recent\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(after(r.out, "frame recent"), "recent 0 ")) << r.out;
  EXPECT_TRUE(has(after(r.out, "frame recent").substr(0, after(r.out, "frame recent").find('\n')), "n.c\" enabled 1"))
      << r.out;
}

// Find in files from the view's command: the dialog opens over the active
// view's selection and its Find searches with that view's control.
TEST_F(SourceDocs, FindInFilesFromTheViewSearchesWithItsControl) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview fake seltext alpha\nview calls\nframe nextdlg ok 465 click\nview cmd 32913\n"
               "view calls\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(after(r.out, "view cmd 32913"), "dialog 840 -> ok\n")) << r.out;
  const std::string calls = after(r.out.substr(r.out.find("> view cmd 32913")), "view calls");
  EXPECT_TRUE(has(calls, "call SelText\n")) << calls;
  EXPECT_TRUE(std::regex_search(calls, std::regex("call FindAtFiles \"alpha\" \"[^\"]+\" \"\\*\\.\\*\" 0 0 \"")))
      << calls;
}

// The first click after the program got the focus back only ends that
// state (and runs the change check): its right button opens no menu; the
// next one does.
TEST_F(SourceDocs, RightClickRightAfterAnActivationOpensNoMenu) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview appactive\nview popup\nview popup\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "activation click 1\n> view popup\npopup shown 0 control focus 1\n> view popup\n")) << r.out;
  EXPECT_TRUE(has(r.out, "item 32883 \"Bookmark &List...\" enabled 1\npopup shown 1 control focus 1\n")) << r.out;
}

// Menu 105 of the message list: submenu 1 on a row (it selects the row
// first), submenu 0 below the rows, the chosen command runs.
TEST_F(SourceDocs, MessageListMenuFollowsTheRowUnderThePointer) {
  std::ofstream(dir_ / "m.cmg", std::ios::binary) << "a.c;12;E4001;text;C:\\src\n";
  const std::string m = (dir_ / "m.cmg").string();
  auto r = run("frame drop " + m + "\nview msgpopup 0\nview msgpopup none 32888\nframe bars\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(after(r.out, "view msgpopup 0"),
            "item 32845 \"Message &Help\" enabled 1\nitem 32906 \"Show &Only This Message\" enabled 1\n"
            "item 32907 \"&Hide This Message\" enabled 1\nitem 32905 \"Show &All Messages\" enabled 0\nitem -\n"
            "item 57607 \"&Print...\" enabled 1\nitem 57609 \"Print Pre&view\" enabled 1\nitem -\n"
            "item 32842 \"Dock Message Bar\" enabled 1\nitem 32888 \"&Message Bar\" enabled 1\n"
            "popup shown 1 selected 4001\n")
      << r.out;
  const std::string below = after(r.out, "view msgpopup none 32888");
  EXPECT_TRUE(has(below, "item 32905 ")) << below;
  EXPECT_FALSE(has(below, "item 32845 ")) << below;
  EXPECT_TRUE(has(below, "popup shown 1 selected 0\n")) << below;
  EXPECT_TRUE(has(after(r.out, "frame bars"), "bar 59505 shown 0 ")) << r.out;
}

TEST_F(SourceDocs, PasteKeyCountsOnlyWithTextOnTheClipboard) {
  const std::string a = source("a.c");
  auto r = run("view open " + a +
               "\nview clipboard\nview enabled 32816\nview key V ctrl\nview state\n"
               "view clipboard text\nview enabled 32816\nview key V ctrl\nview state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32816 enabled 0\n> view key V ctrl\nkey V\n> view state\ndoc 0 ")) << r.out;
  EXPECT_TRUE(has(r.out, "a.c\" modified 0 count 0\n> view clipboard text\n")) << r.out;
  EXPECT_TRUE(has(r.out, "cmd 32816 enabled 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "a.c *\" modified 1 count 1\n")) << r.out;
}

TEST_F(SourceDocs, ElevenModifiedDocumentsListTenPaths) {
  std::string script;
  std::vector<std::string> paths;
  for (int i = 0; i < 11; ++i) {
    paths.push_back(source("f" + std::to_string(i) + ".c"));
    script += "view open " + paths.back() + "\nview key A\n";
  }
  auto r = run(script + "answer cancel\nview saveall\nanswer yes\nview saveall\nview state\nview saveall\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string first = after(r.out, "view saveall");
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(has(first, "\\n" + paths[i] + "\\n")) << first;
  EXPECT_FALSE(has(first, paths[10])) << first;
  EXPECT_TRUE(has(first, "(and more)")) << first;
  EXPECT_TRUE(has(first, "-> cancel\nresult 0\n")) << first;
  // Yes saves them: the next question has nothing to ask.
  EXPECT_TRUE(has(r.out, "-> yes\nresult 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "modified 0 count 0\n> view saveall\nresult 1\n")) << r.out;
}

TEST_F(SourceDocs, SaveAsCancelWhileClosingKeepsTheDocument) {
  auto r = run("view new\nview key A\nanswer yes\nframe filedlg cancel\nview close\nview state\n"
               "answer no\nview close\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "has been modified. Save it?\" -> yes\nfiledialog save")) << r.out;
  EXPECT_TRUE(has(r.out, "kept docs 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "Untitled1 *\" modified 1")) << r.out;
  EXPECT_TRUE(has(r.out, "-> no\nclosed docs 0\n")) << r.out;
}

TEST_F(SourceDocs, SaveAsUnderAnotherOpenDocumentsPathIsRefused) {
  const std::string a = source("a.c"), b = source("b.c");
  const std::string b2 = (dir_ / "src" / "b2.c").string();
  auto r = run("view open " + a + "\nview open " + b + "\nframe filedlg " + a + "\nframe filedlg " + b2 +
               "\nview cmd 57604\nview state\nframe filedlg " + b2 + "\nview cmd 57604\nview state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(has(r.out, "a.c is open in another window. Choose another name.\" -> ok\nfiledialog save")) << r.out;
  EXPECT_TRUE(has(r.out, "filedialog save ext \"c\" name \"*.c\"")) << r.out;
  EXPECT_TRUE(has(r.out, "b2.c\" caption \"")) << r.out;
  // Its own path again is accepted.
  EXPECT_EQ(r.out.find("b2.c is open in another window"), std::string::npos) << r.out;
}

TEST_F(SourceDocs, ChangedFileIsAskedAtActivationAndReloaded) {
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\nview appactive\nview key A\nview state\n" +
               "view touch " + a + "\nview appactive\nanswer yes\nview key A\nview calls\nview state\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Unchanged: the first input only clears the flag.
  EXPECT_TRUE(has(r.out, "activation click 1\n> view key A\nkey A\n> view state\ndoc 0 ")) << r.out;
  EXPECT_TRUE(has(r.out, "has been changed outside the editor. Open it again?\" -> yes\n")) << r.out;
  // The new document's control loaded the file again.
  EXPECT_TRUE(has(after(r.out, "view calls"), "call LoadFile \"" + a + "\" 1 0\n")) << r.out;
}

TEST_F(SourceDocs, MissingUserFunctionFileIsMadeInTheDataFolderNeverTruncated) {
  {
    auto p = profile();
    p.write_int("Editor", "UFun", 1);
    p.write_string("Editor", "UFunFile", "\\nowhere\\missing.txt");
  }
  auto r = run("view new\nview calls\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string made = profile().get_string("Editor", "UFunFile", "");
  EXPECT_NE(made, "\\nowhere\\missing.txt");
  EXPECT_EQ(made.find("FuncDefKWFileEx.txt"), made.size() - 19) << made;
  EXPECT_TRUE(has(after(r.out, "view calls"), "call SetHlKeywordCol 16 255 128 64\n")) << r.out;
  // A file already there (with keywords) is used as it is.
  std::string native = made;
  for (char& c : native) c = c == '\\' ? '/' : c;
  ASSERT_TRUE(fs::exists(native)) << native;
  std::ofstream(native, std::ios::binary) << "[YiiEd EXTENDED KEYWORD_FILE]\r\nmyfunc\r\n";
  profile().write_string("Editor", "UFunFile", "\\nowhere\\missing.txt");
  r = run("view new\n");
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream in(native, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "[YiiEd EXTENDED KEYWORD_FILE]\r\nmyfunc\r\n");
  // Nothing was written into the installation, and with "UFun" off
  // nothing is made.
  EXPECT_FALSE(fs::exists(fs::path(std::getenv("KVTOOL")) / "lib" / "FuncDefKWFileEx.txt"));
  fs::remove(native);
  {
    auto p = profile();
    p.write_int("Editor", "UFun", 0);
  }
  r = run("view new\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(native));
}

TEST_F(SourceDocs, ActivationRunQuestionAndFrameClose) {
  // A project with one member, made by the headless verbs.
  fs::create_directories(dir_ / "w");
  const std::string a = source("a.c"), b = source("b.c");
  {
    std::ofstream(dir_ / "mk.txt") << "new " << (dir_ / "w" / "P").string() << " P quiet\nadd " << a << "\nsave\nclose\n";
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = {"KZSUITE_REGISTRY=" + (dir_ / "reg").string(), "XDG_DATA_HOME=" + (dir_ / "data").string(),
             "XDG_RUNTIME_DIR=" + (dir_ / "rt").string(), "HOME=" + dir_.string()};
    auto m = kztest::run({kztest::aid_path("chkprobe"), "mk.txt"}, o);
    ASSERT_EQ(m.status, 0) << m.out;
  }
  const std::string cpj = (dir_ / "w" / "P" / "P.cpj").string();
  auto r = run("view open " + a + "\nview open " + b + "\nview activate 0\nview state\nview key A\n"
               "answer cancel\nview cmd 32801\nview state\nanswer no\nframe close\n",
               true, "frame start " + cpj + "\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(after(r.out, "view activate 0"), "doc 0 \"" + win(a) + "\"")) << r.out;
  // The member run asks for the modified source first; Cancel keeps it
  // from starting.
  EXPECT_TRUE(has(after(r.out, "view cmd 32801"), "These files have been modified:\\n" + a + "\\n")) << r.out;
  EXPECT_TRUE(has(after(r.out, "view cmd 32801"), "-> cancel\ndone\n")) << r.out;
  // The frame's close asks for the document too.
  // Both name the file as the person's path.
  EXPECT_TRUE(has(after(r.out, "frame close"), a + " has been modified. Save it?\" -> no\n")) << r.out;
}

TEST_F(SourceDocs, ControlThatCannotBeMadeMakesNoDocument) {
  const std::string a = source("a.c");
  auto r = run_with("view open " + a + "\nview new\n", {"--fake-editor", (dir_ / "missing.so").string()});
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_TRUE(has(after(r.out, "view open " + a), "box \"Editor is not created !\\n\" -> ok\ndoc none\n")) << r.out;
  EXPECT_TRUE(has(after(r.out, "view new"), "doc none\n")) << r.out;
}

TEST_F(SourceDocs, WithAnExternalEditorNoDocumentIsMade) {
  // The "editor" tells the test its arguments through a pipe, which the
  // test reads after the run (the editor waits for it).
  const fs::path pipe = dir_ / "pipe", editor = dir_ / "editor.sh";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::ofstream(editor) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << pipe.string() << "'\n";
  fs::permissions(editor, fs::perms::owner_all);
  std::string win_editor = editor.string();
  for (char& c : win_editor) c = c == '/' ? '\\' : c;
  {
    auto p = profile();
    p.write_int("ExtEditor", "Use", 1);
    p.write_int("ExtEditor", "Num", 1);
    p.write_int("ExtEditor", "SelectedEditor", 0);
    p.write_string("ExtEditor\\Editor0", "Name", "ed");
    p.write_string("ExtEditor\\Editor0", "Path", win_editor.c_str());
    p.write_string("ExtEditor\\Editor0", "CommandLine", "%f");
  }
  const std::string a = source("a.c");
  auto r = run("view open " + a + "\n");
  EXPECT_TRUE(has(r.out, "> view open " + a + "\ndoc none\n")) << r.out;
  std::ifstream in(pipe);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, a);
}

// A double click on a log line that names a source and a line opens the
// source in an editor window and moves the control to the line; a second
// jump into the same file reuses its window.
TEST_F(SourceDocs, LogJumpsOpenTheSourceAtTheLine) {
  const std::string a = source("m1.c", "int a;\nint b;\nint c;\n");
  std::string w = a;
  for (char& c : w) c = c == '/' ? '\\' : c;
  auto r = run("frame logjump \"" + w + "(3): W8002 plain\"\nview state\nview calls\n"
               "frame logjump \"" + w + "(2): W8002 plain\"\nview calls\nframe close\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string first = after(r.out, "view calls");
  EXPECT_TRUE(has(after(r.out, "view state"), "doc 0 ")) << r.out;
  EXPECT_TRUE(has(first, "call LoadFile \"" + a + "\" 1 0\n")) << first;
  EXPECT_TRUE(std::regex_search(first, std::regex("call JumpLine 3\\b"))) << first;
  const size_t second_at = r.out.rfind("> view calls\n");
  const std::string second = r.out.substr(second_at);
  EXPECT_FALSE(has(second.substr(0, second.find("\n> ", 5)), "LoadFile")) << second;
  EXPECT_TRUE(std::regex_search(second, std::regex("call JumpLine 2\\b"))) << second;
}

TEST_F(SourceDocs, RealControlEditsAndSaves) {
  const std::string a = source("a.c", "int main(void) { return 0; }\n");
  auto r = run("view open " + a + "\nview key X\nview key Y\nview state\nview cmd 57603\nview state\n"
               "view shot " + (dir_ / "editor.png").string() + " editor\n", false);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "a.c *\" modified 1 count 1\n")) << r.out;
  EXPECT_TRUE(has(r.out, "a.c\" modified 0 count 0\n")) << r.out;
  std::ifstream in(a, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 2), "xy") << text;
}

}  // namespace
