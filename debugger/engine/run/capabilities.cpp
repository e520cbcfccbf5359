// ue: the command capability table with its set-up per target kind and
// monitor program, the environment record, the monitoring choice, waits,
// watch voltages, the power-on debug mode and the forwarded target switches.
#include "run/capabilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <strings.h>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "run/hooks.h"
#include "run/breaks.h"

namespace {

// ---- Command ids and the initial capability words ----------------------------
struct IdRange {
  // Both ends belong to the range, so a single id is written with the same number twice.
  uint32_t first, last;
};
// The order here is the order of the table: a command's index is its position in this list, not
// its numeric rank. 35543 stands before 35404, for example. The constructor copies the ranges
// without a bound check, so their lengths together must stay within kUeCmdCount.
constexpr IdRange kIdList[] = {
    {35200, 35215}, {35300, 35321}, {35400, 35403}, {35543, 35543}, {35404, 35420},
    {35542, 35542}, {35421, 35541}, {35550, 35581}, {35600, 35615}, {35700, 35707},
    {35727, 35727}, {35708, 35726}, {35728, 35732}, {35740, 35750}, {35780, 35781},
};

// One capability word and the ids that start with it.
struct CapsRow {
  uint32_t flags;
  std::vector<IdRange> ids;
};
// An id named in no row starts with 0. A row assigns its word and does not merge it, so an id
// listed twice would keep the word of the later row.
const CapsRow kInitialCaps[] = {
    {0x002, {{35442, 35442}, {35454, 35457}, {35492, 35492}, {35560, 35560}, {35724, 35725}}},
    {0x006, {{35440, 35441}, {35443, 35445}, {35449, 35453}, {35498, 35498}, {35571, 35571}, {35719, 35719}}},
    {0x007, {{35201, 35201}, {35205, 35205}, {35209, 35209}, {35213, 35213}, {35318, 35319}, {35400, 35400},
             {35406, 35409}, {35476, 35476}, {35478, 35489}, {35520, 35520}, {35533, 35540}, {35543, 35543},
             {35570, 35570}, {35707, 35707}, {35714, 35715}, {35720, 35722}, {35726, 35726}, {35728, 35728}}},
    {0x017, {{35401, 35401}, {35405, 35405}, {35421, 35427}, {35436, 35439}, {35458, 35461}, {35497, 35497},
             {35504, 35508}, {35527, 35532}}},
    {0x022, {{35541, 35541}, {35600, 35600}, {35608, 35609}, {35716, 35718}, {35727, 35727}, {35742, 35744}}},
    {0x033, {{35745, 35745}}},
    {0x037, {{35402, 35403}}},
    {0x044, {{35563, 35563}, {35569, 35569}, {35700, 35700}, {35703, 35706}}},
    {0x077, {{35202, 35203}, {35206, 35207}, {35210, 35211}, {35214, 35214}, {35307, 35307}, {35410, 35412},
             {35414, 35415}, {35417, 35420}, {35428, 35432}, {35435, 35435}, {35542, 35542}, {35550, 35559},
             {35561, 35562}, {35567, 35568}, {35581, 35581}, {35610, 35614}, {35712, 35712}, {35729, 35730}}},
    {0x117, {{35490, 35490}}},
    {0x177, {{35491, 35491}, {35564, 35566}}},
    {0x200, {{35495, 35496}, {35576, 35578}, {35740, 35741}}},
    {0x202, {{35580, 35580}}},
    {0x207, {{35215, 35215}, {35300, 35306}, {35309, 35317}, {35320, 35321}, {35493, 35494}, {35572, 35574},
             {35731, 35732}, {35780, 35781}}},
    {0x277, {{35200, 35200}, {35575, 35575}}},
};

// Two parallel arrays: caps[k] belongs to ids[k]. The id list is fixed once built, while the words
// change with each set-up and can be put back by reset().
struct CmdTable {
  // The extra element holds the 0 that ends the list for index() and for callers that walk it.
  uint32_t ids[kUeCmdCount + 1];
  uint32_t caps[kUeCmdCount];
  CmdTable() {
    int n = 0;
    for (const IdRange& r : kIdList)
      for (uint32_t id = r.first; id <= r.last; ++id) ids[n++] = id;
    // reset() finds its ids through index(), which runs up to this 0, so the list has to be
    // finished first.
    ids[n] = 0;
    reset();
  }
  void reset() {
    // Clears the words first, so that ids without a row do not keep bits from an earlier set-up.
    std::memset(caps, 0, sizeof caps);
    for (const CapsRow& row : kInitialCaps)
      for (const IdRange& r : row.ids)
        for (uint32_t id = r.first; id <= r.last; ++id) {
          const int k = index(id);
          // An id in a row but absent from the id list is passed over.
          if (k >= 0) caps[k] = row.flags;
        }
  }
  // A linear search that stops at the closing 0, so id 0 itself is not found and gives -1.
  int index(uint32_t id) const {
    for (int i = 0; ids[i]; ++i)
      if (ids[i] == id) return i;
    return -1;
  }
};

// Built at the first call, which makes the table usable from any initialisation order.
CmdTable& table() {
  static CmdTable t;
  return t;
}

// Adds bits and leaves the others of the word alone. An unknown id is ignored, here and in
// capsClear.
void capsSet(uint32_t id, uint32_t bits) {
  const int k = ueCommandIndex(id);
  if (k >= 0) table().caps[k] |= bits;
}
void capsClear(uint32_t id, uint32_t bits) {
  const int k = ueCommandIndex(id);
  if (k >= 0) table().caps[k] &= ~bits;
}
// Goes id by id with both ends included, so numbers in the range that are not commands do no harm.
void capsSetRange(uint32_t first, uint32_t last, uint32_t bits) {
  for (uint32_t id = first; id <= last; ++id) capsSet(id, bits);
}
void capsClearRange(uint32_t first, uint32_t last, uint32_t bits) {
  for (uint32_t id = first; id <= last; ++id) capsClear(id, bits);
}

// 0 is the emulator, 1 the simulator and 2 a monitor target. The value is asked for at each call,
// not cached.
int debugKind() { return engServices().getDebugType(); }

// ---- Module state ---------------------------------------------------------------
struct Feature {
  // Selects the question put to the target in ueSetFeatureName: 1 cable connection, 2 real-time
  // monitor, 4 extended trace. Only kind 4 can supply the monitoring choice.
  uint32_t kind = 0;
  std::string text;            // the feature text as it was set
  std::string name;            // a copy of the text, split in place into the items
  // Number of filled positions at the front of the three lists below; the positions from here on
  // are null.
  int usable = 0;
  // Parallel lists of pointers into the buffer of name. They hold only until name is assigned
  // again or the Feature is moved or destroyed, so the feature vector must not grow once the
  // entries are counted.
  std::vector<const char*> configs, names, conditions;
};

struct State {
  // Borrowed from the caller of ueSetupCapabilities, who must keep the record alive as long as
  // range queries or ueGetEnvRecord are used.
  const UeEnvRecord* record = nullptr;
  int32_t maxInterrupts = 48;
  bool haveFeatures = false;
  std::vector<Feature> features;
  // choiceEntry is the index of the feature that offers the choice, -1 for none. choice counts
  // among its usable items only. choiceCount is 0 or at least 2, since a single usable item is no
  // choice.
  int choiceEntry = -1, choiceCount = 0, choice = 0;
  uint32_t monitorVersion = 0;
  double upperVolt = 6.6, lowerVolt = 2.0;
  // -1 means the mode is not available, and the functions that set or reset it then do nothing.
  // Set-up makes it 0 where the mode can be used.
  int32_t powerOnMode = -1;
  // The setting asked for, four words sent together by ueApplyEmlMemory.
  uint32_t eml[4] = {};
  // The emulation memory setting the target last took: a refused one
  // falls back to it, so that what is shown stays what the emulator has.
  uint32_t emlTaken[4] = {};
  uint32_t supervisor = 0, icrSimulation = 0, extraLevelAsked = 0, envOption = 0;
  uint32_t parallelLoad = 0, sourceDisplay = 1;
  std::string pathList;
};
State g;

// The back-end is given the position in this table, not the wait value: value 7 goes out as index
// 3.
constexpr uint32_t kWaits[5] = {0, 1, 3, 7, 15};

uint32_t waitIndex(uint32_t value) {
  // 5 lies just past the table and marks a value that is not one of the five waits.
  uint32_t index = 5;
  for (uint32_t i = 0; i < 5; ++i)
    if (kWaits[i] == value) index = i;
  return index;
}

// Cuts the text to size - 1 characters and always ends it with a zero. A null buffer or size 0 is
// left alone.
void copyCut(char* buffer, uint32_t size, const char* text) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", text);
}

