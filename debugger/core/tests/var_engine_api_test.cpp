// The watch windows' saved lines and the symbol-record rules of the
// variable windows' engine.
#include <gtest/gtest.h>

#include "kzdbg/var_engine_api.h"

TEST(WatchLine, ParsedFromItsEnd) {
  struct Case {
    const char* line;
    const char* expression;
    uint32_t flags;
    int32_t tag, start, end;
    bool parsed;
  } cases[] = {
      {"[a],00000000,1,-1 -1", "a", 0, 1, -1, -1, true},
      {"[buf],20300000,1,0 9", "buf", 0x20300000, 1, 0, 9, true},
      {"[a],b],22000000,1,-1 -1", "a],b", 0x22000000, 1, -1, -1, true},
      {"[s.x],80230000,-1,2 5", "s.x", 0x80230000, -1, 2, 5, true},
      {"[c],00000000,0,-1 -1", "c", 0, 0, -1, -1, true},
      {"count", "count", 0, 1, -1, -1, false},
      {"[count", "[count", 0, 1, -1, -1, false},
      {"x],00000000,1,-1 -1", "x],00000000,1,-1 -1", 0, 1, -1, -1, false},
  };
  for (const Case& c : cases) {
    const WatchLine w = ParseWatchLine(c.line);
    EXPECT_EQ(w.expression, c.expression) << c.line;
    EXPECT_EQ(w.flags, c.flags) << c.line;
    EXPECT_EQ(w.tag, c.tag) << c.line;
    EXPECT_EQ(w.start, c.start) << c.line;
    EXPECT_EQ(w.end, c.end) << c.line;
    EXPECT_EQ(w.parsed, c.parsed) << c.line;
  }
  EXPECT_EQ(FormatWatchLine("a],b", 0x22000000, 1, -1, -1), "[a],b],22000000,1,-1 -1");
  EXPECT_EQ(ParseWatchLine(FormatWatchLine("q->r[2]", 0x80430000, -1, 3, 7)).expression, "q->r[2]");
}

TEST(VarSymbolRules, AddressableAndInternal) {
  VarSymbol s;
  s.symClass = 0;
  EXPECT_EQ(DebVarEngine::VarEngineIsAddressable(&s), 1);
  s.symClass = 5;
  for (uint16_t storage : {4, 5, 6}) {
    s.storage = storage;
    EXPECT_EQ(DebVarEngine::VarEngineIsAddressable(&s), 1);
  }
  s.storage = 2;
  EXPECT_EQ(DebVarEngine::VarEngineIsAddressable(&s), 0);
  s.symClass = 1;
  EXPECT_EQ(DebVarEngine::VarEngineIsAddressable(&s), 0);
  EXPECT_EQ(DebVarEngine::VarEngineIsAddressable(nullptr), 0);
  for (const char* name : {"__C1", "__Ex", "__N", "__bitfield3", "__vptr", "__SOx", "__v_Other"}) {
    s.name = name;
    EXPECT_EQ(DebVarEngine::VarEngineIsInternalName(&s), 1) << name;
  }
  s.owner = "Base";
  s.name = "__v_Base";
  EXPECT_EQ(DebVarEngine::VarEngineIsInternalName(&s), 0);
  s.name = "count";
  EXPECT_EQ(DebVarEngine::VarEngineIsInternalName(&s), 0);
}
