// vermgr's command line and verbs, run through vmprobe: the boxes and exit
// codes, and what the store holds afterwards.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "fixture.h"
#include "kzsys/string_table.h"
#include "kzversions/engine.h"

namespace {

using vmtest::App;
using vmtest::lines_with;
namespace fs = std::filesystem;

// One refused command line: args is what follows "run" in the script, box the text of the message
// box it must show.
struct Rejected {
  std::string args, box;
};

// The cases run in one script against one store, and the output is compared as a whole, so an
// extra box, a wrong order or a different exit code in one of them fails the test.
TEST_F(App, RejectedCommandLinesShowTheirBoxAndChangeNothing) {
  const Rejected cases[] = {
      {"-ID 4 EXECUTE", "Invalid parameter(1)"},
      {"-ID 1x EXECUTE", "Invalid parameter(1)"},
      {"EXE 21 tool.exe -x", "Invalid parameter(1)"},
      {"-FAMILY", "Invalid parameter(1)"},
      {"-FAMILY ABC", "Invalid parameter(1)"},
      {"-RESTOREINSTALL", "Invalid parameter(1)"},
      {"-CHIP", "Invalid parameter(1)"},
      {"-bogus SET 21", "Invalid parameter(1)"},
      {"-UPDATE SET 21", "Invalid parameter(1)"},
      {"SET 21 -UPDATE", "Invalid parameter(1)"},
      {"SET 250", "Invalid ID number"},
      {"copy 21 200", "Invalid ID number"},
      {"DEL 5 300", "Invalid ID number"},
      {"-V7 -FAMILY KZ -ID 1 INSTALL", "Missing parameter(-1)"},
      {"-V70 -FAMILY KZ -ID 1 UNINSTALL", "Missing parameter(-1)"},
      {"-V7 -FAMILY KZ -ID 1 EXECUTE", "Missing parameter"},
      {"-V60 -ID 1 INSTALL", "Missing parameter(-2)"},
      {"-V60 -FAMILY KZ UNINSTALL", "Missing parameter(-3)"},
      {"-V60 -FAMILY KZ -ID 1 INSTALL", "Missing parameter(-4)"},
      {"-V60 -FAMILY KZ -ID 1 -TITLE T INSTALL", "Missing parameter(-5)"},
      {"-V60 -FAMILY KZ -ID 1 -TITLE T -SPATH /m INSTALL", "Missing parameter(-6)"},
  };
  std::string script, want;
  // Each case adds one script line and three expected lines. For "-CHIP" these are the echoed
  // command, the box with "Invalid parameter(1)" answered OK, and "exit -1".
  for (const auto& c : cases) {
    script += "run " + c.args + "\n";
    want += "> run " + c.args + "\nbox OK \"" + c.box + "\" -> OK\nexit -1\n";
  }
  const auto r = probe(script);
  EXPECT_EQ(r.out, want);
  // This status is the probe's own; the refusals of vermgr appear as "exit -1" in the text. The
  // count of 3 below matches the three cases that give -V7 or -V70.
  EXPECT_EQ(r.status, 0) << r.err;
  // DEL 5 ran before 300 was refused; nothing else touched the store.
  EXPECT_EQ(lines_with(r.err, "vermgr: the V7 blocks").size(), 3u) << r.err;
}

// A verb that lacks its arguments is not a refusal: unlike the cases above it shows no box and
// exits 0.
TEST_F(App, VerbsWithoutTheirArgumentsDoNothing) {
  const auto r = probe("run SET\nrun COPY 21\nrun EXE 21\n");
  EXPECT_EQ(r.out, "> run SET\nexit 0\n> run COPY 21\nexit 0\n> run EXE 21\nexit 0\n");
  // No store file may appear, so these runs did not even save an empty store.
  EXPECT_FALSE(fs::exists(data + "/vermgr.rgd"));
  // -MAXID without its value is accepted: the start opens the dialog.
  EXPECT_EQ(lines_with(probe("run -MAXID\n").out, "dialog"), std::vector<std::string>{"dialog 111 \"VELTRIX vermgr (V01L00)\""});
}

TEST_F(App, CopyMoveDelAndSetWorkOnTheStore) {
  store({"comment", "21", "first"});
  store({"folder", "21", "/opt/a"});
  // The steps build on one another: the contents of 21 go to 22, then on to 30, and DEL then
  // empties 21. Slot 40 was never filled, and deleting it still exits 0. The lower-case copy and
  // set show that the verbs are accepted in either case.
  const auto r = probe("run -V60 copy 21 22\nrun MOVE 22 30\nrun DEL 21 40\nrun set 30\n");
  EXPECT_EQ(lines_with(r.out, "exit"), (std::vector<std::string>{"exit 0", "exit 0", "exit 0", "exit 0"})) << r.out;
  const std::string shown = store({"show"});
  // Slot 30 must hold what was first stored in 21, while 21 and 22 are no longer listed with a
  // folder.
  EXPECT_NE(shown.find("current 30\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("slot 30 folder \"/opt/a\" comment \"first\""), std::string::npos) << shown;
  EXPECT_EQ(shown.find("slot 21 folder"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("slot 22 folder"), std::string::npos) << shown;
}

TEST_F(App, NoUpdateReappliesAndUpdateCaptures) {
  store({"comment", "21", "x"});
  // -NOUPDATE and the vermgrSet name re-apply the current slot: 21 is not
  // selected and no dialog opens.
  auto r = probe("run -NOUPDATE SET 21\nas vermgrSet\nrun\nrun SET 21\n");
  // The name given by "as" holds for the runs after it in the same script, so both the bare run
  // and "SET 21" under vermgrSet end without a dialog.
  EXPECT_EQ(r.out, "> run -NOUPDATE SET 21\nexit 0\n> as vermgrSet\n> run\nexit 0\n> run SET 21\nexit 0\n");
  // Slot 0 is still current, although two of the three runs named slot 21.
  EXPECT_NE(store({"show"}).find("current 0\n"), std::string::npos);
  // -UPDATE alone captures the live product key into the current slot.
  {
    // The block ends this Registry object before the probe starts and works on the same registry
    // folder.
    kzsettings::Registry reg(s / "reg");
    reg.set(kzsettings::Root::current_user, "Software\\Korvane\\Veltrix", "Marker", kzsettings::Value::sz("m"));
  }
  r = probe("run -UPDATE\n");
  EXPECT_EQ(r.out, "> run -UPDATE\nexit 0\n");
  // No run has switched away from slot 0, so that is where the captured key must appear, shown as
  // "hkcu 1" beside an empty folder and comment.
  EXPECT_NE(store({"show"}).find("slot 0 folder \"\" comment \"\" guid \"\" hkcu 1"), std::string::npos)
      << store({"show"});
}

TEST_F(App, CleanupAsksAndClearsTheProductKey) {
  const std::string key = "Software\\Korvane\\Veltrix";
  // Opens the registry anew on each call, so it tells what the preceding probe run left behind.
  auto marker = [&] {
    kzsettings::Registry reg(s / "reg");
    kzsettings::Value v;
    return reg.get(kzsettings::Root::current_user, key, "Marker", v) == kzsettings::Status::ok;
  };
  {
    kzsettings::Registry reg(s / "reg");
    reg.set(kzsettings::Root::current_user, key, "Marker", kzsettings::Value::sz("m"));
  }
  const std::string ask = "box OKCANCEL \"Do you erase registry information using with VELTRIX tools?\"";
  // Cancelling also exits 0, so the exit code cannot tell the two answers apart; the marker value
  // does.
  auto r = probe("as vermgrClear\nanswer CANCEL\nrun\n");
  EXPECT_EQ(r.out, "> as vermgrClear\n> answer CANCEL\n> run\n" + ask + " -> CANCEL\nexit 0\n");
  EXPECT_TRUE(marker());
  // The option leads to the same question as the program name vermgrClear did. The "as" line of
  // the earlier probe is not repeated here, so the option alone brings the box up.
  r = probe("answer OK\nrun -CLEANUP SET 21\n");
  EXPECT_EQ(r.out, "> answer OK\n> run -CLEANUP SET 21\n" + ask + " -> OK\nexit 0\n");
  EXPECT_FALSE(marker());
}

// A slot whose folder holds an IDE program and whose copy names it as the
// tool root of the V6 key.
void register_slot(const App& a, int slot, const std::string& folder, int version) {
  // The order matters. "register" takes a version but no slot, so the slot must be made current
  // first. Going back to slot 0 at the end lets a test see whether a later command makes the slot
  // current again.
  a.store({"switch", std::to_string(slot)}, version);
  a.store({"folder", std::to_string(slot), folder}, version);
  a.store({"register", std::to_string(version)}, version);
  a.store({"switch", "0"}, version);
}

// What the started program wrote into the pipe (one small write). The
// bound only stops a broken run from hanging the suite.
std::string read_started(const std::string& fifo) {
  // Opening a pipe for writing blocks until it has a reader, so the started script waits here even
  // if the probe has already returned. With O_RDWR this open does not wait for a writer on Linux,
  // and the bound in poll can take effect.
  const int fd = ::open(fifo.c_str(), O_RDWR);
  if (fd < 0) return "";
  pollfd p{fd, POLLIN, 0};
  std::string got;
  // Waits up to 120000 ms, two minutes. A timeout or a failed read leaves the result empty, which
  // the comparison in the test then reports.
  if (::poll(&p, 1, 120000) == 1) {
    char buf[256];
    // One read is enough, because a small write into a pipe arrives in one piece; "a|b|c|" is six
    // bytes.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) got.assign(buf, size_t(n));
  }
  ::close(fd);
  return got;
}

TEST_F(App, ExecuteStartsTheSlotsIdeWithTheParameters) {
  const std::string tools = s / "tools", fifo = s / "started";
  // The pipe must exist before the script runs; otherwise the shell's redirection would create an
  // ordinary file of that name.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The shell's printf repeats its format for each argument, so three arguments give "a|b|c|",
  // while a single argument "a b c" would give "a b c|". The separators thus show how the
  // parameters were split.
  write_script(tools + "/bin/benchshell", "printf '%s|' \"$@\" > '" + fifo + "'\n");
  // For -V60 and -FAMILY KZ, ID 1 means slot 121; ID 2 further down means slot 122.
  register_slot(*this, 121, tools, 60);
  // The verb may stand before or after the options. What follows -PARAM goes to the program in
  // both forms.
  for (const std::string args : {"-V60 -FAMILY KZ -ID 1 EXECUTE -PARAM a b c", "EXECUTE -V60 -FAMILY KZ -ID 1 -PARAM a b c"}) {
    const auto r = probe("run " + args + "\n");
    EXPECT_EQ(r.out, "> run " + args + "\nexit 0\n") << r.err;
    EXPECT_EQ(read_started(fifo), "a|b|c|");
  }
  // register_slot left slot 0 current, so it was EXECUTE that selected 121.
  EXPECT_NE(store({"show"}, 60).find("current 121\n"), std::string::npos);
  // EXE names the program of the slot's bin folder; its arguments follow.
  auto r = probe("run -V60 EXE 121 benchshell x y\n");
  EXPECT_EQ(r.out, "> run -V60 EXE 121 benchshell x y\nexit 0\n") << r.err;
  // The program's own name is not among its arguments: "benchshell x y" arrives as x and y.
  EXPECT_EQ(read_started(fifo), "x|y|");
  // Nothing outside that folder runs.
  r = probe("run -V60 EXE 121 ../bin/benchshell\nrun -V60 EXE 121 missing\n");
  // The first of the two names leads back to the program that has just run, so it is refused for
  // the path in it and not because the file is absent. The second has no file.
  EXPECT_EQ(lines_with(r.out, "exit"), (std::vector<std::string>{"exit -1", "exit -1"})) << r.out;
  // A slot without its IDE program.
  register_slot(*this, 122, s / "empty", 60);
  // The folder "empty" is recorded for slot 122, but no program was written below it, so EXECUTE
  // has nothing to start and says so in a box.
  r = probe("run -V60 -FAMILY KZ -ID 2 EXECUTE\n");
  EXPECT_EQ(r.out, "> run -V60 -FAMILY KZ -ID 2 EXECUTE\nbox OK \"Tool not registered\" -> OK\nexit -1\n");
}

TEST_F(App, InstallChecksTheMediaRunsTheInstallerAndRecordsTheSlot) {
  const std::string media = s / "cd", dest = s / "V6";
  vmtest::write_text(media + "/version.ini", "Product=XKZ604s_V6_R02\n");
  vmtest::write_text(media + "/Setup.ini", "[Startup]\r\nProductGUID={12AB-34}\r\n");
  // The destination is given with two trailing slashes, and the slot is later expected to hold it
  // without them.
  const std::string install = "run -V60 -FAMILY KZ -ID 1 -TITLE Six -SPATH " + media + " -DPATH " + dest + "// INSTALL\n";
  // Ends in a line break, whereas lines_with returns lines without one; hence the substr in the
  // comparison below.
  const std::string ask = "box YESNO \"Run " + media + "/setup?\" -> YES\n";
  // An installer that fails records nothing and ends with a failure that
  // names it.
  write_script(media + "/setup", "exit 3\n");
  // The scripted YES answers the question before the setup program runs. The failure box that
  // follows is an OK box and needs no answer line.
  auto r = probe("answer YES\n" + install);
  EXPECT_EQ(lines_with(r.out, "box"),
            (std::vector<std::string>{ask.substr(0, ask.size() - 1),
                                      "box OK \"The setup program did not install (status 3)(" + media +
                                          "/setup)\" -> OK"}))
      << r.out;
  EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit -1"});
  EXPECT_EQ(store({"show"}, 60).find("slot 121 "), std::string::npos) << store({"show"}, 60);
  // One that ends 0 without an IDE program empties the slot.
  write_script(media + "/setup", "exit 0\n");
  r = probe("answer YES\n" + install);
  // The setup program's status decides the exit code: the run ends 0 here although no IDE program
  // was installed.
  EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit 0"});
  EXPECT_EQ(store({"show"}, 60).find("slot 121 "), std::string::npos) << store({"show"}, 60);
  // One that installs the IDE: the slot holds the folder and title (the
  // GUID is pruned: this installer wrote no uninstall entry).
  write_script(media + "/setup", "mkdir -p '" + dest + "/bin' && : > '" + dest + "/bin/benchshell'\n");
  // The script creates benchshell as an empty file, and that is enough for the slot to be recorded
  // as holding the IDE.
  r = probe("answer YES\n" + install);
  EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit 0"}) << r.out;
  EXPECT_NE(store({"show"}, 60).find("slot 121 folder \"" + dest + "\" comment \"Six\" guid \"\""),
            std::string::npos)
      << store({"show"}, 60);
  // Declining the run records nothing more, runs nothing and is no success.
  r = probe("answer NO\nrun -V60 -FAMILY KZ -ID 1 -TITLE Again -SPATH " + media + " -DPATH " + dest + " INSTALL\n");
  EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit -1"});
  // The declined run asked for the title "Again", so finding "Six" proves that the earlier record
  // was left alone.
  EXPECT_NE(store({"show"}, 60).find("slot 121 folder \"" + dest + "\" comment \"Six\""), std::string::npos)
      << store({"show"}, 60);
}

// Loads one language's string table from the folder named by KVTOOL. For an id that occurs twice,
// emplace keeps the first text and the callback returns false to the parser.
std::map<int, std::string> table_of(const char* lang) {
  std::map<int, std::string> texts;
  const std::string name = std::string("vermgr.") + lang + ".txt";
  const std::string data = kztest::read_file(kztest::env_or_empty("KVTOOL") + "/lib/strings/" + name);
  std::string error;
  // An EXPECT, because the ASSERT macros need a function that returns void. After a parse error
  // the caller still gets the texts read so far.
  EXPECT_TRUE(kzsys::parse_string_table(
      data, name, [&](uint32_t id, const std::string& t) { return texts.emplace(int(id), t).second; }, &error))
      << error;
  return texts;
}

// Every text the engine, the store and the runner show has a line in both
// tables: the English line is the engine's own text (what it shows without
// the tables), the Japanese one a translation with the same value to fill.
TEST(Texts, EveryEngineTextHasAnEnglishAndAJapaneseLine) {
  const auto en = table_of("en"), ja = table_of("ja");
  const kzver::VersionEngine engine;
  const int ids[] = {kzver::kStrNotRegistered,   kzver::kStrNoVersionInfo,     kzver::kStrOtherChip,
                     kzver::kStrOtherVersion,    kzver::kStrSaveFolderFailed,  kzver::kStrRunconNotFound,
                     kzver::kStrToolRunning,     kzver::kStrSwitchCompleted,   kzver::kStrInstallInterrupted,
                     kzver::kStrNameNotSaved,    kzver::kStrChangedNotSaved,   kzver::kStrSetupFailed,
                     kzver::kStrNotTrusted,      kzver::kStrRunProgram};
  // Reduces a text to the kind of value it takes. "%s" is looked for first, then "%d"; a text with
  // neither gives "", so a translation that drops its placeholder no longer matches.
  auto fill = [](const std::string& t) {
    return t.find("%s") != std::string::npos ? "%s" : t.find("%d") != std::string::npos ? "%d" : "";
  };
  for (const int id : ids) {
    SCOPED_TRACE(id);
    // These stop the test before the lookups below, as at() throws for an id that the table lacks.
    ASSERT_EQ(en.count(id), 1u);
    ASSERT_EQ(ja.count(id), 1u);
    EXPECT_EQ(en.at(id), engine.text_of(id));
    // Differing texts show that the Japanese line is not simply the English one copied.
    EXPECT_NE(ja.at(id), en.at(id));
    EXPECT_STREQ(fill(ja.at(id)), fill(en.at(id))) << ja.at(id);
  }
}

// The setup program's question and its failure, in the interface's
// language, with the program's path and its status filled in.
TEST_F(App, InstallBoxesInEitherLanguage) {
  const std::string media = s / "cd", dest = s / "V6";
  vmtest::write_text(media + "/version.ini", "Product=XKZ604s_V6_R02\n");
  vmtest::write_text(media + "/Setup.ini", "[Startup]\r\nProductGUID={12AB-34}\r\n");
  write_script(media + "/setup", "exit 3\n");
  const std::string setup = media + "/setup";
  // Each case holds a language and its boxes in order. The path stands in the middle of the
  // English question but at the start of the Japanese one, so each language places it by its own
  // text.
  struct Case {
    const char* lang;
    std::vector<std::string> boxes;
  } cases[] = {
      {"en",
       {"box YESNO \"Run " + setup + "?\" -> YES",
        "box OK \"The setup program did not install (status 3)(" + setup + ")\" -> OK"}},
      {"ja",
       {"box YESNO \"" + setup + " を実行しますか?\" -> YES",
        "box OK \"セットアッププログラムはインストールしませんでした (状態 3)(" + setup + ")\" -> OK"}},
  };
  // The setup program ends with 3 each time, so no slot is recorded and the second language starts
  // from the same state as the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const auto r = probe("answer YES\nrun -V60 -FAMILY KZ -ID 1 -TITLE Six -SPATH " + media + " -DPATH " + dest +
                             "// INSTALL\n",
                         {"--lang", c.lang});
    EXPECT_EQ(lines_with(r.out, "box"), c.boxes) << r.out;
    EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit -1"});
  }
}

