// The main object's message map and the update handlers' rules, headless:
// the entries of the map, then one table of ids over four states (no
// back-end, a stopped simulator, a running simulator, a pending 0x2203).
#include <gtest/gtest.h>

#include <set>

#include "../cmdstate.h"
#include "kzdbgmod/command_table.h"
#include "run/capabilities.h"

namespace {

using dbgmod::MapEntryKind;
using dbgmod::UpdateHandler;
using dbgmod::UpdateInputs;

TEST(DbgmodMessageMap, EntriesAndHandlers) {
  const auto& map = dbgmod::MessageMap();
  EXPECT_EQ(map.size(), 202u);
  int commands = 0, bars = 0, notes = 0, updates = 0;
  for (const auto& e : map) {
    commands += e.kind == MapEntryKind::Command;
    bars += e.kind == MapEntryKind::BarToggle;
    notes += e.kind == MapEntryKind::Notification;
    updates += e.kind == MapEntryKind::Update;
  }
  EXPECT_EQ(commands, 187);
  EXPECT_EQ(bars, 2);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(updates, 12);
  EXPECT_EQ(DebCommandTable().size(), 190u);
  for (uint32_t id = 35733; id <= 35739; ++id) EXPECT_LT(ueCommandIndex(id), 0) << id;
  for (uint32_t id : {35204u, 35208u, 35212u}) EXPECT_FALSE(dbgmod::HasCommandHandler(id)) << id;
  // Ids with a handler and no update entry: the framework leaves them enabled.
  std::set<uint32_t> plain;
  for (const DebCommandRow& r : DebCommandTable())
    if (dbgmod::UpdateHandlerOf(r.id) == UpdateHandler::None) plain.insert(r.id);
  std::set<uint32_t> expected = {35520, 35579, 35580, 35802, 35803, 35804, 35805, 35806};
  for (uint32_t id = 35200; id <= 35215; ++id)
    if (DebCommandFind(id)) expected.insert(id);
  EXPECT_EQ(plain, expected);
  // 35436, 35506-35508 reach one operation; 35571 and 35576 too.
  EXPECT_STREQ(DebCommandFind(35436)->operation, DebCommandFind(35508)->operation);
  EXPECT_STREQ(DebCommandFind(35571)->operation, DebCommandFind(35576)->operation);
  EXPECT_STREQ(DebCommandFind(35569)->operation, "DeleteAllDataBreaks");
  EXPECT_EQ(DebMenuRows(2014).size(), 26u);  // the title and positions 0-17 with the run popup's 7
  EXPECT_EQ(DebBarRows(2011).size(), 16u);
  EXPECT_EQ(DebBarRows(2188).size(), 6u);
}

// The four states of the table.
UpdateInputs state(int column) {
  UpdateInputs in;
  if (column == 0) return in;  // no back-end, no session
  in.state.debugType = 1;
  in.sessionDebugType = 1;
  in.started = 1;
  in.chipSV = 1;
  in.debugProject = 1;
  if (column == 2) in.state.executing = 1;
  if (column == 3) in.firstError = 0x2203;
  return in;
}

struct Row {
  uint32_t id;
  void (*tweak)(UpdateInputs&);
  int enabled[4];  // -1: not set by the handler
  int checked[4];
  bool clears;     // the 0x2203 column clears the error stack
};

void none(UpdateInputs&) {}
void cursor(UpdateInputs& in) { in.activeAnswers4 = 1, in.activeIsDebugger = 1; }
void cursorBreak(UpdateInputs& in) { cursor(in), in.breakAtCursor = 1; }
void flagsAtLabel(UpdateInputs& in) {
  // After the stop at the label: Z and C set, N clear.
  in.flags[3] = 1, in.flags[5] = 1;
}
void noSV(UpdateInputs& in) { in.chipSV = 0; }
void building(UpdateInputs& in) { in.buildRunning = 1; }
void options(UpdateInputs& in) { in.sourceOptions[0] = 1, in.sourceOptions[1] = 0, in.sourceOptions[2] = 1; }

TEST(DbgmodUpdateHandlers, TableOverFourStates) {
  const int n = -1;
  const Row rows[] = {
      {35550, none, {0, 1, 0, 1}, {n, n, n, n}, true},
      {35551, none, {0, 1, 0, 1}, {n, n, n, n}, true},
      {35556, none, {0, 1, 0, 1}, {n, n, n, n}, true},
      {35558, none, {0, 0, 0, 1}, {n, n, n, n}, true},
      {35558, cursor, {0, 1, 0, 1}, {n, n, n, n}, true},
      {35567, none, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35567, cursor, {0, 1, 0, 1}, {n, n, n, n}, false},
      {35581, cursor, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35581, cursorBreak, {0, 1, 0, 1}, {n, n, n, n}, false},
      {35570, none, {0, 0, 1, 0}, {n, n, n, n}, true},
      {35572, none, {1, 1, 1, 1}, {n, n, n, n}, false},
      {35573, none, {1, 1, 1, 1}, {n, n, n, n}, true},
      {35574, none, {0, 1, 1, 1}, {n, n, n, n}, true},
      {35575, none, {0, 1, 0, 1}, {n, n, n, n}, false},
      {35575, building, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35406, options, {0, n, n, n}, {n, 1, 1, 1}, false},
      {35407, options, {0, n, n, n}, {n, 0, 0, 0}, false},
      {35408, options, {0, n, n, n}, {n, 1, 1, 1}, false},
      {35418, flagsAtLabel, {0, 1, 0, 1}, {n, 1, 1, 1}, false},
      {35420, flagsAtLabel, {0, 1, 0, 1}, {n, 1, 1, 1}, false},
      {35417, flagsAtLabel, {0, 1, 0, 1}, {n, 0, 0, 0}, false},
      {35413, none, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35416, none, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35499, none, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35503, none, {0, 0, 0, 0}, {n, n, n, n}, false},
      {35542, noSV, {0, 0, 0, 0}, {n, n, n, n}, false},
  };
  for (const Row& row : rows)
    for (int c = 0; c < 4; ++c) {
      UpdateInputs in = state(c);
      row.tweak(in);
      const dbgmod::UpdateResult r = dbgmod::UpdateCommand(row.id, in);
      EXPECT_TRUE(r.handled);
      EXPECT_EQ(r.enabled, row.enabled[c]) << row.id << " column " << c;
      EXPECT_EQ(r.checked, row.checked[c]) << row.id << " column " << c;
      if (c == 3) {
        EXPECT_EQ(r.clearErrors, row.clears) << row.id;
      }
    }
  // The start/end item's text.
  EXPECT_EQ(dbgmod::UpdateCommand(35572, state(0)).text, 8930);
  EXPECT_EQ(dbgmod::UpdateCommand(35572, state(1)).text, 8931);
  // Outside a session every run item but 35572 and 35573 is disabled.
  UpdateInputs outside = state(0);
  outside.firstError = 0x2203;
  for (uint32_t id = 35550; id <= 35581; ++id) {
    if (dbgmod::UpdateHandlerOf(id) != UpdateHandler::Run) continue;
    const int e = dbgmod::UpdateCommand(id, outside).enabled;
    EXPECT_EQ(e, id == 35572 || id == 35573 ? 1 : 0) << id;
  }
  // The popups addressed: go the run popup (0), reset position 2, the
  // watch popup of View (8), the port item of Setup (2).
  const auto go = dbgmod::UpdateCommand(35550, state(0)).popups;
  ASSERT_EQ(go.size(), 1u);
  EXPECT_EQ(go[0].category, 3);
  EXPECT_EQ(go[0].position, 0);
  EXPECT_FALSE(go[0].enabled);
  EXPECT_EQ(dbgmod::UpdateCommand(35571, state(1)).popups[0].position, 2);
  EXPECT_EQ(dbgmod::UpdateCommand(35436, state(1)).popups[0].position, 8);
  EXPECT_EQ(dbgmod::UpdateCommand(35703, state(1)).popups[0].category, 4);
  // The bar items: checked by the bar's visibility only.
  UpdateInputs bars;
  bars.barVisible[0] = 1;
  EXPECT_EQ(dbgmod::UpdateCommand(35493, bars).checked, 1);
  EXPECT_EQ(dbgmod::UpdateCommand(35494, bars).checked, 0);
  EXPECT_EQ(dbgmod::UpdateCommand(35493, bars).enabled, -1);
  EXPECT_FALSE(dbgmod::UpdateCommand(35200, bars).handled);
}

}  // namespace