// Splits a choice text into its items and counts the usable ones.
int ueCountMonitorChoices(Feature& f) {
  // The text is a comma-separated list of items of the form config:name or config:name:condition.
  // In "1/2:RealTimeMemory,3:RAM Checker:" both items are usable, the first for having no
  // condition and the second for having an empty one.
  f.configs.clear();
  f.names.clear();
  f.conditions.clear();
  // Every count splits a fresh copy: the entries are counted again whenever
  // any entry's text is set, and a split copy holds only its first item.
  f.name = f.text;
  char* text = f.name.data();
  std::vector<char*> items;
  // Each comma becomes a string end, so the items are pointers into the one buffer. An empty text
  // still gives one empty item, which is dropped below because it has no colon.
  for (char* p = text; p;) {
    items.push_back(p);
    char* comma = std::strchr(p, ',');
    if (comma) *comma++ = 0;
    p = comma;
  }
  // Sized for the case that all items are usable; unused positions at the end stay null.
  f.configs.assign(items.size(), nullptr);
  f.names.assign(items.size(), nullptr);
  f.conditions.assign(items.size(), nullptr);
  int count = 0;
  for (char* item : items) {
    char* colon = std::strchr(item, ':');
    if (!colon) continue;
    *colon = 0;
    char* name = colon + 1;
    char* condition = std::strchr(name, ':');
    bool usable = false;
    if (condition) {
      *condition++ = 0;
      // A condition that is present but empty is met. One that starts with a letter other than C
      // is not.
      if (*condition == 0) {
        usable = true;
      } else if (*condition == 'C') {
        // Takes the form C:key&mask. The chip information under the key, read as a decimal number,
        // must share a bit with the mask. With "C:12&4" and the answer "6" for key 12, 6 & 4 is 4
        // and the item is usable; the answer "3" would give 0 and drop it.
        const char* rest = std::strchr(condition, ':');
        int key = 0, mask = 0;
        if (rest && std::sscanf(rest + 1, "%d&%d", &key, &mask) == 2) {
          char keyText[16], value[256] = {};
          std::snprintf(keyText, sizeof keyText, "%d", key);
          if (engRunHooks().getChipInfo(keyText, value, sizeof value)) {
            char* end = nullptr;
            const long v = std::strtol(value, &end, 10);
            // The end pointer tells a real number from text without digits, which strtol would
            // also turn into 0.
            usable = end != value && (v & mask) != 0;
          }
        }
      }
    } else {
      usable = true;
    }
    if (!usable) continue;
    // Usable items are packed to the front, so a choice number is a position among them. If the
    // first of three items is dropped, the second becomes choice 0.
    f.configs[count] = item;
    f.names[count] = name;
    f.conditions[count] = condition;
    ++count;
  }
  f.usable = count;
  return count;
}

// Null unless there is a real choice between at least two items.
const char* currentChoiceName() {
  if (g.choiceEntry < 0 || g.choiceCount <= 1) return nullptr;
  const Feature& f = g.features[g.choiceEntry];
  return g.choice < f.usable ? f.names[g.choice] : nullptr;
}