TEST_F(App, InstallRefusals) {
  // Three kinds of media: product 604, which -FAMILY KZ accepts, product 817, which it does not,
  // and a folder without version.ini.
  const std::string kz = s / "kz", kzv = s / "kzv", bare = s / "bare";
  vmtest::write_text(kz + "/version.ini", "Product=XKZ604s_V6_R02\n");
  vmtest::write_text(kzv + "/version.ini", "Product=XKZ817s_V6_R02\n");
  fs::create_directories(bare);
  // The folder "used" is recorded for slot 30 but not created, so the clash is found from the
  // stored path.
  store({"folder", "30", s / "used"});
  const struct {
    std::string args, answers, boxes;
  } cases[] = {
      // The folder of another slot.
      {"-TITLE T -SPATH " + kz + " -DPATH " + (s / "used"), "", "box OK \"Invalid parameter: the destination folder is another slot's(-11)\" -> OK"},
      // Media of another family.
      {"-TITLE T -SPATH " + kzv + " -DPATH " + (s / "d"), "",
       "box OK \"Chip for tool on CD is different. -> 817\" -> OK\nbox OK \"Invalid parameter\" -> OK"},
      // No version data, answered No.
      {"-TITLE T -SPATH " + bare + " -DPATH " + (s / "d"), "answer NO\n",
       "box YESNO \"CD has no version information.  Continue?\" -> NO\nbox OK \"Invalid parameter\" -> OK"},
      // The "Not Registered" title.
      {"-TITLE \"Not Registered\" -SPATH " + kz + " -DPATH " + (s / "d"), "",
       "box OK \"Invalid parameter: the title is reserved(-13)\" -> OK"},
      // No GUID on the media nor on the command line.
      {"-TITLE T -SPATH " + kz + " -DPATH " + (s / "d"), "", "box OK \"Invalid parameter: the setup program names no product GUID(-14)\" -> OK"},
  };
  // The kz media has no Setup.ini, so the first and fourth cases would also lack a GUID. They
  // report -11 and -13 instead of -14, which shows that the folder and title checks come before
  // the GUID check.
  for (const auto& c : cases) {
    const auto r = probe(c.answers + "run -V60 -FAMILY KZ -ID 1 " + c.args + " INSTALL\n");
    std::string boxes;
    // Joins the boxes with line breaks between them and none at the end, the form in which the
    // cases write them.
    for (const auto& l : lines_with(r.out, "box")) boxes += (boxes.empty() ? "" : "\n") + l;
    EXPECT_EQ(boxes, c.boxes) << c.args;
    EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit -1"}) << c.args;
  }
}

