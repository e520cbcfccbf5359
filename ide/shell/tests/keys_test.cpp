// Key tables, key texts, the customise table and the module walk, with
// in-process exports standing in for modules.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzshell/keys.h"

namespace {

using kzshell::CustomizeTable;
using kzshell::KeyStroke;
using kzshell::KeyTable;

// Returned by value, so each test alters a table of its own and starts again from the default
// assignments.
KeyTable started() {
  KeyTable t;
  t.reset_to_defaults();
  return t;
}

// The two lookups differ only when Alt is held without both Shift and Ctrl. lookup_current then
// ignores Alt, so Ctrl+Alt+S still gives 33012, while lookup_flags treats it as a combination of
// its own and finds 0. With all three held, both read the same separate column: S gives 33710
// there, not the 33012 of Ctrl+S.
TEST(KeyTable, LookupsFollowTheModifierColumns) {
  KeyTable t = started();
  struct Case {
    uint32_t code;
    bool shift, ctrl, alt;
    int32_t current, flags;
  } cases[] = {
      {'S', false, true, true, 33012, 0},  // Ctrl+Alt counts as Ctrl when held
      {'S', false, true, false, 33012, 33012},
      {'a', false, true, false, 33112, 33112},  // lower case below 'p' (112 on are F keys)
      {'S', true, true, true, 33710, 33710},
      {119, false, false, false, 33342, 33342},  // F8
      {119, true, false, false, 33344, 33344},
      {119, true, false, true, 33344, 0},  // Shift+Alt
      {112, false, false, false, 0, 0},    // F1 is fixed
      {'A', false, false, false, 0, 0},
      {27, false, false, false, 0, 0},
      {0x10000 + 'S', false, true, false, 33012, 33012},  // low 16 bits only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.lookup_current(c.code, c.shift, c.ctrl, c.alt), c.current) << c.code;
    EXPECT_EQ(t.lookup_flags(c.code, c.shift, c.ctrl, c.alt), c.flags) << c.code;
  }
}

// The setters answer -1 for a cell that cannot be assigned and 0 otherwise. A declined overwrite
// also answers 0, so a caller has to look the key up again to learn whether its value was stored.
TEST(KeyTable, SettingRefusesFixedCellsAndAltAlone) {
  KeyTable t = started();
  EXPECT_EQ(t.set_current(112, false, false, false, 33000), -1);
  EXPECT_EQ(t.set_default(120, false, false, true, 33000), -1);  // Alt+F9
  // Alt is accepted only together with Shift and Ctrl, which has a column of its own.
  EXPECT_EQ(t.set_default('D', true, true, true, 40000), 0);
  // A letter without a modifier is refused, unlike a bare F8, which has a command in the default
  // table.
  EXPECT_EQ(t.set_current('Q', false, false, false, 1), -1);
  // The overwrite question: refused keeps the cell.
  EXPECT_EQ(t.set_current('S', false, true, false, 33000, [] { return false; }), 0);
  EXPECT_EQ(t.lookup_flags('S', false, true, false), 33012);
  EXPECT_EQ(t.set_current('S', false, true, false, 33000, [] { return true; }), 0);
  EXPECT_EQ(t.lookup_flags('S', false, true, false), 33000);
}

// F keys count up from 112, so F8 is 112 + 7 = 119 and F24 is 112 + 23 = 135. Modifiers are
// written in the fixed order Alt, Shift, Ctrl, and the parser insists on it: "Ctrl+Shift+A" fails
// although "Shift+Ctrl+A" names the same keys. Code 0 marks a text that did not parse.
TEST(KeyText, FormsAndParses) {
  struct Case {
    const char* text;
    KeyStroke k;
  } cases[] = {
      {"Ctrl+S", {'S', false, true, false}},
      {"Alt+Shift+Ctrl+L", {'L', true, true, true}},
      {"F8", {119, false, false, false}},
      {"Shift+F24", {135, true, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kzshell::key_text(c.k), c.text);
    EXPECT_TRUE(kzshell::parse_key_text(c.text) == c.k) << c.text;
  }
  for (const char* bad : {"Ctrl+Shift+A", "Ctrl+", "Escape", "Fx", "Ctrl+Ctrl+A"})
    EXPECT_EQ(kzshell::parse_key_text(bad).code, 0) << bad;
}

// The key text goes after a tab, and whatever already followed a tab is replaced: "\tF7" becomes
// "\tF8" rather than gaining a second key.
TEST(KeyTable, MenuTextAndKeysOfCommand) {
  KeyTable t = started();
  EXPECT_EQ(t.menu_text_with_key(33012, "&Save"), "&Save\tCtrl+S");
  EXPECT_EQ(t.menu_text_with_key(33342, "&Compile a.asm\tF7"), "&Compile a.asm\tF8");
  // Reachable only through Shift+Ctrl+Alt: nothing after the tab.
  EXPECT_EQ(t.menu_text_with_key(33512, "&Refresh"), "&Refresh\t");
  EXPECT_EQ(t.count_keys_of(33512), 0);
  // This gives 33012 a second key beside Ctrl+S. The new key comes out first in keys_of, so that
  // list does not follow the order in which keys were set.
  t.set_current('B', true, true, false, 33012);
  ASSERT_EQ(t.count_keys_of(33012), 2);
  EXPECT_EQ(kzshell::key_text(t.keys_of(33012)[0]), "Shift+Ctrl+B");
}

TEST(CustomizeTable, ShellFunctionsAndNames) {
  CustomizeTable c;
  c.size_and_fill();
  EXPECT_EQ(c.functions().size(), 134u);
  // Names are matched without regard to case. An unknown name gives 0, an unknown id gives an
  // empty text, and -1 has the name "Undefined", which saved assignments use for a cleared key.
  EXPECT_EQ(c.command_of_name("filesave"), 33012);
  EXPECT_EQ(c.command_of_name("Nothing"), 0);
  EXPECT_EQ(c.name_of_command(33348), "PrjStop");
  EXPECT_EQ(c.name_of_command(33474), "SetupToolExe32");
  EXPECT_EQ(c.name_of_command(-1), "Undefined");
  EXPECT_EQ(c.name_of_command(12345), "");
  EXPECT_EQ(c.state_of_command(33124), 128);
  EXPECT_EQ(c.state_of_command(33606), 130);
  EXPECT_EQ(c.state_of_command(33300), 128);
  // pos is the walk's cursor: it starts at 0 and must be kept between calls, since next_function
  // carries on from it.
  size_t pos = 0;
  CustomizeTable::Function f;
  int help = 0;
  while (c.next_function(6, pos, f)) ++help;
  EXPECT_EQ(help, 4);
  EXPECT_EQ(c.add_function(0, 1, "x", "", 129), -1);  // full
  EXPECT_TRUE(kzshell::is_shell_command(33000));
  EXPECT_TRUE(kzshell::is_shell_command(33027));
  EXPECT_TRUE(kzshell::is_shell_command(33475));
  // 33027 and 33028 sit on either side of the end of a range, so the shell's ids are not one
  // unbroken block.
  EXPECT_FALSE(kzshell::is_shell_command(33028));
  EXPECT_FALSE(kzshell::is_shell_command(33700));
}

// Two stand-in modules: slot 0 and slot 1 answer the customise exports.
std::vector<std::string> g_log;
int32_t view3(int32_t m, int32_t p, int32_t* n) {
  g_log.push_back("view " + std::to_string(m) + " " + std::to_string(p));
  *n = 3;
  return 3;
}
void viewbar(int32_t m, int32_t s, int32_t p) {
  g_log.push_back("viewbar " + std::to_string(m) + " " + std::to_string(s) + " " + std::to_string(p));
}
int32_t addin(int32_t p, int32_t* n, char* title) {
  g_log.push_back("addin " + std::to_string(p));
  *n = 1;
  std::strcpy(title, p == 4 ? "Debug" : "Tools");
  return 1;
}
// Reports no items, so the setup menus add nothing to the function arrays.
void setup(int32_t m, int32_t p, int32_t* n) {
  g_log.push_back("setup " + std::to_string(m) + " " + std::to_string(p));
  *n = 0;
}
int32_t view_item(int32_t i, int32_t* id, char* name, char* prompt, int32_t* state) {
  // Logged before the range check, so the call that ends the walk shows up too, as "item 3".
  g_log.push_back("item " + std::to_string(i));
  if (i >= 3) return 0;
  *id = 40000 + i;
  std::snprintf(name, 2048, "ModView%d", i);
  std::strcpy(prompt, "p");
  *state = 129;
  return 1;
}
// Writes nothing to g_log, so the expected log ends with the view items.
int32_t addin_item(int32_t i, int32_t* id, char* name, char*, int32_t* state) {
  if (i >= 2) return 0;  // one more than reported: the second is dropped once full
  *id = 41000 + i;
  std::snprintf(name, 2048, "ModAddin%d", i);
  *state = 129;
  return 1;
}
// The five arrays run in parallel, one index for each key, and the return value says how many
// entries were filled, here 2 of the 50 offered.
int32_t default_keys(int32_t cap, uint16_t* k, int32_t* s, int32_t* c, int32_t* a, int32_t* ids) {
  EXPECT_EQ(cap, 50);
  k[0] = 120, s[0] = 0, c[0] = 0, a[0] = 1, ids[0] = 40000;  // Alt+F9: dropped
  k[1] = 'D', s[1] = 1, c[1] = 1, a[1] = 1, ids[1] = 40001;
  return 2;
}

kzshell::ExportLookup lookup() {
  return [](int slot, const char* name) -> void* {
    std::string n = name;
    if (n == "SetCustomizeFuncView" && slot == 0) return reinterpret_cast<void*>(&view3);
    if (n == "SetCustomizeFuncViewBar") return reinterpret_cast<void*>(&viewbar);
    if (n == "SetCustomizeFuncAddin") return reinterpret_cast<void*>(&addin);
    if (n == "SetCustomizeFuncSetup") return reinterpret_cast<void*>(&setup);
    if (n == "GetCustomizeFuncViewItem" && slot == 0) return reinterpret_cast<void*>(&view_item);
    if (n == "GetCustomizeFuncAddinItem" && slot == 1) return reinterpret_cast<void*>(&addin_item);
    if (n == "GetCustomizeDefaultKey" && slot == 1) return reinterpret_cast<void*>(&default_keys);
    return nullptr;
  };
}

TEST(CustomizeTable, EscapeAndReturnWordsOnlyWhileWatched) {
  CustomizeTable c;
  c.note_key(0x0D);
  EXPECT_EQ(c.key_answer(), 0);  // not watched: nothing changes
  c.set_key_watch(1);
  const struct {
    uint32_t code;
    int32_t answer;
  } cases[] = {{0x0D, 1}, {'A', 1}, {0x1B, 0}, {0x70, 0}, {0x0D, 1}};
  // The cases share one table and depend on their order: Return sets 1, 'A' leaves it, Escape sets
  // 0, 0x70 leaves that, and Return sets 1 again.
  for (const auto& k : cases) {
    c.note_key(k.code);
    EXPECT_EQ(c.key_answer(), k.answer) << k.code;
  }
  // The kind counts are untouched.
  EXPECT_EQ(c.count(0), 14);
  EXPECT_EQ(c.count(1), 34);
}

TEST(CustomizeWalk, MenusMovePositionsAndItemsFillTheArrays) {
  // The log is shared by the whole program, so entries from an earlier run of the walk would spoil
  // the comparison.
  g_log.clear();
  CustomizeTable c;
  kzshell::build_customise(c, 2, lookup());
  const std::vector<std::string> want = {"view 2 3", "viewbar 2 6 2", "viewbar 2 6 2", "addin 4", "addin 5",
                                         "setup 6 2", "setup 6 2", "item 0", "item 1", "item 2", "item 3"};
  // Positions move on by what the modules add: 3 view items take 3 to 6 for the view bars, and one
  // menu from each slot takes 4 to 5 and then 6 for setup. Items are fetched only after both
  // modules have reported their counts.
  EXPECT_EQ(g_log, want);
  EXPECT_EQ(c.count(2), 12);
  ASSERT_EQ(c.addin_menus().size(), 2u);
  EXPECT_EQ(c.addin_menus()[0].slot, 0);
  EXPECT_EQ(c.addin_menus()[1].title, "Tools");
  // 134 shell functions plus the 3 view items; the add-in items are held in a list of their own,
  // though command_of_name searches both.
  EXPECT_EQ(c.functions().size(), 137u);
  EXPECT_EQ(c.command_of_name("modview2"), 40002);
  EXPECT_EQ(c.addin_functions().size(), 2u);  // two menus each reported one
  EXPECT_EQ(c.command_of_name("ModAddin1"), 41001);
  KeyTable t;
  // The table was not reset first, so finding Ctrl+S below shows that loading also puts in the
  // shell's own defaults.
  kzshell::load_default_keys(t, 2, lookup());
  EXPECT_EQ(t.lookup_flags(120, false, false, true), 0);
  EXPECT_EQ(t.lookup_flags('D', true, true, true), 40001);
  EXPECT_EQ(t.lookup_flags('S', false, true, false), 33012);
}

// Loading skips lines it cannot use: Key1 has its modifiers in the wrong order and Key3 names the
// fixed F1. Saving writes only cells that differ from the defaults, numbered from Key0, then
// deletes the following values up to the first missing number. Three are written here, so Key3 and
// Key4 go, Key5 ends the deletion and Key6 stays.
TEST(KeyAssignments, SavedValuesLoadAndChangedCellsSave) {
  kzsettings::Registry reg("keys-registry");
  kzsettings::Profile profile(reg, "Software\\Test");
  CustomizeTable c;
  c.size_and_fill();
  const char* kSection = "Debugger\\Device";
  profile.write_string(kSection, "Key0", "Ctrl+S=Undefined");
  profile.write_string(kSection, "Key1", "Ctrl+Shift+A=FileOpen");
  profile.write_string(kSection, "Key2", "F2=filenew");
  profile.write_string(kSection, "Key3", "F1=FileNew");
  KeyTable t = started();
  kzshell::load_key_assignments(profile, t, c);
  EXPECT_EQ(t.lookup_flags('S', false, true, false), 0);
  EXPECT_EQ(t.lookup_flags('A', true, true, false), 0);
  EXPECT_EQ(t.lookup_flags(113, false, false, false), 33000);
  // Stale values from an earlier run: Key2..Key4 exist, Key5 is missing, Key6 stays.
  profile.write_string(kSection, "Key4", "x");
  profile.write_string(kSection, "Key6", "y");
  // -1 marks a cleared key: lookups read it as 0, and it is saved as "Undefined".
  t.set_current('Z', false, true, false, -1);
  kzshell::save_key_assignments(profile, t, c);
  EXPECT_EQ(profile.get_string(kSection, "Key0"), "F2=FileNew");
  EXPECT_EQ(profile.get_string(kSection, "Key1"), "Ctrl+S=Undefined");
  EXPECT_EQ(profile.get_string(kSection, "Key2"), "Ctrl+Z=Undefined");
  EXPECT_EQ(profile.get_string(kSection, "Key3", "gone"), "gone");
  EXPECT_EQ(profile.get_string(kSection, "Key4", "gone"), "gone");
  EXPECT_EQ(profile.get_string(kSection, "Key6"), "y");
  // The saved assignments survive the next start.
  KeyTable next = started();
  kzshell::load_key_assignments(profile, next, c);
  EXPECT_EQ(next.lookup_flags('Z', false, true, false), 0);
  // Ctrl+S has a default, so its clearing has to be saved explicitly; leaving the line out would
  // bring 33012 back at the next start.
  EXPECT_EQ(next.lookup_flags('S', false, true, false), 0);
}

}  // namespace

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "kzshell/localise.h"
#include "kzui/dialog.h"

namespace {

// d is declared first because members are built in order and the others take it as parent. As
// their parent it also deletes them, so the raw pointers need no cleanup.
struct Dlg {
  QDialog d;
  QLabel* label = new QLabel("x", &d);
  QLabel* other = new QLabel("keep", &d);
  QPushButton* cancel = new QPushButton("Cancel", &d);
  Dlg() {
    d.setWindowTitle("orig");
    kzui::set_control_id(label, 1416);
    kzui::set_control_id(other, 1500);
    kzui::set_control_id(cancel, kzui::kIdCancel);
  }
};

TEST(Localise, CaptionControlsAndTheCancelButton) {
  {
    // localise_dialog changes the dialog in place, so each block builds a new one.
    Dlg g;
    kzshell::localise_dialog(&g.d, 1301, false, false);
    EXPECT_EQ(g.d.windowTitle().toStdString(), "ｼﾞｬﾝﾌﾟ");
    EXPECT_EQ(g.label->text().toStdString(), "指定形式(&T):");
    EXPECT_EQ(g.cancel->text().toStdString(), "ｷｬﾝｾﾙ");
    EXPECT_EQ(g.cancel->font().pointSize(), 9);
  }
  {
    Dlg g;
    g.cancel->setText("Close");
    kzshell::localise_dialog(&g.d, 1301, true, false);
    EXPECT_EQ(g.d.windowTitle().toStdString(), "Jump");
    EXPECT_EQ(g.label->text().toStdString(), "&Type:");
    EXPECT_EQ(g.cancel->text().toStdString(), "Close");  // English: the text stays
  }
  {
    Dlg g;
    g.cancel->setText("Close");
    kzshell::localise_dialog(&g.d, 9999, false, true);  // unknown: only button 2
    EXPECT_EQ(g.d.windowTitle().toStdString(), "orig");
    EXPECT_EQ(g.label->text().toStdString(), "x");
    EXPECT_EQ(g.cancel->text().toStdString(), "閉じる");
  }
}

}  // namespace

namespace {

TEST(KeyList, OrderFormatAndHiddenFunctions) {
  KeyTable t = started();
  CustomizeTable c;
  c.size_and_fill();
  // Only the first line of an explanation gets into the list, hence the line break in this text.
  auto explain = [](int32_t id) { return "cmd " + std::to_string(id) + "\nsecond line"; };
  const std::string normal = kzshell::key_list_text(t, c, true, false, explain);
  // F8 none, Shift, Ctrl; then the letters by row (A: Ctrl, C: Ctrl, ...).
  EXPECT_EQ(normal.substr(0, 3 * 29),
            "F8              : cmd 33343\r\nShift+F8        : cmd 33345\r\nCtrl+F8         : cmd 33347\r\n");
  EXPECT_EQ(normal.find("Alt+"), std::string::npos);
  // In the English list the explanation is asked for under the id plus one, 33113 for command
  // 33112.
  EXPECT_NE(normal.find("Ctrl+A          : cmd 33113\r\n"), std::string::npos);
  const std::string all = kzshell::key_list_text(t, c, false, true, explain);
  EXPECT_NE(all.find("Alt+Shift+Ctrl+A : cmd 33711\r\n"), std::string::npos);
  EXPECT_NE(all.find("Ctrl+A          : cmd 33112\r\n"), std::string::npos);  // Japanese: its own id
}

TEST(FunctionList, HiddenEntriesAndEnglishIds) {
  CustomizeTable c;
  c.size_and_fill();
  // Window functions have state 130 (listed only with all functions).
  EXPECT_TRUE(kzshell::function_list(c, 5, false, false).empty());
  auto window = kzshell::function_list(c, 5, true, true);
  ASSERT_EQ(window.size(), 10u);
  EXPECT_EQ(window[0], std::make_pair(std::string("WindowNew"), 33500));
  auto edit = kzshell::function_list(c, 1, false, false);
  // The three replace commands (128: not listed) and the two all-undo ones (130) are left out.
  EXPECT_EQ(edit.size(), 34u - 3u - 2u);
}

}  // namespace