int switchChoice(int n, bool hooks) {
  if (n < 0 || n >= g.choiceCount) return -1;
  // The current choice again is a success without hooks and without a call to the back-end. Since
  // ueSetFeatureName puts the choice back to 0, choosing 0 right after it also ends here.
  if (n == g.choice) return 0;
  const int old = g.choice;
  if (hooks) engRunHooks().beforeMonitorSwitch(old, n);
  // Stored before the capability update below, which reads the current function through this
  // number.
  g.choice = n;
  uint8_t numbers[64] = {};
  const int count = ueGetChoiceConfig(n, numbers, sizeof numbers);
  // The first number of the configuration is left out, and the count is lowered to match.
  // "5/10/11" is read as three numbers and goes out as count 2 with 10 and 11.
  PQ(PqdiInitExeConfig)(count > 0 ? uint32_t(count - 1) : 0, numbers + 1);
  if (hooks) engRunHooks().afterMonitorSwitch(old, n);
  ueUpdateMonitorCmdCaps();
  const int r = PQ(PqdiKZEnvReportFPGAConfig)(0);
  // The RAM checker works only over USB: the switch is made, but reported
  // as failed.
  if (ueGetMonitorFunction() == UE_MONITOR_RAMCHECK && engRunHooks().getCommKind() != 2) {
    dbgSetError(300);
    return -1;
  }
  return r;
}

// Half the voltage as a fraction of 3.3 in 256 steps, rounded down: 2.0 gives 1.0 * 256 / 3.3 =
// 77.6, so 77.
uint8_t voltCode(double v) { return static_cast<uint8_t>(v / 2.0 * 256.0 / 3.3); }

bool monitor354or356() {
  const uint32_t m = ueMonitorId();
  return m == 354 || m == 356;
}

}  // namespace

// ---- Command capability table ----------------------------------------------------

const uint32_t* ueCommandIdList() { return table().ids; }

int ueCommandIndex(uint32_t id) { return table().index(id); }

// The live table, in the order of ueCommandIdList. Writes through this pointer take effect at
// once.
uint32_t* ueGetCmdCaps() { return table().caps; }
// 0 for an unknown id, the same answer as for a command without any capability.
uint32_t ueGetCmdCapsOf(uint32_t id) {
  const int k = ueCommandIndex(id);
  return k < 0 ? 0 : table().caps[k];
}
// Drops all changes made by set-up and by the update functions; they have to be run again
// afterwards.
void ueResetCmdCaps() { table().reset(); }

// ---- Environment record -------------------------------------------------------------

int ueInitChipSetting(const UeEnvRecord* r) {
  PQ(PqdiEnvSetMaxINT)(uint32_t(r->maxInterrupts));
  g.maxInterrupts = r->maxInterrupts;
  return PQ(PqdiEnvSetChip)(r->chipId);
}

namespace {

// Adjusts the table by monitor id. It both sets and clears bits for nearly each case, because the
// table still holds the result of an earlier set-up when the target changes without a reset.
void commandSetup(const UeEnvRecord* r, bool emulator) {
  const uint32_t m = ueMonitorId();
  if (emulator) {
    // Unavailable until the branch for monitor 356 finds power-on debugging asked for in the
    // record.
    g.powerOnMode = -1;
    g.envOption = (r->option & UE_OPT_ENV_FLAG) ? 1 : 0;
    if (m != 356) {
      capsClear(35457, 0x02);
      capsClear(35580, 0x02);
      for (uint32_t id : {35608u, 35609u, 35560u, 35742u, 35710u, 35563u, 35601u}) capsClear(id, 0x22);
      capsSet(35600, 0x22);
    } else {
      capsSet(35457, 0x02);
      capsSet(35580, 0x02);
      capsSet(35608, 0x22);
      capsSet(35609, 0x22);
      if (r->powerOnDebug) {
        capsSet(35560, 0x22);
        g.powerOnMode = 0;
      } else {
        capsClear(35560, 0x22);
      }
      capsSet(35742, 0x22);
      // Must be stored before the next line, as ueGetExtraEventLevel compares the target's answer
      // with it.
      g.extraLevelAsked = r->option & UE_OPT_EXTRA_EVENT;
      if (ueGetExtraEventLevel()) {
        capsSet(35710, 0x22);
        capsSetRange(35472, 35475, 0x22);
        for (uint32_t id : {35615u, 35563u, 35601u}) capsSet(id, 0x22);
        // 35600 is the counterpart of 35710: with the extra event level one is on and the other
        // off, and without it the reverse.
        capsClear(35600, 0x22);
      } else {
        capsClear(35710, 0x22);
        capsClearRange(35472, 35475, 0x22);
        for (uint32_t id : {35615u, 35563u, 35601u}) capsClear(id, 0x22);
        capsSet(35600, 0x22);
      }
      // Has to follow the changes to 35563 above, because it looks at that command's 0x02 bit to
      // decide whether to give it 0x20.
      ueUpdateConditionCmdCaps();
    }
    if (m != 354 && m != 356) {
      capsClear(35492, 0x02);
      capsClear(35743, 0x02);
    } else {
      ueUpdateMonitorCmdCaps();
    }
    if (m == 354) capsClear(35719, 0x02);
    else capsSet(35719, 0x02);
    if (m == 100 || m == 354 || m == 356) {
      capsSet(35455, 0x02);
      // A clock of 0 means none is given, and the record's own default wait is used in place of
      // one worked out from the clock.
      if (r->clock) ueApplyDefaultAutoWait(r->clock);
      else ueSetDefaultAutoWait(r->defaultWait);
    } else {
      capsClear(35455, 0x02);
    }
  } else if (m == 612 || m == 610) {
    capsSet(35717, 0x01);
  }
}

}  // namespace