TEST_F(App, UninstallStopsAfterAFailureTheUserCancels) {
  const std::string fail = s / "un/fail", ok = s / "un/ok";
  write_script(fail, "exit 1\n");
  write_script(ok, "exit 0\n");
  {
    kzsettings::Registry reg(s / "reg");
    const std::string root = kzver::kUninstallRoot;
    // The command carries an argument, yet the question expected below names just the program's
    // path, without "-q".
    reg.set(kzsettings::Root::local_machine, root + "\\{A1}", "UninstallString", kzsettings::Value::sz(fail + " -q"));
    reg.set(kzsettings::Root::local_machine, root + "\\{B2}", "UninstallString", kzsettings::Value::sz(ok));
  }
  // The order of these two calls matters: A1, whose uninstaller fails, must come first for the
  // test to show that B2 is then left alone. The store takes the GUID without the braces that the
  // registry key has.
  store({"guid", "121", "A1"}, 60);
  store({"guid", "121", "B2"}, 60);
  // YES lets the first uninstaller run and fail. OK then agrees to cancel, so there must be no
  // second "Run" question for B2.
  const auto r = probe("answer YES\nanswer OK\nrun -V60 -FAMILY KZ -ID 1 UNINSTALL\n");
  EXPECT_EQ(lines_with(r.out, "box"),
            (std::vector<std::string>{"box YESNO \"Run " + fail + "?\" -> YES",
                                      "box OKCANCEL \"An error occurred with uninstall. Cancel?\" -> OK"}))
      << r.out;
  EXPECT_EQ(lines_with(r.out, "exit"), std::vector<std::string>{"exit -1"});
}

