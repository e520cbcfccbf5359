// dbgcli from outside: a program built by objasm and objlink debugged on
// simlink from a command file, against its golden transcript; exit
// statuses, error lines and nested command files.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Waits until a running dbgcli's output file holds text; false when it has
// not after two minutes (a guard against a hang, not a pace).
bool AwaitOutput(const fs::path& file, const std::string& text) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (kztest::read_file(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class DbgCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    data_ = new fs::path(fs::path(std::getenv("KZ_TEST_DATA")) / "dbgcli");
    dir_ = new fs::path(fs::current_path() / "dbgcli");
    fs::remove_all(*dir_);
    fs::create_directories(*dir_);
    fs::copy_file(*data_ / "prog.asm", *dir_ / "prog.asm");
    const kztest::RunResult a = tool("objasm", {"-cpu", "QC44010", "-g", "prog.asm"});
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    const kztest::RunResult l =
        tool("objlink", {"-cpu", "QC44010", "-g", "-o", "prog.abs", "-sc", "P=0x1000,D=0x200000", "prog.obj"});
    ASSERT_EQ(l.status, 0) << l.out << l.err;
  }
  static void TearDownTestSuite() {
    delete data_;
    delete dir_;
  }
  static kztest::RunResult tool(const std::string& name, std::vector<std::string> args) {
    kztest::RunOptions o;
    o.env = {"TMP=" + dir_->string(), "KVLANG=", "OPT604", "LIB604"};
    o.cwd = *dir_;
    args.insert(args.begin(), kztest::tool_path(name));
    return kztest::run(args, o);
  }
  // dbgcli with the arguments in the scratch folder.
  static kztest::RunResult cli(std::vector<std::string> args) {
    kztest::RunOptions o;
    o.env = {"KVLANG="};
    o.cwd = *dir_;
    args.insert(args.begin(), kztest::aid_path("dbgcli"));
    return kztest::run(args, o);
  }
  static void write(const std::string& name, const std::string& text) { std::ofstream(*dir_ / name) << text; }
  static fs::path* data_;
  static fs::path* dir_;
};
fs::path* DbgCli::data_ = nullptr;
fs::path* DbgCli::dir_ = nullptr;

