// Control blocks run from batch scripts through the fake core: the command
// sequence each script produces, nesting limits and the errors raised while
// a block is read or run.
#include "fixture.h"

namespace {

// Runs whole scripts through the fake core's runBatch and compares one summary string per script.
// run() builds it from the commands recorded in core.ran, the result and the first error code, so
// order, loop counts and failures are checked together. The last test calls the block helpers
// directly and tries a block start outside a batch.
class CmdBlocks : public CmdTest {
 protected:
  // Runs the script; the recorded commands joined by '|', then the result
  // and the first error code.
  std::string run(const std::vector<std::string>& script) {
    // The core is shared by all cases in a test, so the previous commands and errors must go
    // first.
    core.ran.clear();
    dbgClearErrors();
    int r = core.runBatch(script);
    std::string s;
    // SET VARIABLE is left out so that loop counters do not clutter the expected text.
    for (auto& c : core.ran)
      if (c.id != CMD_SET_VARIABLE) s += (s.empty() ? "" : "|") + c.line;
    return s + " -> " + std::to_string(r) + "/" + std::to_string(dbgGetErrorCode(0));
  }
};

TEST_F(CmdBlocks, Scripts) {
  struct Case {
    std::vector<std::string> script;
    const char* result;
  };
  // Structural errors leave no commands, even when DUMP 1 comes before the wrong ENDW, because a
  // block is read to its end before it runs. NOSUCH fails only when reached, after DUMP 1. BREAK
  // leaves one loop, QUIT all the nested ones.
  const Case cases[] = {
      {{"IF 0", "DUMP 1", "ELSE", "DUMP 2", "ENDIF"}, "DUMP 2 -> 0/0"},
      {{"IF 1", "DUMP 1", "ELSEIF 1", "DUMP 2", "ENDIF", "GO"}, "DUMP 1|GO -> 0/0"},
      {{"IF 0", "DUMP 1", "ELSEIF 0", "DUMP 2", "ELSEIF 1", "DUMP 3", "ELSE", "DUMP 4", "ENDIF"}, "DUMP 3 -> 0/0"},
      {{"SET VARIABLE X = 3", "WHILE X", "DUMP X", "SET VARIABLE X = %EVAL(X - 1)", "ENDW", "GO"},
       "DUMP X|DUMP X|DUMP X|GO -> 0/0"},
      {{"WHILE 0", "DUMP 1", "ENDW", "GO"}, "GO -> 0/0"},
      {{"REPEAT", "DUMP 1", "UNTIL 1"}, "DUMP 1 -> 0/0"},
      {{"SET VARIABLE X = 2", "REPEAT", "DUMP X", "SET VARIABLE X = %EVAL(X - 1)", "UNTIL X == 0"},
       "DUMP X|DUMP X -> 0/0"},
      {{"WHILE 1", "DUMP 1", "IF 1", "BREAK", "ENDIF", "DUMP 2", "ENDW", "GO"}, "DUMP 1|GO -> 0/0"},
      {{"WHILE 1", "WHILE 1", "DUMP 1", "QUIT", "ENDW", "ENDW", "GO"}, "DUMP 1|GO -> 0/0"},
      {{"IF 1", "BREAK", "ENDIF"}, " -> -1/1"},
      {{"REPEAT", "DUMP 1", "NOSUCH", "UNTIL 0"}, "DUMP 1 -> -1/1"},
      {{"IF 1", "DUMP 1", "ENDW"}, " -> -1/3"},
      {{"IF 1", "ELSE", "ELSE", "ENDIF"}, " -> -1/3"},
      {{"IF 1", "ELSE x", "ENDIF"}, " -> -1/6"},
      {{"IF 1, 2", "ENDIF"}, " -> -1/3"},
      {{"IF 1", "DUMP 1"}, " -> -1/1"},
      {{"ENDIF"}, " -> -1/1"},
      {{"QUIT", "GO"}, "QUIT -> 0/0"},
  };
  for (const Case& c : cases) {
    std::string all;
    for (auto& l : c.script) all += l + "; ";
    EXPECT_EQ(run(c.script), c.result) << all;
  }
}

TEST_F(CmdBlocks, NestingLimit) {
  std::vector<std::string> s(255, "IF 1");
  s.push_back("DUMP 1");
  s.insert(s.end(), 255, "ENDIF");
  EXPECT_EQ(run(s), "DUMP 1 -> 0/0");
  // 255 open blocks are accepted; the 256th raises 264 and the inner DUMP never runs.
  std::vector<std::string> t(256, "IF 1");
  t.push_back("DUMP 1");
  t.insert(t.end(), 256, "ENDIF");
  EXPECT_EQ(run(t).substr(0, 12), " -> -1/264");
}

TEST_F(CmdBlocks, BlockStartOutsideABatchFile) {
  dbgClearErrors();
  EXPECT_EQ(core.runLine("IF 1"), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 1);
  EXPECT_EQ(cmdFindControlWord("  while x"), CMD_CTL_WHILE);
  // The control word must match as a whole, so IFX is not IF.
  EXPECT_EQ(cmdFindControlWord("IFX 1"), 0);
  EXPECT_EQ(cmdBeginBlock("DUMP 1"), nullptr);
}

}  // namespace