// Results are joined with OR, so nonzero says that at least one call failed but is no usable error
// code. A failure does not stop the remaining steps.
int ueSetupCapabilities(const UeEnvRecord* r) {
  g.record = r;
  int result = 0;
  // Set before the switch, since the simulator case reads it to scale the interrupt levels.
  g.supervisor = (r->option & UE_OPT_SUPERVISOR) ? 1 : 0;
  result |= PQ(PqdiKZEnvSetSuperVisorFlag)(g.supervisor);
  if (g.supervisor) capsSet(35542, 0x77);
  else capsClear(35542, 0x77);
  g.icrSimulation = (r->option & UE_OPT_ICR_SIMULATION) ? 1 : 0;
  result |= PQ(PqdiKZEnvSetICRSimulation)(g.icrSimulation);
  switch (debugKind()) {
    case 1:
      result |= PQ(PqdiEnvSetMaxINT)(uint32_t(r->maxInterrupts));
      g.maxInterrupts = r->maxInterrupts;
      // Without a level table the loop ends before its first pass, and the interrupt count alone
      // is set.
      for (int32_t i = 0; i < r->maxInterrupts && r->interruptLevels; ++i) {
        // In supervisor mode the level is halved before it is sent: 30 in the record goes out as
        // 15.
        const int32_t level = g.supervisor ? (r->interruptLevels[i] >> 1) : r->interruptLevels[i];
        result |= PQ(PqdiEnvSetIrqIcr)(uint32_t(i), uint32_t(level));
      }
      result |= PQ(PqdiEnvSetICRStartAddr)(&r->icrStart);
      result |= PQ(PqdiEnvSetDIRAddr)(&r->dirAddress);
      result |= PQ(PqdiEnvSetDirInf)(r->dirInfo);
      g.powerOnMode = -1;
      break;
    case 0:
      PQ(PqdiEnvGetChip)();
      result |= PQ(PqdiKZEnvSetEvaExtRom)(r->evalRomSwitch, r->evalRomData);
      commandSetup(r, true);
      // Only the lower limit comes from the record; the upper one returns to 6.6 at each set-up.
      // ueApplyWatchVolt sends them later.
      if (monitor354or356()) {
        g.lowerVolt = r->lowerVolt;
        g.upperVolt = 6.6;
      }
      ubSetConditionMode(0);
      break;
    case 2:
      commandSetup(r, false);
      g.powerOnMode = -1;
      break;
    default:
      break;
  }
  return result;
}

const UeEnvRecord* ueGetEnvRecord() { return g.record; }

int ueIsAddressInRange(const TargetAddress* a) {
  if (!g.record || !a) return 0;
  // Both ends belong to the range and only the offsets are compared. Before the first set-up there
  // is no record and the answer is 0.
  return a->offset >= g.record->rangeStart.offset && a->offset <= g.record->rangeEnd.offset;
}

int ueGetMaxInterrupts() { return g.maxInterrupts; }
int ueGetAddressBits() { return int(adrGetWidth()); }

// Only the low 12 bits are the id; the comparisons with 354, 356 and the like rely on the higher
// bits being cut off.
uint32_t ueChipId() { return uint32_t(PQ(PqdiEnvGetChip)()) & 0xFFF; }
uint32_t ueMonitorId() { return uint32_t(PQ(PqdiEnvGetMonitorID)()) & 0xFFF; }

// The monitor id is the back-end's (the monitor information's first word
// is not filled by every back-end).
int ueIsMonitorId356() { return ueMonitorId() == 356 ? 1 : 0; }

int ueIsEmulatorOrSimulator() {
  const int k = debugKind();
  return k == 0 || k == 1;
}

// ---- Monitoring choice ----------------------------------------------------------------

int ueAllocFeatureList(int n) {
  g.features.clear();
  g.haveFeatures = false;
  g.choiceEntry = -1;
  g.choiceCount = 0;
  g.choice = 0;
  if (n < 0) return 0;
  g.features.resize(size_t(n));
  g.haveFeatures = true;
  return 0;
}

// Has to be called before ueSetFeatureName, which uses the kinds to decide what to ask the target.
int ueSetFeatureKind(int n, uint32_t kind) {
  if (n < 0 || size_t(n) >= g.features.size()) return -1;
  g.features[n].kind = kind;
  return 0;
}

int ueSetFeatureName(int n, const char* text) {
  // Done before the index check, so even a call with a bad index drops the current choice.
  g.choice = 0;
  g.choiceCount = 0;
  g.choiceEntry = -1;
  if (n < 0 || size_t(n) >= g.features.size()) return -1;
  // A null text counts as empty, and a longer one is cut to 2048 characters.
  g.features[n].text = std::string(text ? text : "").substr(0, 2048);
  // All entries are looked at again, not just entry n, because the choice was dropped above and
  // may come from another entry. If several qualify, the last one wins.
  for (size_t i = 0; i < g.features.size(); ++i) {
    Feature& f = g.features[i];
    uint32_t answer = 0;
    if (f.kind == 1) {
      PQ(PqdiKZEnvCheckCableConnection)(&answer);
    } else if (f.kind == 2) {
      PQ(PqdiKZEnvCheckRealTimeMon)(&answer);
    } else if (f.kind == 4) {
      if (PQ(PqdiKZEnvCheckExtTrace)(&answer) == 0 && answer) {
        const int count = ueCountMonitorChoices(f);
        if (count > 1) {
          g.choiceEntry = int(i);
          g.choiceCount = count;
        }
      }
    }
  }
  return 0;
}

int ueHasMonitorChoice() { return g.choiceCount > 1; }
int ueGetMonitorChoiceCount() { return g.choiceCount; }
int ueGetMonitorChoice() { return g.choice; }

int ueGetMonitorChoiceName(int n, char* buffer, uint32_t size) {
  // Emptied first, so a failing call leaves an empty string and not old text.
  if (buffer && size) buffer[0] = 0;
  if (g.choiceEntry < 0 || n < 0 || n >= g.choiceCount) return -1;
  const char* name = g.features[g.choiceEntry].names[n];
  if (!name) return -1;
  copyCut(buffer, size, name);
  return 0;
}

