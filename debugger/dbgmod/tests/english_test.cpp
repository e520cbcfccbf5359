// The IDE in English through the real modules on simlink: every menu,
// pop-up menu, dialog and window of the debugger is walked and no text it
// draws holds a character outside ASCII.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "road_fixture.h"

namespace {

using namespace road;
namespace fs = std::filesystem;

// Breakpoints, Time Measurement, Memory Map, Debug Environment, Trace,
// Events, Sequence, Select Debug Function, and of the windows' pop-up menus
// the data break sheet and the access-forbidden areas: commands of dialogs
// and windows that are not built yet (Events, Sequence and Select Debug
// Function greyed on the simulator).
// (35440, the trace window, 35601, the sequence, which asks the event
// mode first, 35611, the time measurement, and 35561/35563, the break
// sheet, are built.)
// The environment dialogs walked: the map, the environment sheet (on its
// first page, and for a page the target lacks), the debug function.
const int kEnvDialogs[] = {35700, 35707, 35727, 35745};

// The walk of every window, pop-up menu and dialog; in English it finds
// nothing, in Japanese (the check that the walk sees the texts) each
// window's pop-up and each dialog has foreign texts. With a folder of
// pictures each one is also written there (NAME.png).
std::string walkScript(const RoadFixture& f, bool english, const fs::path& shots = fs::path()) {
  auto shot = [&](const std::string& name) { return shots.empty() ? std::string() : (shots / (name + ".png")).string(); };
  auto step = [&](const std::string& name) { return shots.empty() ? std::string() : "; shot " + shot(name); };
  std::string script = openedSession(f);
  for (const char* kind : {"0x1001", "0x1002", "0x1003", "0x1004", "0x1005", "0x1006", "0x1007", "0x100d", "0x1011"})
    script += std::string("window open ") + kind + "\n";
  // The painted windows' cells.
  script += "window list\nforeign\nview 0x1002 dump\nview 0x1003 dump\nview 0x1004 dump\n";
  if (!shots.empty()) {
    script += "shot " + shot("ide") + "\n";
    for (int menu = 0; menu < 8; ++menu)
      script += "openmenu " + std::to_string(menu) + "\nshot popup " + shot("menu" + std::to_string(menu)) + "\nforeign popup\n";
  }
  const char* const kTitles[][3] = {{"Watch2", "ｳｫｯﾁ2", "0x1011"},      {"Terminal", "ﾀｰﾐﾅﾙ", "0x100d"},
                                    {"Command", "ｺﾏﾝﾄﾞ", "0x1007"},      {"Watch1", "ｳｫｯﾁ1", "0x1006"},
                                    {"Local", "ﾛｰｶﾙ", "0x1005"},         {"Memory", "ﾒﾓﾘ", "0x1004"},
                                    {"Register", "ﾚｼﾞｽﾀ", "0x1003"},     {"Disassembly", "逆ｱｾﾝﾌﾞﾙ", "0x1002"},
                                    {"Symbol", "ｼﾝﾎﾞﾙ", "0x1001"},       {"main.asm", "main.asm", "0x2000"}};
  auto title = [&](const std::string& en) {
    for (const auto& t : kTitles)
      if (en == t[0]) return std::string(english ? t[0] : t[1]);
    return en;
  };
  for (const auto& t : kTitles) {
    // Each window in front once for its picture (the source window is open
    // already: its view takes the focus).
    if (!shots.empty())
      script += (std::string(t[2]) == "0x2000" ? "view 0x2000 focus" : std::string("window open ") + t[2]) + "\nshot " +
                shot(std::string("window-") + t[0]) + "\n";
    script += "foreign frame \"" + title(t[0]) + "\"" + (shots.empty() ? "" : " " + shot(std::string("popup-") + t[0])) + "\n";
  }
  // Dialogs: the window in front, then its command.
  const struct {
    const char* front;
    int command;
    int modeless;  // the dialog's id when it is modeless
  } kDialogs[] = {
      {"0x2000", 35610, 0}, {"0x2000", 35612, 0}, {"0x2000", 35614, 0}, {"0x2000", 35703, 0},
      {"0x2000", 35706, 0}, {"0x1003", 35411, 0},
      {"0x1003", 35412, 0}, {"0x1004", 35422, 0}, {"0x1004", 35430, 0},
      {"0x1004", 35437, 0}, {"0x1004", 35427, 2143}, {"0x1004", 35428, 2141}, {"0x1004", 35429, 2140},
  };
  for (const auto& d : kDialogs) {
    script += std::string("view ") + d.front + " focus\n";
    const std::string name = "dialog-" + std::to_string(d.command);
    if (d.modeless)
      script += "dbgcmd " + std::to_string(d.command) + "\nmodeless " + std::to_string(d.modeless) + " foreign" + step(name) + "; close\n";
    else script += "debdialog foreign" + step(name) + "\ndbgcmd " + std::to_string(d.command) + "\n";
  }
  // The find dialogs on the source window: the Edit menu's and its pop-up
  // menu's (both the editor's find dialog), and the debugger's own (the
  // host's EditFindString); the pop-up's Breakpoints item.
  script += "view 0x2000 focus\ncommand 33114\nmodeless 4308 foreign" + step("find-edit-menu") +
            "; close\nforeign frame \"" + title("main.asm") + "\" 35309\nmodeless 4308 foreign; close\n"
            "call 6:EditFindString 1\nmodeless 1540 foreign" + step("find-debugger") + "; close\n"
            "debdialog foreign" + step("break-sheet") + "; page 1; foreign" + step("break-sheet-data") +
            "\nforeign frame \"" + title("main.asm") + "\" 35561\n";
  // The event sheet's two pages.
  script += "debdialog foreign" + step("event-sheet") + "; page 1; foreign" + step("event-sheet-data") + "\ndbgcmd 35600\n";
  // The commands whose dialogs or windows are not built yet say so.
  for (int id : kEnvDialogs)
    script += "debdialog foreign" + step("env-" + std::to_string(id)) + "; cancel\ndbgcmd " + std::to_string(id) + "\n";
  // Dialogs of the windows' pop-up menus.
  const struct {
    const char* title;
    int command;
  } kPopupDialogs[] = {{"Memory", 35318}, {"Memory", 35533}, {"Watch1", 35437},
                       {"Command", 35481}, {"main.asm", 35317}};
  for (const auto& d : kPopupDialogs)
    script += "debdialog foreign" + step("popup-dialog-" + std::to_string(d.command)) + "\nforeign frame \"" +
              title(d.title) + "\" " + std::to_string(d.command) + "\n";
  // The Edit menu's bookmark dialog on a debugger window.
  script += "view 0x2000 focus\ndebdialog foreign" + step("bookmarks") + "\ndbgop DoEditBookMark\n";
  // The source window's property sheet.
  script += "debdialog foreign" + step("properties") + "\nwindow command 0x2000 34001\n";
  return script;
}

// The counts the walk printed, in order.
std::vector<int> foreignCounts(const std::string& out) {
  std::vector<int> counts;
  for (size_t at = out.find("\nforeign "); at != std::string::npos; at = out.find("\nforeign ", at + 1))
    if (std::isdigit(static_cast<unsigned char>(out[at + 9]))) counts.push_back(std::atoi(out.c_str() + at + 9));
  return counts;
}

TEST(EnglishInterface, EveryWindowPopupAndDialogDrawsAscii) {
  const RoadFixture f = prepareRoad("english-walk");
  const auto r = runRoad(f, walkScript(f, true), false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<int> counts = foreignCounts(r.out);
  // The whole IDE, 10 pop-up menus, 10 dialogs, 3 modeless dialogs, the
  // find dialogs and the source window's pop-up twice, the break sheet's
  // two pages from that pop-up, the event sheet's two pages, each pop-up
  // dialog after its menu, the
  // bookmark dialog, the property sheet.
  EXPECT_EQ(counts.size(), 1u + 10u + 10u + 3u + 5u + 2u + 2u + 4u + 2u * 5u + 2u) << r.out;
  for (int c : counts) EXPECT_EQ(c, 0) << r.out;
  EXPECT_NE(r.out.find("modeless 4308 \"Find\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("modeless 1540 \"Find\"\n"), std::string::npos) << r.out;
  // Every command of the walk has its dialog now: none says it is not built.
  EXPECT_EQ(r.out.find("This command is not supported at present."), std::string::npos) << r.out;
  // The source window's pop-up opens the break sheet.
  EXPECT_NE(r.out.find(" 35561\nforeign 0\nitem 35561 \"Break...\"\ndebdialog 8138 \"Break\"\nforeign 0\nforeign 0\n"), std::string::npos)
      << r.out;
  // What the painted windows draw ("|" lines of their dumps).
  for (size_t at = r.out.find("\n|"); at != std::string::npos; at = r.out.find("\n|", at + 1))
    for (size_t i = at + 1; i < r.out.size() && r.out[i] != '\n'; ++i)
      EXPECT_LT(static_cast<unsigned char>(r.out[i]), 0x80) << r.out.substr(at, 80);
  // The watch dialog carries its id.
  EXPECT_NE(r.out.find("debdialog 2147 \"Watch settings\""), std::string::npos) << r.out;
}

TEST(EnglishInterface, TheWalkSeesJapaneseTexts) {
  const RoadFixture f = prepareRoad("japanese-walk");
  const auto r = runRoad(f, walkScript(f, false), false, {}, "ja");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::vector<int> counts = foreignCounts(r.out);
  ASSERT_EQ(counts.size(), 1u + 10u + 10u + 3u + 5u + 2u + 2u + 4u + 2u * 5u + 2u) << r.out;
  EXPECT_GT(counts[0], 0) << r.out;
  // The find dialogs (after the 24 counts of the IDE, the pop-ups and the
  // dialogs).
  EXPECT_GT(counts[24], 0) << r.out;
  EXPECT_GT(counts[26], 0) << r.out;
  EXPECT_GT(counts[27], 0) << r.out;
  // The break sheet's two pages in Japanese, then the environment dialogs.
  EXPECT_GT(counts[29], 0) << r.out;
  EXPECT_GT(counts[30], 0) << r.out;
  // The event sheet's two pages.
  EXPECT_GT(counts[31], 0) << r.out;
  EXPECT_GT(counts[32], 0) << r.out;
  for (size_t i = 33; i < 37; ++i) EXPECT_GT(counts[i], 0) << i << r.out;
  // Each dialog has Japanese captions.
  for (size_t i = counts.size() - 12; i + 2 < counts.size(); i += 2) EXPECT_GT(counts[i + 1], 0) << i << r.out;
  EXPECT_GT(counts[counts.size() - 2], 0) << r.out;
  EXPECT_GT(counts.back(), 0) << r.out;
}

// The same walk under Xvfb with a picture of every window, menu, pop-up
// and dialog, in English and in Japanese, kept for a look.
class WalkPictures : public ::testing::TestWithParam<const char*> {};

TEST_P(WalkPictures, EveryWindowMenuPopupAndDialog) {
  if (!fs::exists("/usr/bin/xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  const std::string lang = GetParam();
  const RoadFixture f = prepareRoad("walk-pictures-" + lang);
  const fs::path shots = f.dir / "shots";
  fs::create_directories(shots);
  const std::string locale = lang == "ja" ? "ja_JP.UTF-8" : "en_US.UTF-8";
  const auto r = runRoad(f, walkScript(f, lang == "en", shots), true, {"LANG=" + locale, "LC_ALL=" + locale}, lang);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  for (const char* name : {"ide", "menu0", "window-Memory", "popup-Memory", "dialog-35411", "dialog-35429",
                           "popup-dialog-35318", "bookmarks", "properties", "find-edit-menu", "find-debugger",
                           "break-sheet", "break-sheet-data", "event-sheet", "event-sheet-data", "env-35700",
                           "env-35707", "env-35727", "env-35745"})
    EXPECT_TRUE(fs::exists(shots / (std::string(name) + ".png"))) << name << r.out;
}

INSTANTIATE_TEST_SUITE_P(Language, WalkPictures, ::testing::Values("en", "ja"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace

namespace {

// The key definition list in English names the function of each of the
// debugger's keys (the debugger module's prompt of its command), in ASCII.
TEST(EnglishInterface, KeyListNamesTheDebuggersKeys) {
  const RoadFixture f = prepareRoad("english-keys");
  const auto r = runRoad(f, openedSession(f) + "dialog text 1564\ncommand 33410\n", false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string list = after(r.out, "command 33410");
  for (const char* key : {"F5", "F6", "Shift+F6", "F7", "Ctrl+F7", "F9", "Shift+Ctrl+F9", "Ctrl+F11"}) {
    char head[32];
    std::snprintf(head, sizeof head, "%-15s : ", key);
    const size_t at = list.find(head);
    ASSERT_NE(at, std::string::npos) << key << "\n" << list;
    const size_t start = at + std::strlen(head);
    const std::string name = list.substr(start, list.find("\\n", start) - start);
    EXPECT_FALSE(name.empty()) << key << "\n" << list;
    for (unsigned char c : name) EXPECT_LT(c, 0x80) << key << " " << name;
  }
}

}  // namespace

namespace {

// The symbol window's items with an expand button dump as "+" before they
// are expanded (their symbols are read on expansion), the root included.
TEST(SymbolWindow, UnexpandedItemsWithAButtonDumpAsPlus) {
  const RoadFixture f = prepareRoad("symbol-plus");
  const auto r = runRoad(f, openedSession(f) + "window open 0x1001\nvartree 0x1001 dump\nvartree 0x1001 expand 0\n"
                                                "vartree 0x1001 dump\n", false);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t first = r.out.find("> vartree 0x1001 dump\n");
  EXPECT_EQ(after(r.out, "vartree 0x1001 dump"), "| *+[0]sample.abs\n") << r.out;
  EXPECT_EQ(after(r.out, "vartree 0x1001 dump", first + 1), "| *-[0]sample.abs\n|    +[3]Global Symbols\n|    +[1]main\n|    +[1]sub\n")
      << r.out;
}

}  // namespace

namespace {

// The status bar's prompt of a debugger command: the pointer on its menu
// item or on its tool button shows the first line of the command's text
// from the module's table, in the IDE's language.
TEST(StatusBarPrompt, DebuggerMenuItemsAndButtonsShowTheirPrompts) {
  const struct {
    const char* lang;
    const char* go;      // 35550
    const char* memory;  // 35421
    const char* reset;   // 35571
  } kLanguages[] = {
      {"en", "Run the program from the current PC", "Show the memory window", "Reset the MCU"},
      {"ja", "現在のPC位置よりﾌﾟﾛｸﾞﾗﾑを連続実行", "ﾒﾓﾘｳｨﾝﾄﾞｳを表示", "MCUをﾘｾｯﾄ"},
  };
  for (const auto& l : kLanguages) {
    SCOPED_TRACE(l.lang);
    const RoadFixture f = prepareRoad(std::string("prompts-") + l.lang);
    const auto r = runRoad(f,
                           openedSession(f) + "hover 35550\nhover 35550 2011\nhover 35421\nhover 35571 2011\n"
                                              "prompt 35421\nprompt 33007\n",
                           false, {}, l.lang);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(after(r.out, "hover 35550"), "hover 35550 \"" + std::string(l.go) + "\"\n") << r.out;
    EXPECT_EQ(after(r.out, "hover 35550 2011"), "hover 35550 \"" + std::string(l.go) + "\"\n") << r.out;
    EXPECT_EQ(after(r.out, "hover 35421"), "hover 35421 \"" + std::string(l.memory) + "\"\n") << r.out;
    EXPECT_EQ(after(r.out, "hover 35571 2011"), "hover 35571 \"" + std::string(l.reset) + "\"\n") << r.out;
    EXPECT_EQ(after(r.out, "prompt 35421"), "prompt 35421 \"" + std::string(l.memory) + "\"\n") << r.out;
    // The shell's own commands keep their own prompts.
    EXPECT_EQ(after(r.out, "prompt 33007").find("prompt 33007 \"\""), std::string::npos) << r.out;
  }
}

}  // namespace
