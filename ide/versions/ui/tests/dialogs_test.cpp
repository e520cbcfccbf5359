// vermgr's dialogs through vmprobe: the slot list, the family tabs and
// pages, register and delete, and the tool launch dialogs.
#include "fixture.h"
#include "kzsys/language.h"
#include "kzvermgr/application.h"

namespace {

using vmtest::App;
using vmtest::lines_with;
namespace fs = std::filesystem;

// The extension is dropped, then "e.hlp" is added for a language other than Japanese and ".hlp"
// for Japanese. The low ten bits of the language number decide: 0x0811 gives 0x11, Japanese, while
// 0x0407 gives 0x07 and gets the "e".
TEST(HelpFile, IsTheProgramPathWithoutExtensionAndTheLanguageMark) {
  struct {
    const char* program;
    uint16_t language;
    const char* help;
  } cases[] = {
      {"/opt/kz/bin/vermgr", kzsys::kLangEnglish, "/opt/kz/bin/vermgre.hlp"},
      {"/opt/kz/bin/vermgr", kzsys::kLangJapanese, "/opt/kz/bin/vermgr.hlp"},
      {"/opt/kz.v2/bin/vermgr", kzsys::kLangEnglish, "/opt/kz.v2/bin/vermgre.hlp"},  // a dot in a folder
      {"/opt/kz/bin/vermgr.exe", kzsys::kLangEnglish, "/opt/kz/bin/vermgre.hlp"},
      {"/opt/kz/bin/vermgr.exe", 0x0811, "/opt/kz/bin/vermgr.hlp"},  // another Japanese sublanguage
      {"/opt/kz/bin/vermgr", 0x0407, "/opt/kz/bin/vermgre.hlp"},
  };
  // The "kz.v2" case guards the search for the extension: cutting at the last dot of the whole
  // path would leave "/opt/kz" and lose the program's name.
  for (const auto& c : cases) EXPECT_EQ(kzvermgr::HelpFilePath(c.program, c.language), c.help) << c.program;
}

// Ends each line with a line break, the last one too, so a list without lines gives an empty
// string and expected texts must end in a break.
std::string joined(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}

TEST_F(App, SlotListStoresTwoLineCommentsAndQuitSavesNothing) {
  // Each "dialog" line holds the steps for one dialog and must stand before the run that opens it.
  // The first run saves a comment for slot 21 with OK, the second types one for slot 5 and leaves
  // by command 32772, and the third reads back what was kept.
  auto r = probe(
      "dialog buttons; choose 1000 21; type 1003 \"L1\\nL2\"; ok\n"
      "run -OLDSTYLE\n"
      "dialog choose 1000 5; type 1003 \"lost\"; command 32772\n"
      "run -OLDSTYLE\n"
      "dialog choose 1000 21; text 1003; list 1004\n"
      "run -OLDSTYLE\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // No Auto setup without -AUTOCOMMENT.
  EXPECT_NE(r.out.find("button 1013 \"A&uto setup\" enabled hidden\n"), std::string::npos) << r.out;
  // The line break has two forms. The edit field gives it back as a break, printed as \n by the
  // probe, while the list row and the store show "L1|L2".
  EXPECT_NE(r.out.find("text 1003 \"L1\\nL2\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row \"21\" \"\" \"L1|L2\" \"Empty\" selected\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("row \"22\" \"\" \"\" \"Empty\"\n"), std::string::npos);
  const std::string shown = store({"show"});
  EXPECT_NE(shown.find("slot 21 folder \"\" comment \"L1|L2\""), std::string::npos) << shown;
  EXPECT_EQ(shown.find("lost"), std::string::npos) << shown;
  // Slot 21 became current through the OK of the first run; choosing slot 5 and quitting in the
  // second did not change that.
  EXPECT_NE(shown.find("current 21\n"), std::string::npos) << shown;
  // -AUTOCOMMENT shows the button.
  r = probe("dialog buttons\nrun -OLDSTYLE -AUTOCOMMENT\n");
  // The line break straight after "enabled" matters: the hidden button also prints "enabled",
  // followed by "hidden".
  EXPECT_NE(r.out.find("button 1013 \"A&uto setup\" enabled\n"), std::string::npos) << r.out;
}

TEST_F(App, SlotListChipFilterNarrowsTheToolInformation) {
  const std::string t = s / "both";
  // Both IDE programs lie in one folder and carry the same version, so just the chip tells them
  // apart: benchshell shows as V6WBKZ and benchshell817 as V6WBKZV.
  vmtest::write_program(t + "/bin/benchshell", 60, 1, 0, 0, "KZ IDE");
  vmtest::write_program(t + "/bin/benchshell817", 60, 1, 0, 0, "KZ-V IDE");
  store({"folder", "30", t});
  const auto all = probe("dialog choose 1000 30; text 1023\nrun -OLDSTYLE\n");
  const auto kz = probe("dialog choose 1000 30; text 1023\nrun -OLDSTYLE -CHIP KZ\n");
  EXPECT_EQ(lines_with(all.out, "text 1023"), std::vector<std::string>{"text 1023 \"V6WBKZ/V6WBKZV\""}) << all.out;
  // The whole line is compared because "V6WBKZ" is also the beginning of "V6WBKZV"; a search for
  // the shorter name would succeed without the filter too.
  EXPECT_EQ(lines_with(kz.out, "text 1023"), std::vector<std::string>{"text 1023 \"V6WBKZ\""}) << kz.out;
}

// Slot 120 is filled and the rest of the page left empty, so that a registered and an unregistered
// button can be compared side by side.
TEST_F(App, FamilyTabsOpenOnTheRememberedPageWithGreyedEmptySlots) {
  {
    kzsettings::Registry reg(s / "reg");
    const std::string key = std::string(kzver::kSettingsKey) + "\\Dialog";
    reg.set(kzsettings::Root::current_user, key, "Position", kzsettings::Value::sz("-1,-1"));
    // Pages count from 0, so "2" is the third tab, VELTRIX V6.
    reg.set(kzsettings::Root::current_user, key, "Page", kzsettings::Value::sz("2"));
  }
  const std::string t = s / "v6";
  vmtest::write_program(t + "/bin/benchshell", 60, 1, 0, 0, "KZ IDE");
  // The slot is made current before it is filled, and slot 0 is current again before the dialog
  // opens, so the button's text and state do not depend on slot 120 being selected.
  store({"switch", "120"}, 60);
  store({"folder", "120", t}, 60);
  store({"comment", "120", "Six"}, 60);
  store({"switch", "0"}, 60);
  const auto r = probe("dialog tabs 1064; buttons; tooltip 1045; tooltip 1046\nrun\n");
  EXPECT_NE(r.out.find("tab 2 \"VELTRIX V6\" current\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("button 1045 \"Six\" enabled\n"), std::string::npos) << r.out;
  // Button 1046 belongs to the next slot, 121. It stays visible but greyed, and its tooltip
  // repeats the text it shows.
  EXPECT_NE(r.out.find("button 1046 \"Not Registered\" greyed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tooltip 1045 \"Six\"\ntooltip 1046 \"Not Registered\"\n"), std::string::npos) << r.out;
  // The closed dialog remembers its page.
  kzsettings::Registry reg(s / "reg");
  kzsettings::Value v;
  reg.get(kzsettings::Root::current_user, std::string(kzver::kSettingsKey) + "\\Dialog", "Page", v);
  // The value is stored as text, so it is compared with "2" and not with a number.
  EXPECT_EQ(v.data, "2");
}

TEST_F(App, RegistAndDeleteOfTheKzV5GroupInstallsIntoTheChosenSlot) {
  // The test never types this folder. Veltrix5 and Veltrix5_2 are taken, so the dialog itself must
  // propose Veltrix5_3, and the setup script creates exactly that one.
  const std::string media = s / "cd5", dest = home + "/Veltrix5_3";
  vmtest::write_text(media + "/version.ini", "Product=XKZ604s_V5_R01\n");
  vmtest::write_text(media + "/Setup.ini", "[Startup]\nProductGUID={C3}\n");
  write_script(media + "/setup", "mkdir -p '" + dest + "/bin' && : > '" + dest + "/bin/benchshell'\n");
  fs::create_directories(home + "/Veltrix5");
  fs::create_directories(home + "/Veltrix5_2");
  // The V5 group starts at slot 80, so the positions 0 to 3 in list 1060 stand for the slots 80 to
  // 83. Filling 80 and 81 leaves position 2, slot 82, as the first free one.
  store({"folder", "80", home + "/Veltrix5"});
  store({"folder", "81", home + "/Veltrix5_2"});
  store({"comment", "80", "first"});
  // The first "dialog" line drives the tab dialog; its click on 1057 opens the register dialog,
  // which takes the second line. Queries before "select 1060 2" describe slot 80, those after it
  // slot 82. Click 1063 starts the installation, and YES answers its question.
  const auto r = probe(
      "dialog tab 1064 1; click 1057\n"
      "dialog list 1060; text 1002; state 1002; buttons; text 1061; type 1070 " + media + "; select 1060 2; "
      "text 1002; state 1002; state 1064; state 1071; text 1061; click 1063\n"
      "answer YES\n"
      "run -V50\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Registered slots fix the folder and allow Uninstall and Detail.
  EXPECT_NE(r.out.find("item \"" + home + "/Veltrix5\" selected\nitem \"" + home + "/Veltrix5_2\"\n"
                       "item \"Not Registered\"\nitem \"Not Registered\"\n"),
            std::string::npos)
      << r.out;
  // A registered slot shows its folder in a greyed field, while for a free slot the same field can
  // be edited.
  EXPECT_NE(r.out.find("text 1002 \"" + home + "/Veltrix5\"\nstate 1002 greyed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("button 1064 \"&Uninstall...\" enabled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 1061 \"first\"\n"), std::string::npos) << r.out;
  // The next free default folder for slot 82; the media's revision as title.
  EXPECT_NE(r.out.find("text 1002 \"" + dest + "\"\nstate 1002 enabled\nstate 1064 greyed\nstate 1071 greyed\n"),
            std::string::npos)
      << r.out;
  // The title comes from the last part of the product name: "XKZ604s_V5_R01" gives "R01".
  EXPECT_NE(r.out.find("text 1061 \"R01\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("box YESNO \"Run " + media + "/setup?\" -> YES\nexit 0\n"), std::string::npos) << r.out;
  const std::string shown = store({"show"}, 50);
  EXPECT_NE(shown.find("slot 82 folder \"" + dest + "\" comment \"R01\""), std::string::npos) << shown;
  // The installation also selects its slot, as it does not when a dialog is merely looked at.
  EXPECT_NE(shown.find("current 82\n"), std::string::npos) << shown;
}

// Media whose setup names no product: the product is chosen in dialog 161
// from the data folder's product list of the group's family; the media and
// the install folder come through the folder chooser.
TEST_F(App, RegistAndDeleteChoosesTheProductAndFoldersThroughTheirDialogs) {
  // The destination lies outside the home folder and differs from the proposed default, so it can
  // reach the field only through the chooser.
  const std::string media = s / "cd5", dest = s / "chosen";
  vmtest::write_text(media + "/version.ini", "Product=XKZ604s_V5_R01\n");
  vmtest::write_text(media + "/Setup.ini", "[Startup]\n");
  // The installer leaves the tools and its data folder of the product.
  write_script(media + "/setup", "mkdir -p '" + dest + "/bin' '" + (s / "xdg") + "/kzsuite/installer/{P2}' && : > '" +
                                     dest + "/bin/benchshell'\n");
  // In the list a "#" line names a kind and a family, and the line below it gives a product as
  // GUID and name. Two of the four sections are for KZ(V5), one of kind Pro and one of kind CC; V3
  // and V6 surround them to show that they are left out.
  vmtest::write_text(data + "/vermgr.glt",
                     "#Pro KZ(V3)\n{P0}/Old\n#Pro KZ(V5)\n{P1}/Alpha\n#CC KZ(V5)\n{P2}/Beta\n#Pro KZ(V6)\n{P3}/New\n");
  // The two "folder" lines answer the folder choosers in the order in which they open: 1067 asks
  // for the media, then 1066 for the destination. Row 1 of the product list is Beta with GUID
  // {P2}, the product whose data folder the setup script creates.
  const auto r = probe(
      "folder " + media + "\nfolder " + dest + "\n"
      "dialog tab 1064 1; click 1057\n"
      "dialog select 1060 0; click 1067; text 1070; click 1066; text 1002; click 1063\n"
      "dialog list 1088; state 1; select 1088 1; state 1; ok\n"
      "answer YES\n"
      "run -V50\n");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("text 1070 \"" + media + "\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 1002 \"" + dest + "\"\n"), std::string::npos) << r.out;
  // The KZ(V5) entries of every kind, none of the other families; OK only
  // with an entry selected.
  EXPECT_NE(r.out.find("dialog 161 "), std::string::npos) << r.out;
  // OK is control 1, and its state is read before and after the selection, which accounts for the
  // two state lines.
  EXPECT_NE(r.out.find("item \"Pro : Alpha\"\nitem \"CC : Beta\"\nstate 1 greyed\nstate 1 enabled\n"),
            std::string::npos)
      << r.out;
  const std::string shown = store({"show"}, 50);
  EXPECT_NE(shown.find("slot 80 folder \"" + dest + "\""), std::string::npos) << shown;
  // The chosen product's GUID is stored without the braces it has in the list.
  EXPECT_NE(shown.find("guid \"P2\""), std::string::npos) << shown;
}

TEST_F(App, RegistAndDeleteRefusesBadMediaAndTitles) {
  const std::string kzv = s / "kzv", bare = s / "bare";
  vmtest::write_text(kzv + "/version.ini", "Product=XKZ817s_V5_R01\n");
  fs::create_directories(bare);
  // Slot 80 is taken, so the cases below select position 1, the free slot 81, whose folder field
  // can be edited.
  store({"folder", "80", s / "used"});
  // Each case gives the steps in the register dialog, the script's answers and the expected boxes.
  // In the second one, media without version data also gives no revision to use as a title, so
  // continuing leads to the request for one.
  const struct {
    std::string steps, answers, boxes;
  } cases[] = {
      {"select 1060 1; type 1070 " + kzv + "; click 1063", "",
       "box OK \"Chip for tool on CD is different. -> 817\" -> OK\n"},
      {"select 1060 1; type 1070 " + bare + "; click 1063", "answer YES\n",
       "box YESNO \"CD has no version information.  Continue?\" -> YES\nbox OK \"Set title\" -> OK\n"},
      {"select 1060 1; type 1070 " + (s / "missing") + "; click 1063", "",
       "box OK \"An installation folder is invalid\" -> OK\n"},
      {"select 1060 1; type 1002 " + (s / "used") + "; type 1070 " + bare + "; click 1063", "",
       "box OK \"The folder is using it already, and please appoint other folders.\" -> OK\n"},
  };
  // No case gets as far as installing, so the cases can share one store. The last one uses media
  // without version data and is still not asked about it, which shows that the destination folder
  // is checked first.
  for (const auto& c : cases) {
    const auto r = probe("dialog tab 1064 1; click 1057\ndialog " + c.steps + "\n" + c.answers + "run -V50\n");
    EXPECT_EQ(joined(lines_with(r.out, "box")), c.boxes) << c.steps << "\n" << r.out;
    // A refusal inside a dialog is not a failed command line: closing the dialogs afterwards still
    // exits 0.
    EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit 0"});
  }
}

TEST_F(App, UnintickedProductsAreNotUninstalled) {
  const std::string un_a = s / "un/a", un_b = s / "un/b";
  write_script(un_a, "exit 0\n");
  write_script(un_b, "exit 0\n");
  {
    kzsettings::Registry reg(s / "reg");
    const std::string root = kzver::kUninstallRoot;
    // Each product needs both values: the uninstall command to run and the display name, which is
    // what the list in dialog 119 shows.
    reg.set(kzsettings::Root::local_machine, root + "\\{A1}", "UninstallString", kzsettings::Value::sz(un_a));
    reg.set(kzsettings::Root::local_machine, root + "\\{A1}", "DisplayName", kzsettings::Value::sz("Product A"));
    reg.set(kzsettings::Root::local_machine, root + "\\{B2}", "UninstallString", kzsettings::Value::sz(un_b));
    reg.set(kzsettings::Root::local_machine, root + "\\{B2}", "DisplayName", kzsettings::Value::sz("Product B"));
  }
  fs::create_directories(s / "v5");
  store({"folder", "80", s / "v5"});
  // The GUIDs are stored without braces, while the registry keys have them.
  store({"guid", "80", "A1"});
  store({"guid", "80", "B2"});
  // Control numbers belong to their dialog: 1064 is the tab bar in the first dialog and the
  // Uninstall button in the second. In the third, "check 1072 0" turns over the first row, which
  // starts ticked and so ends unticked; the list is printed before and after it.
  const auto r = probe(
      "dialog tab 1064 1; click 1057\n"
      "dialog click 1064\n"
      "dialog list 1072; check 1072 0; list 1072; ok\n"
      "answer YES\n"
      "run -V50\n");
  EXPECT_NE(r.out.find("dialog 119 \"Uninstall?\"\nitem \"Product A\" ticked\nitem \"Product B\" ticked\n"
                       "item \"Product A\" unticked\nitem \"Product B\" ticked\n"),
            std::string::npos)
      << r.out;
  // With Product A unticked there is one question, for B's program; a question for A would add a
  // second line.
  EXPECT_EQ(lines_with(r.out, "box"), std::vector<std::string>{"box YESNO \"Run " + un_b + "?\" -> YES"}) << r.out;
}

// A dialog that switches slots and is then cancelled: the switch is done
// and saved at once (the slot stays current, as the dialog left it), and
// the next start finds nothing in hand and says nothing.
TEST_F(App, ASwitchInACancelledDialogLeavesNothingInHand) {
  // The folder makes slot 80 a registered slot, which is what enables the Uninstall button used
  // below.
  fs::create_directories(s / "v5");
  store({"folder", "80", s / "v5"});
  store({"guid", "80", "A1"});
  // Clicking Uninstall switches to slot 80 before dialog 119 opens, and cancelling that dialog
  // does not switch back. The second run is the start that could find something left over.
  const auto r = probe(
      "dialog tab 1064 1; click 1057\n"
      "dialog click 1064\n"
      "dialog cancel\n"
      "run -V50\n"
      "run -V50\n");
  EXPECT_NE(r.out.find("dialog 119 \"Uninstall?\"\n"), std::string::npos) << r.out;
  EXPECT_EQ(lines_with(r.out, "box"), std::vector<std::string>{}) << r.out;
  EXPECT_EQ(lines_with(r.out, "exit"), (std::vector<std::string>{"exit 0", "exit 0"})) << r.out;
  const std::string file = vmtest::read_text(data + "/vermgr.rgd");
  // The two lines must follow each other directly. A switch in hand would be recorded between
  // them, which is where the next test inserts its own "#SWITCH" line.
  EXPECT_NE(file.find("#CID=80\n##ID=0\n"), std::string::npos) << file.substr(0, 80);
}

// What a start finds left in hand by a killed run is said in the
// application's box, in the interface's language, with the slots and the
// setup program's path; the start completes the switch and drops both.
TEST_F(App, LeftInHandIsSaidInEitherLanguage) {
  store({"switch", "80"});
  // The setup folder has a blank in its name, so the path must be read up to the end of the line
  // and not up to the first blank.
  const std::string file = data + "/vermgr.rgd", setup = s / "cd one/setup";
  std::string text = vmtest::read_text(file);
  const size_t at = text.find("#CID=80\n");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 80);
  // "#CID=80" with its line break is 8 characters long, so the two lines go in directly after it.
  // They stand for a switch from 80 to 120 and an installation into slot 121, both cut short.
  text.insert(at + 8, "#SWITCH=120\n#INSTALL=121 " + setup + "\n");
  struct Case {
    const char* lang;
    std::string switched, installed;
  } cases[] = {
      {"en", "The last switch of the tool version was interrupted. It has now been completed.",
       "The last setup program was interrupted; its installation was not recorded. Please install again."},
      {"ja", "前回のツールバージョンの切り替えが中断されていました。切り替えを完了しました。",
       "前回のセットアッププログラムが中断されたため、インストールは記録されていません。もう一度インストールしてください。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    // The first start removes both lines, so the prepared text is written again for each language.
    vmtest::write_text(file, text);
    // Two starts, yet just one pair of boxes is expected: the first start reports and drops what
    // was in hand, the second finds nothing. COPY opens no dialog, so the boxes are the only thing
    // shown.
    const auto r = probe("run COPY 150 151\nrun COPY 150 151\n", {"--lang", c.lang});
    EXPECT_EQ(lines_with(r.out, "box"),
              (std::vector<std::string>{"box OK \"" + c.switched + "(ID 80 -> 120)\" -> OK",
                                        "box OK \"" + c.installed + "(ID 121, " + setup + ")\" -> OK"}))
        << r.out;
    const std::string left = vmtest::read_text(file);
    // The current slot is now 120, the target of the interrupted switch, and "##ID=0" follows at
    // once, so both inserted lines are gone.
    EXPECT_NE(left.find("#CID=120\n##ID=0\n"), std::string::npos) << left.substr(0, 80);
  }
}

TEST_F(App, ExecuteToolsListsTheToolsOfEachVersionRoot) {
  const std::string v3 = s / "r3", v6 = s / "r6";
  // Five programs are written, and three are expected in the list: boardprog3 appears but
  // boardprog does not, and asmopt is not offered either.
  for (const char* n : {"benchshell", "boardprog", "boardprog3", "lanset", "asmopt"})
    write_script(v3 + "/bin/" + n, "exit 0\n");
  write_script(v6 + "/bin/benchshell817", "exit 0\n");
  // Slot 60 names a V3 root and, below the 60 subkey, a V6 one.
  store({"switch", "60"});
  store({"folder", "60", v3});
  // "register" records the folder that the current slot has at that moment, under the given
  // version. The folder is therefore changed between the two calls, which gives slot 60 one root
  // for V3 and another for V6.
  store({"register", "30"});
  store({"folder", "60", v6});
  store({"register", "60"});
  store({"folder", "60", v3});
  store({"switch", "0"});
  // Command 1005 opens the tools dialog from the slot list. Choosing row 1 in 1009 changes the
  // version, and list 1006 is read again to show that the tools follow it. OK is greyed as long as
  // no tool is selected.
  const auto r = probe(
      "dialog choose 1000 60; command 1005\n"
      "dialog list 1009; list 1006; state 1; choose 1009 1; list 1006; cancel\n"
      "run -OLDSTYLE\n");
  EXPECT_NE(r.out.find("dialog 116 \"Execute tools\"\nitem \"V3\" selected\nitem \"V6\"\n"
                       "item \"benchshell\"\nitem \"boardprog3\"\nitem \"lanset\"\nstate 1 greyed\n"
                       "item \"benchshell817\"\n"),
            std::string::npos)
      << r.out;
}

TEST_F(App, StartToolReferAppendsTheChosenFile) {
  const std::string t = s / "v6";
  vmtest::write_program(t + "/bin/benchshell", 60, 1, 0, 0, "KZ IDE");
  store({"switch", "120"}, 60);
  store({"folder", "120", t}, 60);
  store({"switch", "0"}, 60);
  // Menu entry 32774 opens the start dialog for slot 120. The "file" line answers the chooser
  // behind button 1066, and its path is added to the typed "-a" after a blank, giving "-a
  // /w/x.prj".
  const auto r = probe(
      "dialog tab 1064 2; rclick 1045; menu 32774\n"
      "dialog text 1076; type 1077 -a; click 1066; text 1077; cancel\n"
      "file /w/x.prj\n"
      "run\n"
      // The editor control has no registration here: its entry is greyed.
      "dialog tab 1064 2; rclick 1045; menu 32777\n"
      "run\n");
  EXPECT_NE(r.out.find("dialog 120 \"Start tool\"\ntext 1076 \"" + t + "/bin/benchshell\"\ntext 1077 \"-a /w/x.prj\"\n"),
            std::string::npos)
      << r.out;
  // A greyed entry cannot be chosen: choose_menu_command returns false for it just as for one that
  // does not exist.
  EXPECT_NE(r.out.find("! no menu command 32777\n"), std::string::npos) << r.out;
}

TEST_F(App, EveryDialogInBothLanguages) {
  // Screenshots of each dialog, and every control text drawn from the
  // language's table.
  const std::string shots = s / "shots";
  fs::create_directories(shots);
  for (const std::string lang : {"en", "ja"}) {
    // The five pictures need two starts. -V50 leads from the tab dialog to the register dialog and
    // on to the title dialog; -OLDSTYLE opens the slot list, from which command 16 brings up the
    // About dialog.
    const auto r = probe(
        "dialog shot family.png; tab 1064 1; click 1057\n"
        "dialog shot regist.png; click 1065\n"
        "dialog shot title.png\n"
        "run -V50\n"
        "dialog shot slots.png; command 16\n"
        "dialog shot about.png\n"
        "run -OLDSTYLE\n",
        {"--lang", lang, "--shots", shots});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (const char* f : {"family.png", "regist.png", "title.png", "slots.png", "about.png"})
      EXPECT_TRUE(fs::exists(shots + "/" + f)) << lang << " " << f;
    // Dialog 118 is looked for in both languages, so its number stays the same while its title
    // follows the table.
    if (lang == "ja") {
      EXPECT_NE(r.out.find("dialog 118 \"登録と削除\""), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("dialog 122 \"タイトルの変更\""), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find("dialog 118 \"Register and delete\""), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("dialog 110 \"About ToolsetSelector\""), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("dialog 115 \"ToolsetSelector V01L00\""), std::string::npos) << r.out;
    }
  }
}

}  // namespace

namespace {

TEST_F(App, AutoSetupWritesTheIdeVersionsOfTheSlotsRoots) {
  const std::string v3 = s / "r3", v6 = s / "r6";
  // The numbers become the parts of the comment: 3, 1, 0 gives V03L01, and 60, 1, 2 gives
  // V60L01R02. A third number of 0 leaves out the R part.
  vmtest::write_program(v3 + "/bin/benchshell", 3, 1, 0, 0, "KZ IDE");
  vmtest::write_program(v6 + "/bin/benchshell", 6, 0, 0, 0, "KZ IDE");
  vmtest::write_program(v6 + "/bin/benchshell817", 60, 1, 2, 0, "KZ-V IDE");
  store({"switch", "60"});
  store({"folder", "60", v3});
  // Registering at this point ties the V3 root to version 30; the V6 root follows under 60, so
  // Auto setup finds two roots for the one slot.
  store({"register", "30"});
  store({"folder", "60", v6});
  store({"register", "60"});
  store({"switch", "0"});
  // Button 1013 is hidden without -AUTOCOMMENT, so the option is needed here. The comment is read
  // before command 32772 leaves the dialog without saving it.
  const auto r = probe("dialog choose 1000 60; click 1013; text 1003; command 32772\nrun -OLDSTYLE -AUTOCOMMENT\n");
  // One bracket for each root. For the V6 root it holds the version of benchshell817; the 6, 0 of
  // benchshell beside it does not appear.
  EXPECT_NE(r.out.find("text 1003 \"[V03L01][V60L01R02]\"\n"), std::string::npos) << r.out;
  // Auto setup switched and saved; Quit kept the comment out of the store.
  const std::string shown = store({"show"});
  EXPECT_NE(shown.find("current 60\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("[V03L01]"), std::string::npos) << shown;
}

TEST_F(App, AppendCopiesTheCommentToTheSelectedRow) {
  // Rows count from 0 like the slots, so row 7 is slot 7. Button 1011 puts the typed comment into
  // the selected row, with the line break shown as "|".
  const auto r = probe("dialog select 1004 7; type 1003 \"A\\nB\"; click 1011; list 1004; command 32772\nrun -OLDSTYLE\n");
  EXPECT_NE(r.out.find("row \"7\" \"\" \"A|B\" \"Empty\" selected\n"), std::string::npos) << r.out;
  // The row changed in the dialog only: after quitting there is not even a store file.
  EXPECT_FALSE(fs::exists(data + "/vermgr.rgd"));
}

}  // namespace

namespace {

TEST_F(App, ModifyWithAnEmptyTitleWritesTheShownTitle) {
  // The title "R07" is never typed; it has to come from the revision in this product name.
  const std::string media = s / "cd5";
  vmtest::write_text(media + "/version.ini", "Product=XKZ604s_V5_R07\n");
  fs::create_directories(s / "v5");
  // Slot 80 is registered only so that its Uninstall button can be used later to have the store
  // saved.
  store({"folder", "80", s / "v5"});
  // Modify on slot 82, then an accepted request (an uninstall of slot 80
  // with nothing ticked) saves the store.
  const auto r = probe(
      "dialog tab 1064 1; click 1057\n"
      "dialog type 1070 " + media + "; select 1060 2; text 1061; click 1065; select 1060 0; click 1064\n"
      "dialog list 1080; text 1081; ok\n"
      "dialog ok\n"
      "run -V50\n");
  EXPECT_NE(r.out.find("text 1061 \"R07\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dialog 122 \"Change title\"\nitem \"User definition\" selected\n"), std::string::npos)
      << r.out;
  // Slot 82 now has a comment although no folder was given, so changing the title does not need an
  // installed tool.
  EXPECT_NE(store({"show"}, 50).find("slot 82 folder \"\" comment \"R07\""), std::string::npos) << store({"show"}, 50);
}

TEST_F(App, InstallInformationAndRelatedToolsListVersionedFiles) {
  const std::string t = s / "v6";
  vmtest::write_program(t + "/bin/benchshell", 60, 1, 0, 0, "KZ Family IDE");
  // LANSET has version data like the IDE program, whereas Lplain has none, so two entries are
  // expected from the three programs.
  vmtest::write_program(t + "/bin/LANSET", 60, 2, 0, 0, "LAN setup");
  write_script(t + "/bin/Lplain", "exit 0\n");  // no version data
  store({"switch", "120"}, 60);
  store({"folder", "120", t}, 60);
  store({"switch", "0"}, 60);
  fs::create_directories(t);
  // The first run opens the related tools by menu entry 32776 and reads OK before and after a row
  // is selected. The second goes through the register dialog to the details behind button 1071,
  // where 1085 is the folder and 1084 the text about its files.
  const auto r = probe(
      "dialog tab 1064 2; rclick 1045; menu 32776\n"
      "dialog list 1082; state 1; select 1082 1; state 1; cancel\n"
      "run -V60\n"
      "dialog tab 1064 2; click 1059\n"
      "dialog click 1071\n"
      "dialog text 1085; text 1084\n"
      "run -V60\n");
  const auto items = lines_with(r.out, "item ");
  // Stops the test on a different count, because the lines below use both entries by index.
  ASSERT_EQ(items.size(), 2u) << r.out;
  EXPECT_NE(items[0].find("KZ Family IDE"), std::string::npos) << items[0];
  EXPECT_NE(items[1].find("LAN setup"), std::string::npos) << items[1];
  EXPECT_NE(r.out.find("state 1 greyed\nstate 1 enabled\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("text 1085 \"" + t + "/bin/\"\n"), std::string::npos) << r.out;
  const auto info = lines_with(r.out, "text 1084");
  ASSERT_EQ(info.size(), 1u);
  // rfind with position 0 matches only at the start of the line. The name is filled up to 14
  // columns before the colon: "benchshell" gets four blanks and "LANSET" eight.
  EXPECT_EQ(info[0].rfind("text 1084 \"benchshell    : ", 0), 0u) << info[0];
  // The probe prints the field's line breaks as \n, so the whole text is one output line and
  // LANSET is searched for after such a mark.
  EXPECT_NE(info[0].find("\\nLANSET        : "), std::string::npos) << info[0];
}

}  // namespace