// Upper and lower case are not told apart. -1 means no choice exists or its name is neither of the
// two.
int ueGetMonitorFunction() {
  const char* name = currentChoiceName();
  if (!name) return -1;
  if (strcasecmp(name, "RealTimeMemory") == 0) return UE_MONITOR_REALTIME;
  if (strcasecmp(name, "RAM Checker") == 0) return UE_MONITOR_RAMCHECK;
  return -1;
}

int ueIsMonitorFunctionAvailable(int kind) {
  // Without a feature choice, real-time monitoring is the one function on offer.
  if (!g.haveFeatures || g.choiceEntry < 0) return kind == UE_MONITOR_REALTIME ? 1 : 0;
  if (kind == UE_MONITOR_REALTIME) return 1;
  if (kind != UE_MONITOR_RAMCHECK) return 0;
  const Feature& f = g.features[g.choiceEntry];
  for (int i = 0; i < f.usable; ++i)
    if (f.names[i] && strcasecmp(f.names[i], "RAM Checker") == 0) return 1;
  return 0;
}

// Reads decimal numbers separated by '/', each cut to a byte, and stops when the buffer is full.
// The count includes the leading number that switchChoice leaves out; 0 means no such choice.
int ueGetChoiceConfig(int n, uint8_t* bytes, uint32_t size) {
  if (g.choiceEntry < 0 || n < 0 || n >= g.choiceCount) return 0;
  const char* config = g.features[g.choiceEntry].configs[n];
  int count = 0;
  for (const char* p = config; p && *p && uint32_t(count) < size;) {
    bytes[count++] = static_cast<uint8_t>(std::strtoul(p, nullptr, 10));
    p = std::strchr(p, '/');
    if (p) ++p;
  }
  return count;
}

// Runs the hooks before and after the switch; ueApplyMonitorChoice makes the same switch without
// them.
int ueSelectMonitorChoice(int n) { return switchChoice(n, true); }
int ueApplyMonitorChoice(int n) { return switchChoice(n, false); }

void ueUpdateMonitorCmdCaps() {
  uint32_t ext = 0;
  const bool extTrace = PQ(PqdiKZEnvCheckExtTrace)(&ext) == 0 && ext;
  const int function = ueGetMonitorFunction();
  // -1, no known function chosen, is treated like real-time monitoring, so the commands 35516 to
  // 35519 come on only for the RAM checker. They and the pair 35492 and 35743 exclude each other.
  if (extTrace && function != -1 && function != UE_MONITOR_REALTIME) {
    capsClear(35492, 0x02);
    capsClear(35743, 0x22);
    capsSet(35516, 0x02);
    capsSetRange(35517, 35519, 0x20);
  } else if (extTrace) {
    capsSet(35492, 0x02);
    capsSet(35743, 0x22);
    capsClearRange(35516, 35519, 0x22);
  } else {
    capsClear(35492, 0x02);
    capsClear(35743, 0x22);
    capsClearRange(35516, 35519, 0x22);
  }
}

void ueUpdateConditionCmdCaps() {
  // The condition mode counts only on monitor 356; elsewhere it is taken as 0 and the commands get
  // their bits.
  const uint32_t mode = ueIsMonitorId356() ? ubGetConditionMode() : 0;
  if (mode) {
    for (uint32_t id : {35561u, 35562u, 35563u, 35567u, 35568u, 35569u}) capsClear(id, 0x20);
  } else {
    for (uint32_t id : {35561u, 35562u, 35567u, 35568u}) capsSet(id, 0x20);
    // These two get 0x20 back only where 0x02 is set. With the extra event level 35563 holds
    // 0x066; a nonzero mode makes it 0x046, and mode 0 then restores 0x066. Without that level it
    // lacks 0x02 and stays off.
    for (uint32_t id : {35563u, 35569u})
      if (ueGetCmdCapsOf(id) & 0x02) capsSet(id, 0x20);
  }
}

// ---- Monitor version, watchdog, waits ------------------------------------------------

void ueSetMonitorVersion(uint32_t w) { g.monitorVersion = w; }
// The lowest byte is ignored: 0x010005 is below, 0x010103 is not. As long as no version has been
// set the word is 0, which also counts as below.
int ueIsMonitorVersionBelow101() { return (g.monitorVersion & 0xFFFF00) < 0x10100; }

int ueHasWatchdogControl() { return ueChipHasWatchdog(ueChipId()); }
int ueChipHasWatchdog(uint32_t c) { return c == 100 || c == 354 || c == 356; }
int ueSetWatchdog(int on) {
  // A chip without the control is no error: the call returns 0 and nothing is sent.
  // ueSetWatchdogRaw skips this test.
  if (!ueHasWatchdogControl()) return 0;
  return on ? PQ(PqdiEnvEnableWatchDog)() : PQ(PqdiEnvDisableWatchDog)();
}
int ueReadWatchdog(uint32_t* state) {
  if (!ueHasWatchdogControl()) {
    *state = 1;
    return 0;
  }
  return PQ(PqdiEnvReadWatchDog)(state);
}

int ueGetAutoWaitCount() { return 5; }
// An index outside the table gives 0, which is also the first real wait.
uint32_t ueGetAutoWaitValue(int n) { return n >= 0 && n < 5 ? kWaits[n] : 0; }

