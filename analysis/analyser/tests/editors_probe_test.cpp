// The editor side from outside: anaprobe's window mode (offscreen) with the
// real editor control; the outside editor dialog and list, an outside
// editor started with its arguments in its working folder, the internal
// editor window, its settings sheet and control, and the stop notice of a
// compile held by a fake driver.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"
#include "probe_output.h"

namespace {

namespace fs = std::filesystem;
// The settings written before a run and read after it both go through this key, so it must be the
// one the program itself uses; otherwise the seeded values would have no effect.
const char kEditorsKey[] = "Software\\Korvane\\Veltrix\\50\\C/C++ Analyzer";

// Each test gets a folder of its own holding a small installation, the project files, the registry
// and the logs. A test seeds the settings, runs a script through the probe and compares the lines
// printed after each command.
class EditorsProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters in place, so dir_ may take the
    // string only after the call.
    std::string t = (fs::temp_directory_path() / "anaedsXXXXXX").string();
    ASSERT_NE(::mkdtemp(t.data()), nullptr);
    dir_ = t;
    const fs::path kv = kztest::env_or_empty("KVTOOL");
    for (const char* d : {"root/bin", "root/lib/strings", "p", "ed"}) fs::create_directories(dir_ / d);
    fs::copy_file(kv / "bin/anaview", dir_ / "root/bin/anaview");
    for (const char* tool : {"anadrive", "ccdrive"}) fs::create_symlink(kztest::aid_path("fake_anatool"), dir_ / "root/bin" / tool);
    for (const char* m : {"editctl.so", "edtexten.so"}) fs::create_symlink(kv / "bin" / m, dir_ / "root/bin" / m);
    for (const char* f : {"anaview.en.txt", "anaview.ja.txt", "editctl.ja.txt", "kzui.en.txt", "kzui.ja.txt"})
      if (fs::exists(kv / "lib/strings" / f)) fs::copy_file(kv / "lib/strings" / f, dir_ / "root/lib/strings" / f);
    std::ofstream(dir_ / "p/a.c") << "int a;\nint b;\n";
  }
  void TearDown() override {
    ::chmod((dir_ / "p/a.c").c_str(), 0644);
    fs::remove_all(dir_);
  }
  // Drive C: is mapped to the test's folder, so C:\p\a.c in a script and p("p/a.c") in the test
  // are the same file.
  std::vector<std::string> env() const {
    return {"KZSUITE_REGISTRY=" + (dir_ / "registry").string(), "KZSUITE_DRIVES=C=" + dir_.string(),
            "QT_QPA_PLATFORM=offscreen", "XDG_DATA_HOME=" + (dir_ / "data").string(),
            "FAKE_ANATOOL_LOG=" + (dir_ / "log").string()};
  }
  // The script's name is relative, so whoever starts this command must set the working folder to
  // dir_.
  std::vector<std::string> argv() const {
    return {kztest::aid_path("anaprobe"), "--root", (dir_ / "root").string(), "script.txt"};
  }
  // Overwrites the script but leaves the registry and files alone, so a second call in one test
  // sees what the first run left.
  kztest::RunResult probe(const std::string& script) {
    std::ofstream(dir_ / "script.txt", std::ios::binary) << script;
    kztest::RunOptions o;
    o.cwd = dir_;
    o.env = env();
    return kztest::run(argv(), o);
  }
  // The analyser's settings before the program starts.
  kzsettings::Profile settings() {
    // Opened on first use and kept for the whole test. Calls made after the probe has ended go
    // through the same object and must see what the probe wrote.
    if (!registry_) registry_ = std::make_unique<kzsettings::Registry>((dir_ / "registry").string());
    return kzsettings::Profile(*registry_, kEditorsKey);
  }
  // Gives the output lines that belong to the nth run of a command, counted from 0. The command
  // text must be repeated exactly as in the script, which is why long step lists are kept in a
  // variable.
  static std::vector<std::string> after(const std::string& out, const std::string& cmd, int nth = 0) {
    return anatest::after(out, cmd, nth);
  }
  std::string p(const char* rel) const { return (dir_ / rel).string(); }
  // A dialog's lines without the steps' echoes (">> STEP"), "still open"
  // after an OK refused and its "closed ID R".
  static std::vector<std::string> said(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    // The test for ">>" also drops the ">>>" echoes of a nested dialog.
    for (const std::string& l : lines)
      if (l.rfind(">>", 0) != 0 && l != "still open" && l.rfind("closed\t", 0) != 0) kept.push_back(l);
    return kept;
  }
  fs::path dir_;
  std::unique_ptr<kzsettings::Registry> registry_;
};