TEST_F(DbgCli, GoldenSessionOnTheSimulator) {
  fs::copy_file(*data_ / "session.prc", *dir_ / "session.prc", fs::copy_options::overwrite_existing);
  const kztest::RunResult r = cli({"session.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kztest::read_file(*data_ / "session.expected"));
}

TEST_F(DbgCli, ExitStatusAndErrorLines) {
  write("fails.prc", "SHOW RADIX\nNO SUCH COMMAND\nSHOW RADIX\n");
  kztest::RunResult r = cli({"fails.prc"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("NO SUCH COMMAND\n*** E4001S: "), std::string::npos) << r.out;
  // The file goes on after the failing command.
  EXPECT_GT(r.out.rfind("SHOW RADIX\n"), r.out.find("NO SUCH COMMAND")) << r.out;
  // QUIT in a nested command file ends only that file.
  write("inner.prc", "PRINTF \"inner\\n\"\nQUIT\nPRINTF \"never\\n\"\n");
  write("outer.prc", "BATCH inner.prc\nPRINTF \"outer\\n\"\nQUIT\nPRINTF \"never\\n\"\n");
  r = cli({"outer.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "BATCH inner.prc\nPRINTF \"inner\\n\"\ninner\nQUIT\nPRINTF \"outer\\n\"\nouter\nQUIT\n");
  const struct {
    std::vector<std::string> args;
    int status;
  } bad[] = {{{}, 2}, {{"-x", "outer.prc"}, 2}, {{"missing.prc"}, 2}, {{"-backend", "nosuch", "outer.prc"}, 2}};
  for (const auto& b : bad) {
    r = cli(b.args);
    EXPECT_EQ(r.status, b.status) << (b.args.empty() ? "" : b.args[0]);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("dbgcli: "), std::string::npos);
  }
}

// A load module in a folder of any name the file system allows loads by
// that name (the debug start of a project there): a blank, kana and a
// CP932 trail byte 0x5C in the name are no obstacle.
TEST_F(DbgCli, LoadModuleInFoldersBeyondAscii) {
  for (const std::string folder : {"a b", "\xe3\x83\x97\xe3\x83\xad\xe3\x82\xb8\xe3\x82\xa7\xe3\x82\xaf\xe3\x83\x88 1",
                                   "\xe8\xa1\xa8"}) {
    SCOPED_TRACE(folder);
    fs::create_directories(*dir_ / folder);
    fs::copy_file(*dir_ / "prog.abs", *dir_ / folder / "prog.abs", fs::copy_options::overwrite_existing);
    write("names.prc", "LOAD \"" + (*dir_ / folder / "prog").string() + "\"\nSET REGISTER PC = main\nSHOW REGISTER PC\n");
    const kztest::RunResult r = cli({"names.prc"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("PC"), std::string::npos) << r.out;
  }
}

// The exported labels of a unit built without debug information (objasm
// without -g; objlink -symtab keeps the external definitions) are known at
// their linked addresses, beside a unit with debug information (loaded
// whole and on demand) and in a module with none; a label the unit does not
// export stays unknown.
TEST_F(DbgCli, LabelsOfUnitsWithoutDebugInformation) {
  write("plain.asm",
        "\t.PROGRAM plain\n\t.SECTION P,CODE,ALIGN=2\n\t.EXPORT nodbg,nodata\n\tNOP\nnodbg:\tNOP\n"
        "inner:\tBRA nodbg\n\t.SECTION D,DATA,ALIGN=4\n\t.WORD 0\nnodata:\t.WORD 7\n\t.END\n");
  const kztest::RunResult a = tool("objasm", {"-cpu", "QC44010", "plain.asm"});
  ASSERT_EQ(a.status, 0) << a.out << a.err;
  const struct {
    const char* module;
    const char* load;
    std::vector<std::string> link;
    const char* pc;    // of nodbg
    const char* data;  // nodata
    bool main;         // main (a label with debug information) is known
  } kCases[] = {
      // prog's P is 0x26 bytes and its D 16: plain's sections follow.
      {"mixed", "LOAD mixed", {"-g", "-symtab", "prog.obj", "plain.obj"}, "00001028", "200014", true},
      {"mixed", "LOAD /OBJECT /ONDEMAND mixed", {"-g", "-symtab", "prog.obj", "plain.obj"}, "00001028", "200014", true},
      {"bare", "LOAD bare", {"-symtab", "plain.obj"}, "00001002", "200004", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.load);
    std::vector<std::string> args = {"-cpu", "QC44010", "-o", std::string(c.module) + ".abs", "-sc",
                                     "P=0x1000,D=0x200000"};
    args.insert(args.end(), c.link.begin(), c.link.end());
    const kztest::RunResult l = tool("objlink", args);
    ASSERT_EQ(l.status, 0) << l.out << l.err;
    write("labels.prc", std::string(c.load) +
                            "\nSET REGISTER PC = nodbg\nSHOW REGISTER PC\nPRINTF \"%x\\n\", nodata\n"
                            "SET REGISTER PC = inner\nSET REGISTER PC = main\n");
    const kztest::RunResult r = cli({"labels.prc"});
    EXPECT_NE(r.out.find("SET REGISTER PC = nodbg\nSHOW REGISTER PC\n PC = " + std::string(c.pc) + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("nodata\n" + std::string(c.data) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("SET REGISTER PC = inner\n*** E4017S: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SET REGISTER PC = main\n*** E4017S: ") == std::string::npos, c.main) << r.out;
  }
}

TEST_F(DbgCli, ShowSystemDescribesTheSession) {
  write("system.prc", "SHOW SYSTEM\n");
  const kztest::RunResult r = cli({"system.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("SHOW SYSTEM\nDebugger type        = Simulator Debugger\nMCU type             = QC44010\n", 0), 0u)
      << r.out;
  EXPECT_NE(r.out.find("simlink.so\n"), std::string::npos) << r.out;
}

TEST_F(DbgCli, EveryCommandLineIsEchoedOnALineOfItsOwn) {
  // A text left without a line end is ended by the next echo, and at the end.
  write("texts.prc", "PRINTF \"a\\nb\"\nPRINTF \"c\\n\"\nPRINTF \"d\"\n");
  const kztest::RunResult r = cli({"texts.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "PRINTF \"a\\nb\"\na\nb\nPRINTF \"c\\n\"\nc\nPRINTF \"d\"\nd\n");
}

TEST_F(DbgCli, ResetAndInitialize) {
  // RESET takes the program counter from the reset vector; INITIALIZE resets
  // the command state (the radix), with /ALL also the aliases.
  write("reset.prc",
        "SET MAP F0000..FFFFF\nSET VECTOR 0, 1004\nSET REGISTER PC = 1020\nSET REGISTER R3 = 55\nRESET\n"
        "SHOW REGISTER PC\nSHOW REGISTER R3\nSET ALIAS A = \"SHOW STEP\"\nSET RADIX /DECIMAL\nINITIALIZE\n"
        "SHOW RADIX\nA\nINITIALIZE /ALL\nSHOW ALIAS\n");
  const kztest::RunResult r = cli({"reset.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("RESET\nSHOW REGISTER PC\n PC = 00001004\nSHOW REGISTER R3\n R3 = 00000000\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("SHOW RADIX\ndefault radix : hexadecimal\nA\nstep mode : "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INITIALIZE /ALL\nSHOW ALIAS\nNot found\n"), std::string::npos) << r.out;
}

TEST_F(DbgCli, SystemValuesOfTheLoadedProgramAndTheLastLoad) {
  write("five.bin", "12345");
  write("values.prc",
        "PRINTF \"%x %d\\n\", %ENTRY, %LOADNUM\nLOAD prog\nSET MAP 3000..3FFF\nLOAD /BINARY five, 3000\n"
        "PRINTF \"%x %d\\n\", %ENTRY, %LOADNUM\nSET REGISTER PC = main\nGO , mark\nPRINTF \"%x\\n\", %SCPADR\n");
  const kztest::RunResult r = cli({"values.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("%LOADNUM\n0 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("%LOADNUM\n1000 5\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("%SCPADR\n1020\n"), std::string::npos) << r.out;
}

// Absolute paths need no quotes: a word that begins with "/" and is not
// made of the command's qualifiers is its argument, also after qualifiers.
TEST_F(DbgCli, AbsolutePathsAreArguments) {
  const std::string abs = (*dir_ / "prog.abs").string();
  write("seven.bin", "1234567");
  const std::string bin = (*dir_ / "seven.bin").string();
  write("abs.prc", "LOAD " + abs + "\nPRINTF \"%x\\n\", %ENTRY\nSET MAP 3000..3FFF\nLOAD /BINARY " + bin +
                       ", 3000\nPRINTF \"%d\\n\", %LOADNUM\nBATCH " + (*dir_ / "inner.prc").string() + "\n");
  write("inner.prc", "PRINTF \"inner\\n\"\n");
  const kztest::RunResult r = cli({"abs.prc"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("%ENTRY\n1000\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("%LOADNUM\n7\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\ninner\n"), std::string::npos) << r.out;
}

TEST_F(DbgCli, LoggingCopiesTheCommandWindowIntoAFileOfTheBaseFolder) {
  write("log.prc", "SET LOGGING session\nSHOW RADIX\nDISABLE LOGGING\nSHOW STEP\nENABLE LOGGING\nCANCEL LOGGING\n");
  const kztest::RunResult r = cli({"log.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kztest::read_file(*dir_ / "session.log"), "SHOW RADIX\ndefault radix : hexadecimal\nDISABLE LOGGING\nCANCEL LOGGING\n");
}

// The three data kinds of the logging file: the command lines as given and
// the error lines; with the output; with the output and the command lines
// after alias replacement. A text without a line end is ended in the file
// by the next command line.
TEST_F(DbgCli, TheLoggingKindsGiveTheirContents) {
  write("kinds.prc",
        "SET ALIAS SR = \"SHOW RADIX\"\n"
        "SET LOGGING /COMMAND kind1\nSR\nNO SUCH\nCANCEL LOGGING\n"
        "SET LOGGING /UNEXPANSION kind2\nSR\nNO SUCH\nCANCEL LOGGING\n"
        "SET LOGGING /EXPANSION kind3\nSR\nNO SUCH\nPRINTF \"x\"\nCANCEL LOGGING\n");
  const kztest::RunResult r = cli({"kinds.prc"});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string error = "*** E4001S: The command name is wrong. \n";
  EXPECT_EQ(kztest::read_file(*dir_ / "kind1.log"), "SR\nNO SUCH\n" + error + "CANCEL LOGGING\n");
  EXPECT_EQ(kztest::read_file(*dir_ / "kind2.log"),
            "SR\ndefault radix : hexadecimal\nNO SUCH\n" + error + "CANCEL LOGGING\n");
  EXPECT_EQ(kztest::read_file(*dir_ / "kind3.log"), "SHOW RADIX\ndefault radix : hexadecimal\nNO SUCH\n" + error +
                                                         "PRINTF \"x\"\nx\nCANCEL LOGGING\n");
}

// EXIT ends the debugger: the whole run from any depth, with the status of
// the commands before it; QUIT ends only its own file.
TEST_F(DbgCli, ExitEndsTheWholeRun) {
  write("exit_inner.prc", "PRINTF \"inner\\n\"\nEXIT\nPRINTF \"never\\n\"\n");
  write("exit_outer.prc", "BATCH exit_inner.prc\nPRINTF \"outer never\\n\"\n");
  const kztest::RunResult r = cli({"exit_outer.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "BATCH exit_inner.prc\nPRINTF \"inner\\n\"\ninner\nEXIT\n");
}

// A start that cannot be made says in one line what and where, status 2.
TEST_F(DbgCli, StartErrorsAreExplained) {
  write("start_one.prc", "SHOW RADIX\n");
  write("empty.sup", "");
  const std::string simulator = "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n";
  write("badmap.sup", simulator + "[Map]\r\nFlag=Enable\r\nArea0=00000000 0000FFFF 7 0 0\r\nArea1=nonsense\r\n");
  write("backmap.sup", simulator + "[Map]\r\nArea0=00002000 00001000 7 0 0\r\n");
  fs::create_directories(*dir_ / "folder.prc");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-sup", "missing.sup", "start_one.prc"}, "cannot read the debug setup file " + (*dir_ / "missing.sup").string()},
      {{"-sup", "empty.sup", "start_one.prc"}, "the debug setup file " + (*dir_ / "empty.sup").string() + " is empty"},
      {{"-sup", "folder.prc", "start_one.prc"}, "the debug setup file " + (*dir_ / "folder.prc").string() + " is a folder"},
      {{"-sup", "badmap.sup", "start_one.prc"},
       "the debug setup file " + (*dir_ / "badmap.sup").string() + ": [Map] Area1=nonsense is not a map area"},
      {{"-sup", "backmap.sup", "start_one.prc"},
       "the debug setup file " + (*dir_ / "backmap.sup").string() + ": [Map] Area0=00002000 00001000 7 0 0 ends before it starts"},
      {{"-cpu", "NOSUCH", "start_one.prc"}, "the chip NOSUCH is not in the CPU information "},
      {{"-backend", "nosuch", "start_one.prc"}, "the back-end nosuch ("},
      {{"folder.prc"}, "the command file folder.prc is a folder"},
      {{"missing.prc"}, "cannot read the command file missing.prc: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const kztest::RunResult r = cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// The breaks of the setup file that belong to a program ("Debug File") are
// made when that program is loaded.
TEST_F(DbgCli, BreaksOfTheSetupFileFollowTheirProgramsLoad) {
  write("breaks.sup", "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n"
                      "[Break Environment]\r\nFlag=Enable\r\nDebug File=prog.abs\r\nCode0=00001020 1 0 3 ?\r\n");
  write("breaks.prc", "SHOW BREAK\nLOAD prog\nSHOW BREAK\n");
  const kztest::RunResult r = cli({"-sup", "breaks.sup", "breaks.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "SHOW BREAK\nNot found\nLOAD prog\nSHOW BREAK\n"
                   "no.   en/dis  address  pass-count   symbol\n"
                   "    1 enable  00001020     3(    0) \\mark\n");
}

// A break with a pass count is cancelled, disabled and enabled by its
// number as any other (the break commands take the numbers SHOW BREAK
// lists; a name there is an expression, whose value names no break).
TEST_F(DbgCli, APassCountBreakIsCancelledByItsNumber) {
  write("count.prc", "LOAD prog\nSET BREAK main, 3\nSET BREAK mark\nDISABLE BREAK 1\nSHOW BREAK\nENABLE BREAK 1\n"
                     "CANCEL BREAK 1\nSHOW BREAK\nCANCEL BREAK 1\n");
  const kztest::RunResult r = cli({"count.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "LOAD prog\nSET BREAK main, 3\nSET BREAK mark\nDISABLE BREAK 1\nSHOW BREAK\n"
                   "no.   en/dis  address  pass-count   symbol\n"
                   "    1 disable 00001000     3(    0) \\main\n"
                   "    2 enable  00001020     1(    0) \\mark\n"
                   "ENABLE BREAK 1\nCANCEL BREAK 1\nSHOW BREAK\n"
                   "no.   en/dis  address  pass-count   symbol\n"
                   "    2 enable  00001020     1(    0) \\mark\n"
                   "CANCEL BREAK 1\nNot found\n");
}

TEST_F(DbgCli, AnInterruptStopsARunningProgramAndEndsTheFile) {
  write("forever.prc", "LOAD prog\nSET REGISTER PC = done\nGO\nPRINTF \"never\\n\"\n");
  kztest::RunOptions o;
  o.env = {"KVLANG="};
  o.cwd = *dir_;
  o.out_file = *dir_ / "forever.out";
  o.err_file = *dir_ / "forever.err";
  const pid_t pid = kztest::start({kztest::aid_path("dbgcli"), "forever.prc"}, o);
  ASSERT_GT(pid, 0);
  // The run has begun once GO has been echoed; the program starts at its
  // one-instruction loop, so it stands at done whenever the interrupt comes.
  EXPECT_TRUE(AwaitOutput(o.out_file, "GO\n"));
  ::kill(pid, SIGINT);
  const kztest::RunResult r = kztest::finish(pid, o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "LOAD prog\nSET REGISTER PC = done\nGO\nBreak at done(H'00001024) by command abort request\n");
}

// The user's interrupt of a listing, or one that comes between lines, ends
// the file with the abort told once, as a run stopped by it tells it; a
// hang-up is such an interrupt, and the logging file keeps all of it.
TEST_F(DbgCli, AnInterruptOfAnyCommandTellsTheAbortOnce) {
  std::string dumps = "SET LOGGING hangup\nLOAD prog\n";
  for (int i = 0; i < 400; ++i) dumps += "DUMP 0..3FFFF\n";
  write("dumps.prc", dumps + "PRINTF \"never\\n\"\n");
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    kztest::RunOptions o;
    o.env = {"KVLANG="};
    o.cwd = *dir_;
    o.out_file = *dir_ / "dumps.out";
    o.err_file = *dir_ / "dumps.err";
    fs::remove(o.out_file);
    const pid_t pid = kztest::start({kztest::aid_path("dbgcli"), "dumps.prc"}, o);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(AwaitOutput(o.out_file, "0003FFF0"));
    ::kill(pid, signal);
    const kztest::RunResult r = kztest::finish(pid, o);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string abort = "command abort request\n";
    ASSERT_GE(r.out.size(), abort.size());
    EXPECT_EQ(r.out.substr(r.out.size() - abort.size()), abort);
    EXPECT_EQ(r.out.find(abort), r.out.size() - abort.size());
    EXPECT_EQ(r.out.find("never"), std::string::npos);
    // The logging file holds the window's text after the SET LOGGING line.
    EXPECT_EQ(kztest::read_file(*dir_ / "hangup.log"), r.out.substr(r.out.find("LOAD prog\n")));
  }
  // A hang-up while the program runs stops it as the interrupt does.
  write("hangup.prc", "SET LOGGING hangup\nLOAD prog\nSET REGISTER PC = done\nGO\nPRINTF \"never\\n\"\n");
  kztest::RunOptions o;
  o.env = {"KVLANG="};
  o.cwd = *dir_;
  o.out_file = *dir_ / "hangup.out";
  o.err_file = *dir_ / "hangup.err";
  const pid_t pid = kztest::start({kztest::aid_path("dbgcli"), "hangup.prc"}, o);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(AwaitOutput(o.out_file, "GO\n"));
  ::kill(pid, SIGHUP);
  const kztest::RunResult r = kztest::finish(pid, o);
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string tail = "LOAD prog\nSET REGISTER PC = done\nGO\nBreak at done(H'00001024) by command abort request\n";
  EXPECT_EQ(r.out, "SET LOGGING hangup\n" + tail);
  EXPECT_EQ(kztest::read_file(*dir_ / "hangup.log"), tail);
}

// The last word of the address space: a read of it is the map's error
// alone (no error without its text), and a code break at its odd address
// is set at the halfword, which the listing shows.
TEST_F(DbgCli, TheTopOfTheAddressSpace) {
  write("top.prc", "LOAD prog\nEXAMINE *(int*)FFFFFFFF\nSET BREAK FFFFFFFF\nSHOW BREAK\n");
  const kztest::RunResult r = cli({"top.prc"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "LOAD prog\nEXAMINE *(int*)FFFFFFFF\n"
                   "*** E4111S: An address outside the defined map was accessed. H'FFFFFFFF\n"
                   "SET BREAK FFFFFFFF\nSHOW BREAK\n"
                   "no.   en/dis  address  pass-count   symbol\n"
                   "    1 enable  FFFFFFFE     1(    0) \n");
}

// A full disk: the logging file that cannot be written is told once with
// its name and closed, and the command line fails; SAVE names the file it
// could not write and leaves none behind. /dev/full stands for the full
// logging disk, a file size limit for the full disk under SAVE.
TEST_F(DbgCli, AFullDiskFailsTheLogAndTheSaveByName) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::remove(*dir_ / "full.log");
  fs::create_symlink("/dev/full", *dir_ / "full.log");
  write("full.prc", "SET LOGGING full\nSHOW RADIX\nSHOW RADIX\nSHOW LOGGING\n");
  kztest::RunResult r = cli({"full.prc"});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string told = "*** E4204S: The file cannot be written. \"" + (*dir_ / "full.log").string() + "\"\n";
  EXPECT_EQ(r.out, "SET LOGGING full\nSHOW RADIX\ndefault radix : hexadecimal\n" + told +
                       "SHOW RADIX\ndefault radix : hexadecimal\nSHOW LOGGING\n*** E4114S: The log file is not open. \n");
  // What is still buffered when the log is closed fails the closing command.
  write("full.prc", "SET LOGGING full\nCANCEL LOGGING\nSHOW RADIX\n");
  r = cli({"full.prc"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "SET LOGGING full\nCANCEL LOGGING\n" + told + "SHOW RADIX\ndefault radix : hexadecimal\n");

  write("save.prc", "LOAD prog\nSAVE /BINARY big, 0..FFFF\nSHOW RADIX\n");
  kztest::RunOptions o;
  o.env = {"KVLANG="};
  o.cwd = *dir_;
  r = kztest::run({"/bin/sh", "-c", "trap '' XFSZ; ulimit -f 16; exec \"$0\" \"$@\"", kztest::aid_path("dbgcli"),
                   "save.prc"},
                  o);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "LOAD prog\nSAVE /BINARY big, 0..FFFF\n*** E4204S: The file cannot be written. \"" +
                       (*dir_ / "big.BIN").string() + "\"\nSHOW RADIX\ndefault radix : hexadecimal\n");
  for (const auto& e : fs::directory_iterator(*dir_))
    EXPECT_EQ(e.path().filename().string().find("big"), std::string::npos) << e.path();
}

TEST_F(DbgCli, StartUpCommandFilesRunOnlyForATrustedProject) {
  write("start.prc", "PRINTF \"started\\n\"\n");
  write("setup.sup", "[Debug Type]\r\nType=1\r\nVirtual CPU File=simlink.so\r\nMonitor Load=0\r\n[Start]\r\nBatch File=" +
                         (*dir_ / "start.prc").string() + "\r\n");
  write("one.prc", "SHOW RADIX\n");
  kztest::RunResult r = cli({"-sup", "setup.sup", "one.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("not trusted"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("started"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.rfind("SHOW RADIX\n", 0), 0u) << r.out;
  r = cli({"-sup", "setup.sup", "-trust", "one.prc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("started"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("not trusted"), std::string::npos) << r.err;
}

}  // namespace

TEST_F(DbgCli, CmdSubCommands) {
  // CMD name[=value]: PRCSTEP shows and sets the command files' step
  // switch and ECHO the command echo (a bad value is error 6); HELP prints
  // the usage lines (28, its own first; one by name); TYPE writes a file;
  // LIST prints the usage lines and every value (the back-end's refusals
  // are not shown); an unknown name is error 6; CMD alone is error 1.
  write("t.txt", "one\ntwo\n");
  write("cmd.prc",
        "CMD PRCSTEP\nCMD prcstep=on\nCMD PRCSTEP\nCMD PRCSTEP=maybe\nCMD HELP=Prcstep\nCMD TYPE=t.txt\n"
        "CMD NOSUCH\nCMD\nCMD LIST\nCMD PRCSTEP=OFF\nCMD ECHO=ON\nCMD ECHO\nCMD ECHO=NO\nCMD TRANS=ON\nCMD HELP\n");
  const kztest::RunResult r = cli({"cmd.prc"});
  EXPECT_EQ(r.status, 1) << r.err;  // the file had errors
  const std::string head =
      "CMD PRCSTEP\nPRCSTEP : <OFF>\nCMD prcstep=on\nCMD PRCSTEP\nPRCSTEP : <ON>\nCMD PRCSTEP=maybe\n"
      "*** E4006S: A parameter is wrong. \nCMD HELP=Prcstep\nCMD PRCSTEP[=ON|=OFF]\nCMD TYPE=t.txt\none\ntwo\n"
      "CMD NOSUCH\n*** E4006S: A parameter is wrong. \nCMD\n*** E4001S: The command name is wrong. \nCMD LIST\n"
      "CMD HELP[=command]\n";
  EXPECT_EQ(r.out.substr(0, head.size()), head) << r.out;
  // LIST: help's usage lines first, then the offered values.
  EXPECT_NE(r.out.find("CMD SRC_SIZE[={AUTO|FIXED}]\nECHO    : <OFF>\nPRCSTEP : <ON>\nTRANS    : <OFF>\n"
                       "TIMEOUT : <0>\nProtocol is <Dual>\nSEND LENGTH : <1000>\nRECEIVE LENGTH : <64>\n"
                       "STEP COUNT : <100000>\nCMIOCTRL : <unload>\n"
                       "UP VOLT : <0.0> , LOW VOLT : <0.0>\nUP VOLT : <0.0> , LOW VOLT : <0.0>\n"
                       "CPUCHK : <ENABLE>\nCPU_CHECK : <ENABLE>\nRAMC_INT : <9C3E>\nRAMC_MON : <100>\n"
                       "RAMC_BIT : <01>\nRAMC_DUMP : <DISABLE>\nSRC_SIZE : <AUTO>\nCMD PRCSTEP=OFF\n"
                       "CMD ECHO=ON\nCMD ECHO\nECHO    : <ON>\nCMD ECHO=NO\n*** E4006S: A parameter is wrong. \n"
                       "CMD TRANS=ON\nCMD HELP\n"),
            std::string::npos)
      << r.out;
  const std::string help = r.out.substr(r.out.rfind("CMD HELP\n") + 9);
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 28) << help;
  EXPECT_NE(help.find("CMD SRC_SIZE[={AUTO|FIXED}]\n"), std::string::npos);
}

namespace {

// CMD SRC_SIZE shows and sets the source windows' size mode of the debug
// settings; a value other than AUTO or FIXED is ignored.
TEST_F(DbgCli, CmdSourceSize) {
  write("srcsize.prc", "CMD SRC_SIZE\nCMD SRC_SIZE=fixed\nCMD SRC_SIZE\nCMD SRC_SIZE=maybe\nCMD SRC_SIZE\n"
                       "CMD SRC_SIZE=AUTO\nCMD SRC_SIZE\n");
  const kztest::RunResult r = cli({"srcsize.prc"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out,
            "CMD SRC_SIZE\nSRC_SIZE : <AUTO>\nCMD SRC_SIZE=fixed\nCMD SRC_SIZE\nSRC_SIZE : <FIXED>\n"
            "CMD SRC_SIZE=maybe\nCMD SRC_SIZE\nSRC_SIZE : <FIXED>\nCMD SRC_SIZE=AUTO\nCMD SRC_SIZE\nSRC_SIZE : <AUTO>\n");
}

}  // namespace

namespace {

// A tool root like the bundled one whose CPU information lists the chip's
// ROM from address 0, over the I/O area, and no I/O area of its own: links
// to the bundled files, the chip's row changed.
fs::path overlappingToolRoot(const fs::path& at) {
  const fs::path real = kztest::env_or_empty("KVTOOL");
  fs::remove_all(at);
  fs::create_directories(at / "lib/604");
  for (const auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "lib") fs::create_directory_symlink(e.path(), at / e.path().filename());
  for (const auto& e : fs::directory_iterator(real / "lib"))
    if (e.path().filename() != "604") fs::create_symlink(e.path(), at / "lib" / e.path().filename());
  for (const auto& e : fs::directory_iterator(real / "lib/604"))
    if (e.path().filename() != "604.csv") fs::create_symlink(e.path(), at / "lib/604" / e.path().filename());
  std::string csv = kztest::read_file(real / "lib/604/604.csv");
  const size_t row = csv.find("\nQC44010,");
  const size_t end = csv.find('\n', row + 1);
  std::string line = csv.substr(row, end - row);
  // The ROM from 0, and no I/O area listed (items 4 and 41 empty).
  for (const auto& [from, to] : {std::pair<std::string, std::string>{",0x00001000:0x000FFFFF,", ",0x00000000:0x0003FFFF,"},
                                 {"1:0x00001000:0x000FFFFF:RC", "1:0x00000000:0x0003FFFF:RC"},
                                 {",0x00000000:0x00000FFF,", ",,"},
                                 {"1:0x00000000:0x00000FFF:RW", ""}})
    if (const size_t at = line.find(from); at != std::string::npos) line.replace(at, from.size(), to);
  csv.replace(row, end - row, line);
  std::ofstream(at / "lib/604/604.csv") << csv;
  return at;
}

// A session without a setup file keeps the I/O area readable and writable
// even where the CPU information puts the ROM over it: a program writes its
// interrupt control and standby registers and runs on to its break.
TEST_F(DbgCli, TheIoAreaStaysWhereTheRomIsListedOverIt) {
  const fs::path root = overlappingToolRoot(*dir_ / "overlap-root");
  fs::copy_file(*data_ / "io.asm", *dir_ / "io.asm", fs::copy_options::overwrite_existing);
  ASSERT_EQ(tool("objasm", {"-cpu", "QC44010", "-g", "io.asm"}).status, 0);
  ASSERT_EQ(tool("objlink", {"-cpu", "QC44010", "-g", "-o", "io.abs", "-sc", "P=0x1000,D=0x200000", "io.obj"}).status,
            0);
  write("overlap.prc", "LOAD io\nSHOW MAP\nSET REGISTER PC = main\nSET BREAK done\nGO\n");
  kztest::RunOptions o;
  o.env = {"KVLANG=", "KVTOOL=" + root.string()};
  o.cwd = *dir_;
  const kztest::RunResult r = kztest::run({kztest::aid_path("dbgcli"), "-cpu", "QC44010", "overlap.prc"}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("00000000 .. 00000FFF  read write\n00001000 .. 0003FFFF  code read\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Break at done(H'00001010) by breakpoint"), std::string::npos) << r.out;
}

}  // namespace