// Finds the wait in steps that double from u to 16 * u, each step's upper bound included. Clock 60
// on chip 354 lies between 50 and 100, takes idx[2] = 3 and so wait 7. On chip 356, where u is 33,
// it lies between 33 and 66, takes idx[1] = 1 and so wait 1.
uint32_t ueWaitForClock(uint32_t clock) {
  if (debugKind() != 0) return kWaits[0];
  uint32_t u = 25;
  // Positions in kWaits for the five clock steps, used for chips other than 354 and 356.
  uint32_t idx[5] = {1, 1, 2, 3, 3};
  const uint32_t chip = ueChipId();
  if (chip == 354) {
    const uint32_t t[5] = {1, 2, 3, 4, 4};
    std::memcpy(idx, t, sizeof idx);
  } else if (chip == 356) {
    u = 33;
    const uint32_t t[5] = {0, 1, 2, 3, 4};
    std::memcpy(idx, t, sizeof idx);
  }
  if (clock >= 1 && clock <= u) return kWaits[idx[0]];
  if (clock > u && clock <= 2 * u) return kWaits[idx[1]];
  if (clock > 2 * u && clock <= 4 * u) return kWaits[idx[2]];
  if (clock > 4 * u && clock <= 8 * u) return kWaits[idx[3]];
  if (clock > 8 * u && clock <= 16 * u) return kWaits[idx[4]];
  // Reached by clock 0 and by clocks above 16 * u.
  return kWaits[idx[0]];
}

int ueSetAutoWait(uint32_t value) { return PQ(PqdiKZEnvSetAutoWait)(waitIndex(value)); }
int ueReadAutoWait(uint32_t* value) {
  uint32_t index = 0;
  const int r = PQ(PqdiKZEnvReadAutoWait)(&index);
  // The caller's value is written only on success. An index past the table reads as wait 0.
  if (r == 0) *value = index < 5 ? kWaits[index] : 0;
  return r;
}
int ueApplyAutoWait(uint32_t clock) {
  const int r = ueSetAutoWait(ueWaitForClock(clock));
  // Only the emulators of chips 354 and 356 take a wait: their refusal is
  // answered, so that a frequency the emulator did not take is not kept.
  return ueGetAutoWaitKind() == 4 ? r : 0;
}
int ueApplyDefaultAutoWait(uint32_t clock) {
  // The back-end's answer is dropped, so this returns 0 in any case.
  ueSetDefaultAutoWait(ueWaitForClock(clock));
  return 0;
}
int ueSetDefaultAutoWait(uint32_t value) { return PQ(PqdiKZEnvSetDefaultAutoWait)(waitIndex(value)); }
int ueHasAutoWait() { return debugKind() == 0; }
// 0 no automatic wait, 3 an emulator of another chip, 4 an emulator of chip 354 or 356.
// ueApplyAutoWait reports a refusal only for 4.
int ueGetAutoWaitKind() {
  if (debugKind() != 0) return 0;
  const uint32_t c = ueChipId();
  return c == 354 || c == 356 ? 4 : 3;
}

// ---- Forwarded areas, resources, caches -------------------------------------------------

int ueInitAccessBusWidth() { return PQ(PqdiMemInitAccessBusWidth)(); }
int ueInitAccessBusWidth2() { return PQ(PqdiMemInitAccessBusWidth2)(); }
int ueSetAccessBusWidth(const PqdiRange* area, uint32_t bits) {
  // Turns the width in bits into the back-end's code: 16 gives 1, 32 gives 2 and anything else 0.
  // ueSetAccessBusWidth2 expects the code itself.
  return PQ(PqdiMemSetAccessBusWidth)(area, bits == 16 ? 1 : bits == 32 ? 2 : 0);
}
int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t code) { return PQ(PqdiMemSetAccessBusWidth2)(area, code); }
int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* code) {
  return PQ(PqdiMemGetAccessBusWidth2)(n, area, code);
}
int ueClearAccessBusWidth2(int32_t n) { return PQ(PqdiMemClrAccessBusWidth2)(n); }
const uint32_t* ueGetAccessWidthTable() { return PQ(PqdiMemGetAccessWidthTbl)(); }
int ueInitAccessArea() { return PQ(PqdiMemInitAccessArea)(); }
int ueSetAccessArea(const TargetAddress* s, const TargetAddress* e) { return PQ(PqdiMemSetAccessArea)(s, e); }
int ueInitInaccessibleAreas() { return PQ(PqdiMemInitInaccessibleArea)(); }
int ueSetInaccessibleArea(const PqdiRange* a, uint32_t f) { return PQ(PqdiMemSetInaccessibleArea)(a, f); }
int ueGetInaccessibleArea(int32_t n, PqdiRange* a, uint32_t* f) { return PQ(PqdiMemGetInaccessibleArea)(n, a, f); }
int ueEnableInaccessibleArea(int32_t n) { return PQ(PqdiMemEnableInaccessibleArea)(n); }
int ueDisableInaccessibleArea(int32_t n) { return PQ(PqdiMemDisableInaccessibleArea)(n); }
int ueInitModeRegister() { return PQ(PqdiMemInitModeRegister)(); }
int ueSetModeRegister(const TargetAddress* a, uint32_t v, uint32_t flag) { return PQ(PqdiMemSetModeRegister)(a, v, flag); }
int ueSetResource(uint32_t v) { return PQ(PqdiKZEnvSetResource)(v); }
int ueReadResource(uint32_t* v) { return PQ(PqdiKZEnvReadResource)(v); }
int ueCheckResource() { return PQ(PqdiKZEnvCheckResource)(); }
int ueCheckICache() { return PQ(PqdiKZCacheCheckICache)(); }
int ueSetICache(uint32_t on) { return PQ(PqdiKZCacheSetICache)(on); }
int ueReadICache(uint32_t* on) { return PQ(PqdiKZCacheReadICache)(on); }
int ueCheckDCache() { return PQ(PqdiKZCacheCheckDCache)(); }
int ueSetDCache(uint32_t on) { return PQ(PqdiKZCacheSetDCache)(on); }
int ueReadDCache(uint32_t* on) { return PQ(PqdiKZCacheReadDCache)(on); }
int ueSetInRomEmulation(uint32_t f) { return PQ(PqdiKZEnvSetInRomEmulation)(f); }
int ueSetInRomEmlInfo(uint32_t area, TargetAddress record, uint16_t value) {
  return PQ(PqdiKZEnvSetInRomEmlInf)(area, record, value);
}

// ---- Emulation memory and stub MCU -----------------------------------------------------