TEST_F(App, ASecondInstanceEndsAtOnce) {
  const std::string lock = s / "vermgr.lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open file, so the program, which opens the file for itself, finds it
  // taken even though the test is its parent.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  auto o = options();
  // "SET 250" would normally bring up the "Invalid ID number" box and exit -1. Status 0 without
  // output shows that the second instance ended before it acted on its arguments.
  auto r = kztest::run({program(), "SET", "250"}, o);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out + r.err, "");
  ::close(fd);
}

}  // namespace

namespace {

TEST_F(App, EveryStartPointsTheToolSetShortcutsAtTheProgram) {
  {
    kzsettings::Registry reg(s / "reg");
    // The setting is put in place before the first start, and both starts below run with it.
    reg.set(kzsettings::Root::current_user, kzver::kSettingsKey, "ChangeIcon", kzsettings::Value::sz("true"));
  }
  const std::string link = s / "xdg/applications/Veltrix V6/KZ Family Veltrix Dadurizev.desktop";
  vmtest::write_text(link, "[Desktop Entry]\nType=Application\nName=x\nExec=/old/benchshell\n");
  // SET without a slot does nothing to the store, so the changed shortcut comes from the start
  // itself.
  const auto r = probe("run SET\n");
  EXPECT_EQ(r.out, "> run SET\nexit 0\n");
  const std::string target = kzver::ReadShortcutTarget(link);
  EXPECT_EQ(fs::path(target).filename(), "vermgr") << target;
  // The target must be a full path, since a desktop entry is started from no particular folder.
  EXPECT_EQ(target.front(), '/');
  // A rejected command line changes nothing.
  vmtest::write_text(link, "[Desktop Entry]\nType=Application\nName=x\nExec=/old/benchshell\n");
  probe("run -bogus\n");
  // The old target was written back before this run, so finding it again means that the refused
  // start did not touch the file.
  EXPECT_EQ(kzver::ReadShortcutTarget(link), "/old/benchshell");
}

}  // namespace