TEST_F(EditorsProbe, TheOutsideEditorListIsEditedAndItsEditorStartedWithItsArguments) {
  // The editor reports its folder and arguments through a pipe the test
  // reads once the probe has ended.
  ASSERT_EQ(::mkfifo(p("ed/said").c_str(), 0600), 0);
  // Opening the pipe for writing blocks the script until the test opens the other end, which
  // happens only after the probe has ended. So the probe must not wait for the editor it starts,
  // or the test would hang.
  std::ofstream(dir_ / "ed/fake") << "#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > " << p("ed/said") << "\n";
  fs::permissions(dir_ / "ed/fake", fs::perms::owner_all);
  {
    kzsettings::Profile s = settings();
    s.write_int("ExtEditor", "Use", 1);
    s.write_int("ExtEditor", "Num", 3);
    s.write_int("ExtEditor", "SelectedEditor", 2);
    // The loading stops at the empty second row, so "late" is lost although its program exists,
    // and the selected index 2 falls back to 0.
    const std::pair<const char*, std::string> rows[] = {{"gone", p("ed/none")}, {"", ""}, {"late", p("ed/fake")}};
    for (int i = 0; i < 3; ++i) {
      const std::string sec = "ExtEditor\\Editor" + std::to_string(i);
      s.write_string(sec, "Name", rows[i].first);
      s.write_string(sec, "Path", rows[i].second.c_str());
    }
  }
  // Five of the clicks on 1257 follow one another with a single field changed in between, so that
  // each refusal has one cause. "Gone" is added first, then come the name in another case, a
  // folder as program, a file as folder and %F for %f. The last click, with all fields right, adds
  // "Fake".
  const std::string steps = "check 1247 1; type 1262 \"\"; state 1261; state 1257; type 1262 Gone; type 1251 " +
                            p("ed/fake") + "; click 1257; type 1262 gONE; click 1257; type 1262 Other; type 1251 " + p("ed") +
                            "; click 1257; type 1251 " + p("ed/fake") + "; type 832 " + p("ed/fake") +
                            "; click 1257; type 832 \"\"; type 1263 %F; click 1257; type 1262 Fake; type 1251 " +
                            p("ed/fake") + "; type 832 " + p("p") + "; type 1263 \"+%l %f\"; click 1257; ok";
  auto r = probe("frame\nopt extlist\nopt extedit " + steps + "\nopt extlist\nopt open " + p("p/a.c") +
                 " 12\nopt preview -\nopt saveall\n");
  ASSERT_EQ(r.status, 0) << r.out;
  // Num 3 whose second entry has no path: one entry, the index inside it.
  EXPECT_EQ(after(r.out, "opt extlist"),
            (std::vector<std::string>{"extlist use 1 num 1 selected 0", "entry 0\tgone\t" + p("ed/none") + "\t\t"}));
  const std::vector<std::string> dlg = said(after(r.out, "opt extedit " + steps));
  // Eight lines: the warning about the missing program, the dialog's title, two button states and
  // four refusals. The two successful additions print nothing.
  ASSERT_EQ(dlg.size(), 8u) << r.out;
  // The missing program left the list first (2833), with its path.
  EXPECT_EQ(dlg[0].substr(0, 17), "box\twarning\t2833\t");
  EXPECT_NE(dlg[0].find(p("ed/none")), std::string::npos);
  EXPECT_EQ(dlg[1], "dialog 761 External Editor");
  EXPECT_EQ(dlg[2], "state 1261 shown=1 enabled=0 checked=0");  // no Modify without a name
  EXPECT_EQ(dlg[3], "state 1257 shown=1 enabled=0 checked=0");
  // Add's checks in order: the name in any case 2829, no program 2234 (a
  // folder), no folder 2565, no %f 2830 ("%F" is not it).
  EXPECT_EQ(dlg[4], "box\tinfo\t2829\tAn editor named gONE is in the list already.");
  EXPECT_EQ(dlg[5], "box\tinfo\t2234\t" + p("ed") + " was not found.");
  EXPECT_EQ(dlg[6], "box\tinfo\t2565\tThe folder " + p("ed/fake") + " does not exist.");
  EXPECT_EQ(dlg[7], "box\tinfo\t2830\tThe arguments must hold %f, the file to open.");
  // Both additions are there and none of the refused ones; the entry added last is the selected
  // one.
  EXPECT_EQ(after(r.out, "opt extlist", 1),
            (std::vector<std::string>{"extlist use 1 num 2 selected 1", "entry 0\tGone\t" + p("ed/fake") + "\t\t",
                                      "entry 1\tFake\t" + p("ed/fake") + "\t" + p("p") + "\t+%l %f"}));
  EXPECT_EQ(after(r.out, "opt preview -"), std::vector<std::string>{"preview \"FileName\""});
  // This open releases the waiting script. Its first line is the working folder, followed by one
  // line for each argument.
  std::ifstream said(p("ed/said"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(said, l);) lines.push_back(l);
  EXPECT_EQ(lines, (std::vector<std::string>{p("p"), "+12", p("p/a.c")}));
  // The shut-down save wrote the list.
  kzsettings::Profile s = settings();
  EXPECT_EQ(s.get_int("ExtEditor", "Num", 0), 2);
  EXPECT_EQ(s.get_string("ExtEditor\\Editor1", "CommandLine", ""), "+%l %f");
  // The seeding had written a section for a third editor. The default coming back shows that the
  // save removed it, and did not merely lower the count.
  EXPECT_EQ(s.get_string("ExtEditor\\Editor2", "Name", "absent"), "absent");
}

TEST_F(EditorsProbe, TheInternalEditorOpensMarksSavesAndTakesItsSettings) {
  {
    // The values differ in purpose: 3 must survive a settings sheet whose first page is not
    // visited, and -1 must be replaced by a real colour.
    kzsettings::Profile s = settings();
    s.write_int("IntEditor\\PAGE1", "nTabNum", 3);
    s.write_string("IntEditor\\PAGE2", "colCKey", "-1");
    s.write_int("StartUp", "IndexIntEdit", 1);
  }
  auto r = probe("frame\nopt open " + p("p/a.c") + " 2\nopt edview\nopt edtype x\nopt edtype y\nopt edview\n"
                 "opt edsave\nopt edview\nopt ctl TabNum\nopt edsettings\n"
                 "opt edsheet check 889 0; ok\nopt edsettings\nopt ctl GetRDOnly\nopt saveall\n"
                 "opt shot " + p("edwin.png") + "\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "opt edview"), std::vector<std::string>{"doc 0 a.c modified 0 active"});
  EXPECT_EQ(after(r.out, "opt edview", 1), std::vector<std::string>{"doc 0 a.c * modified 1 active"});
  EXPECT_EQ(after(r.out, "opt edview", 2), std::vector<std::string>{"doc 0 a.c modified 0 active"});
  EXPECT_EQ(kztest::read_file(dir_ / "p/a.c"), "int a;\nxyint b;\n");
  EXPECT_EQ(after(r.out, "opt ctl TabNum"), std::vector<std::string>{"ctl 3"});  // page 1 never shown: 3 stays
  const std::vector<std::string> first = after(r.out, "opt edsettings");
  ASSERT_GE(first.size(), 19u);
  EXPECT_EQ(first[16], "nTabNum 3");
  EXPECT_EQ(first[17], "bCKey 1");
  EXPECT_EQ(first[18].rfind("colCKey ", 0), 0u);
  EXPECT_NE(first[18], "colCKey -1");  // the control's own colour took its place
  const std::vector<std::string> second = after(r.out, "opt edsettings", 1);
  ASSERT_GE(second.size(), 19u);
  EXPECT_EQ(second[16], "nTabNum 3");
  EXPECT_EQ(second[17], "bCKey 0");
  EXPECT_EQ(after(r.out, "opt ctl GetRDOnly"), std::vector<std::string>{"ctl 0"});
  kzsettings::Profile s = settings();
  // substr(8) cuts off "colCKey " and leaves the value, so the stored colour must equal the one
  // the control reported.
  EXPECT_EQ(s.get_string("IntEditor\\PAGE2", "colCKey", ""), first[18].substr(8));
  EXPECT_EQ(s.get_int("IntEditor\\PAGE2", "bCKey", -1), 0);
  // The default -1 tells a key that was never written from one that holds a value.
  EXPECT_EQ(s.get_int("IntEditor\\PAGE1", "nTabNum", -1), 3);
  // A file its owner may not write opens read-only.
  ::chmod((dir_ / "p/a.c").c_str(), 0444);
  // The same script command on the same file now answers 1 where the first run gave 0, so the
  // difference comes from the file's mode alone.
  r = probe("frame\nopt open " + p("p/a.c") + " 1\nopt ctl GetRDOnly\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after(r.out, "opt ctl GetRDOnly"), std::vector<std::string>{"ctl 1"});
}

TEST_F(EditorsProbe, TheSheetsStepsReachTheKeywordDialogItsButtonOpens) {
  // Button 1214 of the sheet's second page opens dialog 725: "sub 725:"
  // gives it its steps (echoed one level down, with its values and its
  // close); unanswered it is named and cancelled, and the sheet goes on.
  auto r = probe("frame\nopt edsheet page 1; sub 725: value 1220, cancel; click 1214; value 1214; cancel\n"
                 "opt edsheet page 1; click 1214; cancel\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> all = after(r.out, "opt edsheet page 1; sub 725: value 1220, cancel; click 1214; value 1214; cancel");
  const std::vector<std::string> want = {">> page 1",     ">> sub 725: value 1220, cancel", ">> click 1214",
                                         "dialog\t725\tKeywords", ">>> value 1220",
                                         "combo\t1220\t1\tC++ keywords\tenabled", ">>> cancel", "closed\t725\t2",
                                         ">> value 1214", "button\t1214\t&Keywords...\tenabled", ">> cancel"};
  // The comparison below counts back from the end, so there must be at least the 11 wanted lines
  // and the closing one; fewer would put the iterator before the beginning.
  ASSERT_GE(all.size(), want.size() + 1) << r.out;
  // The lines before the first step are left out of the comparison, and the last line, the sheet's
  // own close, is checked by its prefix only.
  EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(want.size()) - 1, all.end() - 1), want) << r.out;
  EXPECT_EQ(all.back().rfind("closed\t", 0), 0u) << r.out;
  const std::vector<std::string> unanswered = after(r.out, "opt edsheet page 1; click 1214; cancel");
  EXPECT_NE(std::find(unanswered.begin(), unanswered.end(), "dialog\t725\tunanswered"), unanswered.end()) << r.out;
}

// The compile is held at a pipe, so the state between the stop and the end of the run can be read
// without relying on timing. A second run then shows that the stop command works again.
TEST_F(EditorsProbe, TheStopNoticeShowsUntilTheCompileHasEnded) {
  for (const char* f : {"a.c", "b.cpp"}) std::ofstream(dir_ / "p" / f) << "int x;\n";
  ASSERT_EQ(::mkfifo(p("gate").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(p("out").c_str(), 0600), 0);
  // waitmsg holds the script until the message about a.c has come, so the stop meets a compile
  // that is really under way. Each waitrun stands after the state line that makes the test open
  // the gate; the other way round, both sides would wait for ever.
  std::ofstream(dir_ / "script.txt")
      << "project new C:\\p\\r.anp\nproject set sources=C:\\p\\a.c*1;C:\\p\\b.cpp*0 outdir=C:\\out\\\n"
         "project save\nframe\nopen C:\\p\\r.anp\n"
         "opt state\nopt compilerun\nopt waitmsg /p/a.c\nopt stop\nopt state\nopt noticeshot " + p("719.png") + "\nopt waitrun\n"
         "opt state\nopt compilerun\nopt state\nopt waitrun\n";
  kztest::RunOptions o;
  o.cwd = dir_;
  o.env = env();
  o.env.push_back("FAKE_ANATOOL_GATE_FOR=a.c");
  o.env.push_back("FAKE_ANATOOL_GATE=" + p("gate"));
  // Only the standard output goes through the pipe. The errors go to a plain file, so they cannot
  // fill a pipe nobody reads.
  o.out_file = p("out");
  o.err_file = p("err");
  // The probe's output comes through a pipe: its reading end is open
  // before the probe starts, so that the probe's open does not wait.
  const int rfd = ::open(p("out").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(rfd, 0);
  // Returns while the probe is still running, unlike probe(), because the test has to answer the
  // output as it comes.
  const pid_t pid = kztest::start(argv(), o);
  ASSERT_GT(pid, 0);
  ::fcntl(rfd, F_SETFL, ::fcntl(rfd, F_GETFL) & ~O_NONBLOCK);
  // Reads now wait for data, as fgets needs. The stream takes over the descriptor, so fclose
  // closes both.
  FILE* out = ::fdopen(rfd, "r");
  // Each run's first compile waits at the gate; the test opens it once the
  // state line of that run has come.
  std::string all;
  // The open blocks until the driver reads from the pipe, and the temporary stream closes it again
  // at the end of the statement, which gives the driver its end of file.
  auto open_gate = [&] { std::ofstream(p("gate")) << "go\n"; };
  int gates = 0;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, out)) {
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    all += line + "\n";
    // The four state lines read idle, running, idle, running, so the gate opens at the second and
    // the fourth. The limit of 2 matches the two runs: another write would find no reader and
    // block the test.
    if (line.rfind("compile running", 0) == 0 && gates < 2) {
      ++gates;
      open_gate();
    }
  }
  std::fclose(out);
  // Not kztest::finish: it would read the pipe again.
  ASSERT_EQ(kzsys::wait_process(pid), 0) << all;
  EXPECT_EQ(after(all, "opt state"), std::vector<std::string>{"compile idle stop greyed notice none"});
  EXPECT_EQ(after(all, "opt stop"), std::vector<std::string>{"stop enabled"});
  // After the stop the compile still runs, yet the command is greyed and the notice is up; both
  // last until the run has ended.
  EXPECT_EQ(after(all, "opt state", 1), std::vector<std::string>{"compile running stop greyed notice shown"});
  EXPECT_EQ(after(all, "opt waitrun"), std::vector<std::string>{"compile ended"});
  EXPECT_EQ(after(all, "opt state", 2), std::vector<std::string>{"compile idle stop greyed notice none"});
  // The stop command is back for the next run.
  EXPECT_EQ(after(all, "opt state", 3), std::vector<std::string>{"compile running stop enabled notice none"});
  EXPECT_EQ(after(all, "opt waitrun", 1), std::vector<std::string>{"compile ended"});
  EXPECT_TRUE(fs::exists(dir_ / "719.png"));
  // The test's folder is removed at the end, so the picture is copied out when KZ_SHOTS names a
  // folder to keep it in.
  if (const std::string keep = kztest::env_or_empty("KZ_SHOTS"); !keep.empty())
    fs::copy_file(dir_ / "719.png", fs::path(keep) / "719.png", fs::copy_options::overwrite_existing);
}

TEST_F(EditorsProbe, TheCompilerEnvironmentChecksItsFolderAndKeepsTheIncludesInStep) {
  // A exists but has no driver, B has one. Together with C:\none and an empty field they give one
  // folder for each outcome of the OK check.
  fs::create_directories(dir_ / "A");
  fs::create_directories(dir_ / "B/bin");
  std::ofstream(dir_ / "B/bin/ccdrive") << "";
  // PATH is entered twice, so the question about replacing it comes twice. "kvlang" is typed in
  // small letters to show that the name is recognised in any case. Of the four OKs only the last,
  // with C:\B, closes the dialog.
  const std::string steps =
      "folder C:\\B; click 931; type 914 PATH; type 916 /bin; click 934; type 914 PATH; type 916 /bin; click 934; "
      "type 914 kvlang; type 916 sjis; click 934; shot " + p("718.png") + "; type 930 \"\"; ok; type 930 C:\\none; ok; "
      "type 930 C:\\A; ok; type 930 C:\\B; ok";
  auto r = probe("frame\nopt compiler 0 folder C:\\A\nopt compiler 0 includes C:\\A\\include \"\"\n"
                 "opt compiler 0 env PATHX=1 path=/usr/bin\nanswer 7\nopt compenv 0 " + steps + "\nopt compiler 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> all = after(r.out, "opt compenv 0 " + steps);
  // Each step echoed, the OK refused while the folder is wrong, the close.
  ASSERT_GE(all.size(), 4u) << r.out;
  EXPECT_EQ(all[1], ">> folder C:\\B");
  EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
            (std::vector<std::string>{">> type 930 C:\\B", ">> ok", "closed\t718\t1"}));
  // One for each refused OK: the empty field, C:\none and C:\A.
  EXPECT_EQ(std::count(all.begin(), all.end(), "still open"), 3);
  const std::vector<std::string> dlg = said(all);
  const std::vector<std::string> want = {
      "dialog 718 Compiler Environment (ccdrive)",
      "box\tquestion\t2562\tThe variable PATH is set already. Replace it?",  // PATHX is not PATH, path= is
      "box\tquestion\t2562\tThe variable PATH is set already. Replace it?",
      "box\tinfo\t2561\tsjis cannot be chosen for KVLANG under the English interface.",
      "box\twarning\t2563\tEnter the compiler's installation folder.",
      "box\twarning\t2565\tThe folder C:\\none does not exist.",
      "box\twarning\t2564\tThe folder does not hold the CCDRIVEs driver in its bin folder."};
  EXPECT_EQ(dlg, want) << r.out;
  // The include folder moved from C:\A to C:\B with the compiler's folder, while the empty second
  // entry stayed. There are still two variables: the typed PATH took the place of path= and was
  // not added beside it.
  EXPECT_EQ(after(r.out, "opt compiler 0"),
            (std::vector<std::string>{"folder C:\\B", "includes\t2\tC:\\B\\include\t", "env\t2\tPATHX=1\tPATH=/bin",
                                      "stdinclude C:\\B\\lib\\604\\include"}))
      << r.out;
  if (const std::string keep = kztest::env_or_empty("KZ_SHOTS"); !keep.empty())
    fs::copy_file(dir_ / "718.png", fs::path(keep) / "718.png", fs::copy_options::overwrite_existing);
}

TEST_F(EditorsProbe, TheCompilerEnvironmentShowsItsPathsAsLinuxPathsAndKeepsTheStoredForm) {
  fs::create_directories(dir_ / "B/bin");
  std::ofstream(dir_ / "B/bin/ccdrive") << "";
  // These steps must not contain a stored path themselves: their echoes are part of the text
  // searched for "C:\" below.
  const std::string steps = "items 933; value 930; shot " + p("718-paths.png") + "; ok";
  auto r = probe("frame\nopt compiler 0 folder C:\\B\nopt compiler 0 includes C:\\B\\include\n"
                 "opt compiler 0 env KVTOOL=C:\\B INC604=C:\\B\\lib\\604\\include KVLANG=ASCII\nopt compenv 0 " + steps +
                 "\nopt compiler 0\n");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string b = (dir_ / "B").string();
  const std::vector<std::string> all = after(r.out, "opt compenv 0 " + steps);
  // All lines are joined into one text, so the checks hold wherever in the dialog's output a path
  // appears.
  const std::string shown = std::accumulate(all.begin(), all.end(), std::string(), [](std::string a, const std::string& l) {
    return a + l + "\n";
  });
  // The tab after the folder marks the end of the value, so a longer path that merely begins with
  // the same folder would not pass.
  EXPECT_NE(shown.find("KVTOOL=" + b + "\t"), std::string::npos) << r.out;
  EXPECT_NE(shown.find("INC604=" + b + "/lib/604/include"), std::string::npos) << r.out;
  EXPECT_NE(shown.find("KVLANG=ASCII"), std::string::npos) << r.out;
  EXPECT_EQ(shown.find("C:\\"), std::string::npos) << "a stored path shown\n" << r.out;
  // Closing with OK writes the values back, so this shows that the Linux form was for display only
  // and did not reach the stored settings.
  EXPECT_EQ(after(r.out, "opt compiler 0"),
            (std::vector<std::string>{"folder C:\\B", "includes\t1\tC:\\B\\include",
                                      "env\t3\tKVTOOL=C:\\B\tINC604=C:\\B\\lib\\604\\include\tKVLANG=ASCII",
                                      "stdinclude C:\\B\\lib\\604\\include"}))
      << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "718-paths.png"));
  if (const std::string keep = kztest::env_or_empty("KZ_SHOTS"); !keep.empty())
    fs::copy_file(dir_ / "718-paths.png", fs::path(keep) / "718-paths.png", fs::copy_options::overwrite_existing);
}

}  // namespace