void ueSetEmlMemorySetting(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
  g.eml[0] = w0;
  g.eml[1] = w1;
  g.eml[2] = w2;
  g.eml[3] = w3;
}
void ueGetEmlMemorySetting(uint32_t out[4]) { std::memcpy(out, g.eml, sizeof g.eml); }
int ueApplyEmlMemory() {
  uint32_t has = 0;
  // Another target, a failed check or an emulator without this memory counts as success with
  // nothing sent, so the setting is kept as taken. Before the first success the words to fall back
  // to are four zeros.
  const int r = debugKind() != 0 || PQ(PqdiKZEnvCheckEmlMem)(&has) != 0 || !has ? 0 : PQ(PqdiKZEnvSetEmlMemory)(g.eml);
  if (r == 0)
    std::memcpy(g.emlTaken, g.eml, sizeof g.eml);
  else
    std::memcpy(g.eml, g.emlTaken, sizeof g.eml);
  return r;
}
int ueHasEmlMemory() {
  if (debugKind() != 0) return 0;
  uint32_t has = 0;
  // A failed check is answered as no such memory, without passing the error on; ueIsStubMcu does
  // the same.
  return PQ(PqdiKZEnvCheckEmlMem)(&has) == 0 ? (has ? 1 : 0) : 0;
}
int ueIsStubMcu() {
  if (debugKind() != 0) return 0;
  uint32_t stub = 0;
  return PQ(PqdiKZEnvCheckStubMcu)(&stub) == 0 ? (stub ? 1 : 0) : 0;
}

// ---- Real-time memory monitoring -----------------------------------------------------------

int ueInitRealtimeMonMap() {
  // On the simulator, or while the RAM checker is chosen, there is no map to set up, and this
  // counts as success. Setting or reading an area under the RAM checker is an error instead.
  if (debugKind() == 1 || ueGetMonitorFunction() == UE_MONITOR_RAMCHECK) return 0;
  return PQ(PqdiKZMemInitRealtimeMonMap)();
}
int ueSetRealtimeMonMap(const TargetAddress* area, uint32_t window) {
  if (ueGetMonitorFunction() == UE_MONITOR_RAMCHECK) return dbgSetError(288);
  TargetAddress current{};
  const int r = PQ(PqdiKZMemReadRealtimeMonMap)(window, &current);
  if (r != 0) return r;
  // The window already starts there, so the write is spared. Only the offset is compared.
  if (current.offset == area->offset) return 0;
  return PQ(PqdiKZMemSetRealtimeMonMap)(window, *area);
}
int ueReadRealtimeMonMap(TargetAddress* out, uint32_t window) {
  if (ueGetMonitorFunction() == UE_MONITOR_RAMCHECK) return dbgSetError(288);
  return PQ(PqdiKZMemReadRealtimeMonMap)(window, out);
}
int ueGetRealtimeAreaCount() { return 2; }
void ueFormatRealtimeHeader(char* buffer, uint32_t size) { copyCut(buffer, size, "Area no.  Address range"); }
void ueFormatRealtimeArea(uint32_t window, const TargetAddress* area, char* buffer, uint32_t size) {
  const char* name = window == 0 ? "AREA1" : "AREA2";
  char text[64];
  // All ones marks a window without an area, and just its name is shown. Otherwise the area is 256
  // bytes: offset 1000 hex is shown as 00001000..000010FF.
  if (area && area->offset != 0xFFFFFFFFu)
    std::snprintf(text, sizeof text, "%s     %08X..%08X", name, area->offset, area->offset + 255);
  else
    std::snprintf(text, sizeof text, "%s", name);
  copyCut(buffer, size, text);
}

// ---- Power-on debug mode and voltages ----------------------------------------------------

int ueSetPowerOnDebugMode(int32_t mode) {
  if (g.powerOnMode == -1) return 0;
  g.powerOnMode = mode;
  const int r = PQ(PqdiKZEnvSetPowerONDebugMode)(uint32_t(mode));
  // A refusal makes the mode unavailable, and later calls do nothing until the next set-up.
  if (r != 0) g.powerOnMode = -1;
  return r;
}
int ueResetPowerOnDebugMode() {
  if (g.powerOnMode == -1) return 0;
  // Sends 0 to the target but keeps the stored mode, so ueGetPowerOnDebugMode still gives the one
  // selected.
  return PQ(PqdiKZEnvSetPowerONDebugMode)(0);
}
int32_t ueGetPowerOnDebugMode() { return g.powerOnMode == -1 ? 0 : g.powerOnMode; }

void ueSetUpperVoltage(double v) { g.upperVolt = v; }
void ueSetLowerVoltage(double v) { g.lowerVolt = v; }
void ueGetVoltageLimits(double* upper, double* lower) {
  *upper = g.upperVolt;
  *lower = g.lowerVolt;
}
int ueSetWatchVolt(double upper, double lower) {
  if (!monitor354or356()) return 0;
  uint8_t up = voltCode(upper);
  const uint8_t low = voltCode(lower);
  if (up == 0 && upper != 0.0) up = 255;
  // The codes are compared, not the voltages, so limits closer than one step are refused: 2.01 and
  // 2.0 both give 77. Nothing is sent then.
  if (up <= low) return -1;
  return PQ(PqdiKZEnvSetWatchVolt)(up, low);
}
int ueApplyWatchVolt() { return ueSetWatchVolt(g.upperVolt, g.lowerVolt); }
int ueReadUserVolt(uint32_t* state) {
  if (!monitor354or356()) {
    *state = 1;
    return 0;
  }
  return PQ(PqdiKZEnvReadUserVolt)(state);
}

// ---- Flags ------------------------------------------------------------------------------

