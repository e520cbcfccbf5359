// Alias, variable, logging and PRINTF commands; registers, source lines,
// paths and output modes.
#include "handler_fixture.h"

namespace {

// Runs whole command lines through the table's handlers and checks what they print, the error they
// leave and the state they change in the fake core or back-end. out() is for lines that must
// succeed and returns their output; run() returns the error, or "-2" for a cancelled line.
// Finished output lines collect in core.lines, and text without a line end stays in core.pending,
// so tests of PRINTF look at both.
TEST_F(HandlerTest, AliasesAndVariables) {
  EXPECT_EQ(out("SHOW ALIAS"), "Not found\n");
  out("SET ALIAS SR = \"SHOW RADIX\"");
  out("SET ALIAS SR = \"SHOW STEP\"");
  EXPECT_EQ(out("SHOW ALIAS"), "SR : SHOW STEP\n");
  EXPECT_EQ(out("SR"), "step mode : line, into\n");
  // Cancelling an unknown alias prints a message but is no error; out() would fail if it were.
  EXPECT_EQ(out("CANCEL ALIAS NOSUCH"), "Not found\n");
  EXPECT_EQ(out("CANCEL ALIAS SR"), "");
  EXPECT_EQ(out("SHOW ALIAS"), "Not found\n");
  out("SET VARIABLE N = 10");
  out("SET VARIABLE M = N + 1");
  // N was replaced when M was set, but the sum was not worked out: M holds the text "10 + 1". The
  // newest variable is listed first.
  EXPECT_EQ(out("SHOW VARIABLE"), "M : 10 + 1\nN : 10\n");
  // An unknown name is passed over silently as long as another one is found.
  EXPECT_EQ(out("SHOW VARIABLE M, X"), "M : 10 + 1\n");
  EXPECT_EQ(out("SHOW VARIABLE X"), "Not found\n");
  EXPECT_EQ(run("SET VARIABLE N"), "error 5");
  out("CANCEL VARIABLE /ALL");
  EXPECT_EQ(out("SHOW VARIABLE /ALL"), "Not found\n");
}

TEST_F(HandlerTest, LongListingsAskForCancelAfter32Lines) {
  for (int i = 0; i < 40; ++i) varSet(("V" + std::to_string(i)).c_str(), "1");
  core.cancelAfter = 3;
  core.lines.clear();
  EXPECT_EQ(run("SHOW VARIABLE"), "-2");
  // The first 32 lines go out unasked, then each further line is preceded by a check. Three checks
  // pass and the fourth cancels: 32 + 3 = 35 lines.
  EXPECT_EQ(core.lines.size(), 35u);
  EXPECT_EQ(core.abortChecks, 4);
}

TEST_F(HandlerTest, Logging) {
  EXPECT_EQ(run("SHOW LOGGING"), "error 270");
  EXPECT_EQ(run("ENABLE LOGGING"), "error 270");
  EXPECT_EQ(run("SET LOGGING"), "");
  EXPECT_EQ(core.logFile, (dir / "DEBUG.LOG").string());
  EXPECT_EQ(core.logKind, 3);
  // A log is already open, so a second one is refused until CANCEL LOGGING.
  EXPECT_EQ(run("SET LOGGING other"), "error 266");
  out("DISABLE LOGGING");
  EXPECT_EQ(out("SHOW LOGGING"),
            "en/dis       : DISABLE\nlogging file : " + (dir / "DEBUG.LOG").string() + "\nlogging data : EXPANSION\n");
  out("CANCEL LOGGING");
  EXPECT_EQ(run("SET LOGGING /APPEND /COMMAND sub/trace"), "");
  EXPECT_EQ(core.logFile, (dir / "sub/trace.log").string());
  EXPECT_EQ(core.logAppend, 1);
  EXPECT_EQ(core.logKind, 1);
}

TEST_F(HandlerTest, PrintfConversions) {
  struct Case {
    const char* line;
    const char* want;
  } cases[] = {
      {"PRINTF \"%d|%5d|%-5d|%05d\\n\", -12, 34, 34, 34", "-12|   34|34   |00034\n"},
      {"PRINTF \"%u %x %X %#x %o %lx\\n\", -1, 255, 255, 255, 8, 10", "4294967295 ff FF 0xff 10 a\n"},
      {"PRINTF \"[%c]%s\\n\", 65, 256", "[A]ABC\n"},
      {"PRINTF \"%% done %s\\n\", 256", "% done ABC\n"},
      {"PRINTF \"%.2s|%4s|\\n\", 256, 256", "AB| ABC|\n"},
      {"PRINTF \"no line end\"", "no line end"},
  };
  fake.Poke(0x100, {'A', 'B', 'C', 0, 'Z'});
  // The arguments are decimal from here on, so 256 is the address 0x100 of the text "ABC". The Z
  // after its NUL must not show up.
  numSetDefaultRadix(10);
  for (const Case& c : cases) {
    core.lines.clear();
    core.pending.clear();
    EXPECT_EQ(run(c.line), "") << c.line;
    // take() gives the finished lines; the pending text is added for formats that end without \n.
    EXPECT_EQ(core.take() + core.pending, c.want) << c.line;
  }
}

TEST_F(HandlerTest, PrintfBinary) {
  core.pending.clear();
  EXPECT_EQ(run("PRINTF \"v=%b\", (unsigned char)5"), "");
  // The cast sets the width: an unsigned char prints as eight binary digits.
  EXPECT_EQ(core.pending, "v=B'00000101");
}

TEST_F(HandlerTest, PrintfErrors) {
  core.pending.clear();
  // Three conversions, two arguments: the first two pieces are printed.
  EXPECT_EQ(run("PRINTF \"a%d b%d c%d\", 1, 2"), "error 5");
  EXPECT_EQ(core.pending, "a1 b2");
  // Here the format ends with its last conversion, and the argument left over is an error.
  EXPECT_EQ(run("PRINTF \"%d\", 1, 2"), "error 5");
  EXPECT_EQ(run("PRINTF \"%q\", 1"), "error 26");
  EXPECT_EQ(run("PRINTF \"%1234d\", 1"), "error 26");
  EXPECT_EQ(run("PRINTF \"%129d\", 1"), "error 26");
  EXPECT_EQ(run("PRINTF \"%f\", 1"), "error 26");
  // Text after the last conversion: the arguments left over are ignored.
  EXPECT_EQ(run("PRINTF \"%d!\\n\", 1, 2"), "");
  // A format text never reaches the C library's formatter.
  core.lines.clear();
  core.pending.clear();
  EXPECT_EQ(run("PRINTF \"%n%n\\n\", 1, 2"), "error 26");
}

TEST_F(HandlerTest, PrintfStringsAreCutAt128) {
  // 200 characters here are decimal, but the 200 in the command below is read in radix 16 and
  // means 0x200.
  std::vector<uint8_t> s(200, 'x');
  s.push_back(0);
  fake.Poke(0x200, s);
  core.lines.clear();
  EXPECT_EQ(run("PRINTF \"%s\\n\", 200"), "");
  ASSERT_EQ(core.lines.size(), 1u);
  EXPECT_EQ(core.lines[0], std::string(128, 'x'));
}

TEST_F(HandlerTest, Registers) {
  for (int i = 0; i < 24; ++i) fake.reg[i] = 0x10 + uint32_t(i);
  // The registers were changed behind the cache, which could otherwise still give older values.
  urInvalidateCache();
  EXPECT_EQ(out("SHOW REGISTER R1"), " R1 = 00000011\n");
  // PC is register 23 of the fake, hence 0x10 + 23 = 0x27.
  EXPECT_EQ(out("SHOW REGISTER PC"), " PC = 00000027\n");
  core.lines.clear();
  // Unlike an unknown alias, an unknown register both prints the message and raises an error.
  EXPECT_EQ(run("SHOW REGISTER NOSUCH"), "error 16");
  EXPECT_EQ(core.take(), "Not found\n");
  EXPECT_EQ(run("SHOW REGISTER /ALL R0"), "error 4");
  const std::string all = out("SHOW REGISTER");
  EXPECT_EQ(all.substr(0, all.find('\n')), " R0 = 00000010  R1 = 00000011  R2 = 00000012  R3 = 00000013");
  EXPECT_NE(all.find("CCR = "), std::string::npos);
  EXPECT_NE(all.find("ILM = "), std::string::npos);
  EXPECT_EQ(all.find("  S = "), std::string::npos);
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 7);
  EXPECT_EQ(run("SET REGISTER R3 = 1234"), "");
  // The value is read as hexadecimal and reaches the back-end, not just the cache.
  EXPECT_EQ(fake.reg[3], 0x1234u);
  EXPECT_EQ(out("SHOW REGISTER R3"), " R3 = 00001234\n");
}