int ueGetExtraEventLevel() {
  uint32_t level = 0;
  if (PQ(PqdiKZEnvCheckExtraEvent)(&level) != 0) return 0;
  // A level other than the one asked for in the set-up counts as none, so the answer depends on
  // commandSetup having stored the request.
  return level == g.extraLevelAsked ? int(level) : 0;
}
int ueGetEnvOptionFlag() { return int(g.envOption); }
int ueGetEvalRomOption() { return 0; }
int ueGetChipOptionFlag() { return int(g.supervisor); }
int ueIsCapabilitySet(int) { return 0; }
int ueQuerySaveOption() { return 0; }

// ---- Ports, interrupts, switches ----------------------------------------------------------

int uePortSetAddress(const TargetAddress* a, uint32_t size, uint32_t kind) {
  // The back-end takes kind before size, the reverse of this function's order; the same holds for
  // uePortClearAddress.
  return PQ(PqdiEnvSetPortAddr)(a, kind, size);
}
int uePortClearAddress(const TargetAddress* a, uint32_t size, uint32_t kind) {
  return PQ(PqdiEnvClrPortAddr)(a, kind, size);
}
int uePortInit() { return PQ(PqdiEnvInitPort)(); }
int ueSetHitInterrupt(int32_t n) { return PQ(PqdiEnvSetHitInterrupt)(n); }
int ueReadILMax() { return PQ(PqdiEnvReadILMax)(); }
int ueReadILMSft() { return PQ(PqdiEnvReadILMSft)(); }

// Lowers the wanted level to the interrupt's own one where it is higher, and returns 1 if it did.
// With a maximum of 31, a wanted 31 and an own level of 16, level becomes 16. A wanted level at or
// below the own one stays and gives 0.
int ueCheckInterrupt(uint32_t number, uint32_t* level) {
  const uint32_t max = uint32_t(PQ(PqdiEnvReadILMax)());
  // All ones asks for the highest level.
  if (*level == 0xFFFFFFFFu) *level = max;
  uint8_t byte = 0;
  PQ(PqdiEnvGetInterrupt)(number, &byte);
  // The maximum also serves as the bit mask for the level, as in ueCheckIlm.
  const uint32_t own = byte & max;
  if (*level <= own) return 0;
  *level = own;
  return 1;
}

int ueCheckIlm(uint32_t value) {
  const uint32_t max = uint32_t(PQ(PqdiEnvReadILMax)());
  return PQ(PqdiEnvCheckILM)(static_cast<uint16_t>(value & max));
}

int ueSetVerify(uint32_t f) { return PQ(PqdiEnvSetVerify)(f); }
int ueReadVerify(uint32_t* f) { return PQ(PqdiEnvReadVerify)(f); }
int ueEnableVerifyAtStart() { return debugKind() == 0 ? PQ(PqdiEnvSetVerify)(1) : 0; }
int ueDisableWatchdogAtStart() { return PQ(PqdiEnvDisableWatchDog)(); }
int ueReadWatchdogRaw(uint32_t* s) { return PQ(PqdiEnvReadWatchDog)(s); }
int ueSetWatchdogRaw(int on) { return on ? PQ(PqdiEnvEnableWatchDog)() : PQ(PqdiEnvDisableWatchDog)(); }
int umParallelInit(uint32_t port) { return PQ(PqdiPrlInit)(port); }
int umParallelClose() { return PQ(PqdiPrlClose)(); }
int umParallelSetPort(uint32_t port) { return PQ(PqdiPrlSetPort)(port); }
int umParallelGetPort() { return PQ(PqdiPrlGetPort)(); }
int umParallelCheckAdapter() { return PQ(PqdiPrlCheckAdapter)(); }
int umParallelWrite(const TargetAddress* a, uint32_t s, uint32_t n, const void* d, uint32_t u) {
  return PQ(PqdiPrlWriteMem)(a, s, n, d, u);
}
void ueSetParallelLoad(uint32_t on) {
  // Ignored on targets other than the emulator, and ueIsParallelLoad answers 0 there even if the
  // flag was set earlier.
  if (debugKind() == 0) g.parallelLoad = on;
}
int ueIsParallelLoad() { return debugKind() == 0 ? int(g.parallelLoad) : 0; }
int UmParallelChannel::open() {
  // 0 does not prove that the channel is open: it is also the answer when parallel loading is off.
  if (open_ || !ueIsParallelLoad()) return 0;
  if (int r = umParallelCheckAdapter()) return r;
  if (int r = umParallelInit(uint32_t(umParallelGetPort()))) return r;
  // Set only after the adapter check and the initialisation have succeeded, so close() does not
  // close a port that was never opened. A second close() does nothing.
  open_ = true;
  return 0;
}
void UmParallelChannel::close() {
  if (open_) umParallelClose();
  open_ = false;
}
void utSetSourceDisplay(uint32_t f) { g.sourceDisplay = f; }
uint32_t utGetSourceDisplay() { return g.sourceDisplay; }
void utResetSourceDisplay() { g.sourceDisplay = 1; }

// ---- Source path list ------------------------------------------------------------------------

const char* ueGetPathList() { return g.pathList.c_str(); }

int ueSetPathList(const char* text, int append) {
  constexpr size_t kMax = 2048;
  std::string base;
  if (append) {
    base = g.pathList;
    // Adds the separator only where it is missing, so that the old last path and the new first one
    // do not run together.
    if (!base.empty() && base.back() != ';') base += ';';
  }
  std::string add = text ? text : "";
  if (base.size() + add.size() > kMax) {
    // Cut just after the last ';' that keeps the total within the limit.
    const size_t room = base.size() < kMax ? kMax - base.size() : 0;
    // Searching from room - 1 keeps semi + 1 within room. With room 8 and "abc;defgh;" the ';' at
    // 3 is found and "abc;" is added.
    const size_t semi = room ? add.rfind(';', room - 1) : std::string::npos;
    // If no whole path fits, nothing is added. When the list is being replaced, it ends up empty.
    // The return value is 0 even so.
    add = semi == std::string::npos ? std::string() : add.substr(0, semi + 1);
  }
  g.pathList = base + add;
  return 0;
}