TEST_F(HandlerTest, PathsAndOutputModes) {
  out("SET PATH src, inc");
  EXPECT_EQ(out("SHOW PATH"), "source file search path = src;inc;\n");
  out("SET PATH /APPEND lib");
  EXPECT_EQ(out("SHOW PATH"), "source file search path = src;inc;lib;\n");
  EXPECT_EQ(out("SHOW OUTPUT"), "source mode : source\n");
  out("SET OUTPUT /INSTRUCTION /MULTI");
  EXPECT_EQ(out("SHOW OUTPUT"), "source mode : instruction\n");
  int source = -1, multi = -1, ask = -1;
  // SHOW OUTPUT prints only the source mode, so the other two are read from the core.
  core.getOutputModes(&source, &multi, &ask);
  EXPECT_EQ(source, 0);
  EXPECT_EQ(multi, 1);
  EXPECT_EQ(ask, 0);
}

TEST_F(HandlerTest, CallStackAndScopeWithoutProgram) {
  EXPECT_EQ(run("SHOW CALLS 0"), "error 6");
  EXPECT_EQ(run("SHOW CALLS 257"), "error 6");
  // Without a program, a missing scope is only a message, while LIST below fails with an error.
  EXPECT_EQ(out("SHOW SCOPE"), "Not found\n");
  EXPECT_EQ(run("LIST"), "error 517");
}

}  // namespace
