// The event hardware commands beyond breakpoints: the sequencer (SET,
// SHOW, ENABLE, DISABLE, CANCEL SEQUENCE), the external trigger (SET and
// SHOW TRIGGER), the alignment-error break and the trace triggers, over
// the engine's event slots. The extended event level (monitor 356 with the
// extra-event level) has four slots, a three-level sequencer and trace
// triggers; other emulators have a sequence mode per event kind.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/hooks.h"
#include "run/vectors.h"

namespace sequencer_cmd {
namespace {

using namespace cmdl;

// A service's failing result as the command's: its own error, or 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

// Debug type 0 is the emulator; the handlers below answer 287 for the other types.
bool emulator() { return engServices().getDebugType() == 0; }
// The three conditions hold together: an emulator whose monitor id is 356 but whose extra-event
// level is 0 is still handled by the plain sequence-mode branch. The monitor is asked only after
// the type check has passed.
bool extendedLevel() { return emulator() && ueMonitorId() == 356 && ueGetExtraEventLevel() != 0; }
// The commands of the extended level elsewhere: 287 off the emulator, else
// 299 with the number 1.
int levelRefused() {
  if (extendedLevel()) return 0;
  return emulator() ? dbgSetErrorNumber(299, 1) : dbgSetError(287);
}
// No error is pushed here, so the message is left to utCheckEventMode; callers just return -1.
int eventModeRefused() { return utCheckEventMode(0) != 0 ? -1 : 0; }

// The fixed eight digits matter to the listings, which line their columns up on that width.
std::string hex8(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%08X", v);
  return t;
}

// The buffer starts zeroed and the lookup's result is not looked at, so an address for which
// nothing is written gives an empty name.
std::string symbolOf(const TargetAddress& a) {
  char name[2049] = {};
  engRunHooks().symbolAt(&a, name, sizeof name);
  return name;
}

// The event address of a slot's use (its code or data record).
uint32_t slotAddress(uint32_t slot) {
  // An empty slot gives address 0, which a listing prints as 00000000. A slot whose types include
  // the code bit uses its code record, even if data bits are set as well.
  const UtEventSlot* s = utGetEventSlot(slot);
  if (!s) return 0;
  return (s->types & UT_TYPE_CODE ? s->code : s->data)[UT_ADDRESS];
}

// A failed read (r not 0) and a mode other than 0 or 1 both show as DISABLE, so the caller need
// not handle the failure separately.
const char* sequenceModeText(int r, uint32_t mode) {
  if (r != 0) return "DISABLE";
  return mode == 1 ? "ON" : mode == 0 ? "OFF" : "DISABLE";
}

// "n[, n[, n]][, r=n]": the levels and the restart event; false on a word
// that is not of the form.
bool parseSequence(const char* text, std::vector<uint32_t>* levels, uint32_t* restart, bool* badNumber,
                   uint32_t* bad) {
  // Levels are appended, so the caller must pass an empty vector. A null text is read as an empty
  // one and fails on its empty first item.
  std::string s = text ? text : "";
  size_t at = 0;
  *restart = 0;
  // The <= lets one more pass run after a trailing comma: for "1," the size is 2 and at becomes 2,
  // so the empty item is seen and refused. After a proper last item at is size + 1 and the loop
  // ends.
  while (at <= s.size()) {
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    std::string item = s.substr(at, end - at);
    // On an item of blanks alone both searches find nothing; the first erase then removes
    // everything and the second starts at npos + 1, which is 0, so the item ends up empty.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    bool isRestart = false;
    if (!item.empty() && (item[0] == 'r' || item[0] == 'R')) {
      const size_t eq = item.find('=');
      // Blanks may stand between the letter and the equals sign, nothing else: "r = 2" passes with
      // the number 2, while "rx=2" and "r2" are refused.
      if (eq == std::string::npos || item.substr(1, eq - 1).find_first_not_of(" \t") != std::string::npos) return false;
      item = item.substr(eq + 1);
      item.erase(0, item.find_first_not_of(" \t"));
      isRestart = true;
    }
    // Digits alone get through, so strtoul below sees no sign or blank. A number too long for it
    // comes back as the largest unsigned long and fails the range check.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long n = std::strtoul(item.c_str(), nullptr, 10);
    // Slot numbers count from 1. A number out of range still returns true, with badNumber set, so
    // that the caller can tell it (error 1032) from a malformed text (error 3). The rest of the
    // text is not looked at.
    if (n < 1 || n > uint32_t(utGetEventSlotCount())) {
      *badNumber = true;
      *bad = uint32_t(n);
      return true;
    }
    if (isRestart) {
      if (end != s.size()) return false;  // the restart event comes last
      *restart = uint32_t(n);
    } else {
      // The sequencer has three levels, so "1,2,3,4" is refused at its fourth item, while
      // "1,2,3,r=4" passes this test because the restart event is not counted as a level.
      if (levels->size() == 3 || *restart) return false;
      levels->push_back(uint32_t(n));
    }
    at = end + 1;
  }
  // A restart event alone, as in "r=2", is not a sequence.
  return !levels->empty();
}

// ---- Trace triggers

std::string triggerLine(uint32_t slot, const uint32_t* t) {
  // The pieces are padded to the column heading that cmdShowTraceTrigger prints; a change of width
  // here needs the same change there. The number takes six characters, the state eight and the
  // control six.
  char head[16];
  std::snprintf(head, sizeof head, "%5u ", slot);
  std::string line = head;
  // The state word is read as signed and 1 alone counts as enabled.
  line += int32_t(t[UT_TT_STATE]) == 1 ? "enable  " : "disable ";
  line += t[UT_TT_STOP] ? "stop  " : "start ";
  line += hex8(t[UT_TT_ADDRESS]) + " ";
  if (t[UT_TT_TYPE] == UT_TYPE_DATA) {
    line += hex8(t[UT_TT_MASK]) + " ";
    if (t[UT_TT_COMPARE]) {
      // The extra character before the value holds "!" for a not-equal compare. With it, both
      // branches add 19 characters: 1 + 8 + 1 + 8 + 1 here, and the same length of dashes below.
      line += (t[UT_TT_NOT_EQUAL] ? "!" : " ") + hex8(t[UT_TT_VALUE + 1]) + " ";
      line += hex8(t[UT_TT_VALUE_MASK + 1]) + " ";
    } else {
      line += " -------- -------- ";
    }
    static const char* const kSize[] = {"byte     ", "halfword ", "word     ", "-------- "};
    // The mask keeps the index inside the four entries. Entry 3 is the dashes, matching the 3 that
    // cmdSetTraceTrigger stores when no size is given.
    line += kSize[t[UT_TT_SIZE] & 3];
    // Bit 0 is read and bit 1 is write, as cmdSetTraceTrigger sets them; 3 and also 0 fall through
    // to R/W.
    const uint32_t access = t[UT_TT_ACCESS] & 3;
    line += access == 1 ? "Read  " : access == 2 ? "Write " : "R/W   ";
  } else {
    line += "--------  -------- -------- -------- Code  ";
  }
  TargetAddress a{};
  // The address record lies across consecutive words of the trigger, starting at UT_TT_ADDRESS,
  // and is copied out whole so that the symbol lookup gets the complete address and not just its
  // offset.
  std::memcpy(&a, t + UT_TT_ADDRESS, sizeof a);
  return line + symbolOf(a);
}

// The slot numbers of the arguments (none: all slots); -1 with /ALL and
// numbers together.
int triggerSlots(const CmdParsed* p, std::vector<uint32_t>* slots, bool* all) {
  *all = true;
  // Omitted arguments do not count as numbers, so a command with nothing but omitted ones still
  // selects all slots.
  for (int i = 0; i < argCount(p); ++i)
    if (!omitted(p, i)) {
      *all = false;
      // Numbers are passed on unchecked, in the order given and with duplicates; the callers find
      // out about a bad one when they try to read its trigger.
      slots->push_back(argU32(p, i));
    }
  if (!*all && hasQual(p, QUAL_ALL)) return dbgSetError(4);
  if (*all)
    for (uint32_t s = 1; s <= kUtSlots; ++s) slots->push_back(s);
  return 0;
}

using TriggerOp = int (*)(const uint32_t*);

// Shared body of enable, disable and cancel: it reads each selected trigger into a local record
// and hands that record to op.
int applyToTriggers(const CmdParsed* p, TriggerOp op) {
  if (levelRefused()) return -1;
  std::vector<uint32_t> slots;
  bool all = false;
  if (triggerSlots(p, &slots, &all)) return -1;
  bool any = false;
  for (uint32_t s : slots) {
    uint32_t t[kUtTriggerWords];
    if (utGetTraceTriggerAt(s, t) != 0) {
      // Over all slots an unreadable one is skipped, but one named by number ends the command with
      // 296. Numbers before it have been handled by then: with 1, 3 and no trigger at 3, op has
      // already run for 1.
      if (all) continue;
      return dbgSetError(296);
    }
    if (op(t) != 0) return -1;
    any = true;
  }
  // Reached without a hit only in the all-slots form, since a named slot either sets any or has
  // returned above. Finding nothing is still a success.
  if (!any) cmdPutNotFound();
  return 0;
}

}  // namespace
}  // namespace sequencer_cmd

using namespace sequencer_cmd;

extern "C" {

// ---- SEQUENCE

int cmdSetSequence(CmdParsed* p) {
  // Away from the extended level this command takes no level list; it switches the sequence mode
  // of the code events, the data events or both.
  if (!sequencer_cmd::extendedLevel()) {
    if (!sequencer_cmd::emulator()) return dbgSetError(287);
    if (!omitted(p, 0) && argText(p, 0) && *argText(p, 0)) return dbgSetError(6);
    // The kinds are added up: code 1, data 2, both 3, and no qualifier counts as both. CODE
    // together with ALL makes 4, which is why the tests below use >= 3.
    uint32_t kinds = 0;
    if (hasQual(p, QUAL_CODE)) kinds += 1;
    if (hasQual(p, QUAL_DATA)) kinds += 2;
    if (hasQual(p, QUAL_ALL)) kinds += 3;
    if (kinds == 0) kinds = 3;
    const uint32_t mode = hasQual(p, QUAL_ON) ? 1 : 0;
    int r = 0;
    // The data mode is set even when setting the code mode has failed; r is nonzero if either call
    // was.
    if (kinds == 1 || kinds >= 3) r |= utSetCodeEventMode(mode);
    if (kinds == 2 || kinds >= 3) r |= utSetDataEventMode(mode);
    return sequencer_cmd::passOn(r);
  }
  if (sequencer_cmd::eventModeRefused()) return -1;
  // The qualifiers belong to the mode form above, so here one in any slot is refused.
  for (int s = 0; s < CMD_QUAL_SLOTS; ++s)
    if (qual(p, s)) return dbgSetError(2);
  if (omitted(p, 0) || !argText(p, 0) || !*argText(p, 0)) return dbgSetError(5);
  std::vector<uint32_t> levels;
  uint32_t restart = 0, bad = 0;  // bad: the first number out of range
  bool badNumber = false;
  // The whole text is checked before a slot is touched, so a mistyped command leaves the present
  // sequence as it was.
  if (!sequencer_cmd::parseSequence(argText(p, 0), &levels, &restart, &badNumber, &bad)) return dbgSetError(3);
  if (badNumber) return dbgSetError(1032);
  // The events in the sequencer now are disabled in their slots first.
  for (uint32_t level = 0; level <= 3; ++level) {
    // Level 0 stands for the restart event, as in cmdShowSequence, so the loop covers it with the
    // three levels. The result 0 means that no slot is assigned.
    const uint32_t s = utGetSeqLevelSlot(level, nullptr);
    // Slots that are not of the sequence kind are left alone. The null test must come before the
    // kind is read.
    if (s && utGetEventSlot(s) && utGetEventSlot(s)->kind == UT_SLOT_SEQUENCE && utSwitchSlotAt(UT_SLOT_SEQUENCE, s, 0))
      return -1;
  }
  // parseSequence guarantees one to three levels here; a restart of 0 means that none was given.
  return sequencer_cmd::passOn(utApplySequence(uint32_t(levels.size()), levels.data(), restart, 1));
}

int cmdShowSequence(CmdParsed*) {
  if (!sequencer_cmd::extendedLevel()) {
    if (!sequencer_cmd::emulator()) return dbgSetError(287);
    uint32_t code = 0, data = 0;
    const int rc = utReadCodeEventMode(&code), rd = utReadDataEventMode(&data);
    putLinef("code event sequence mode = %s", sequencer_cmd::sequenceModeText(rc, code));
    putLinef("data event sequence mode = %s", sequencer_cmd::sequenceModeText(rd, data));
    // A failed mode read has been shown as DISABLE, so an error it may have left is dropped and
    // the command succeeds.
    dbgClearErrors();
    return 0;
  }
  putLine("level1   -> level2   -> level3   -> end  restart");
  std::string line;
  for (uint32_t level = 1; level <= 3; ++level) {
    const uint32_t s = utGetSeqLevelSlot(level, nullptr);
    // Both forms are twelve characters wide, the width of "level1   -> " in the heading.
    line += s ? sequencer_cmd::hex8(sequencer_cmd::slotAddress(s)) + "    " : "--------    ";
  }
  const uint32_t r = utGetSeqLevelSlot(0, nullptr);
  // Five blanks skip the "end" column so that the restart address stands under its heading.
  line += r ? "     " + sequencer_cmd::hex8(sequencer_cmd::slotAddress(r)) + " " : "     -------- ";
  putLine(line.c_str());
  return 0;
}

int cmdEnableSequence(CmdParsed*) {
  // The level is tested first, so the event mode is asked about at the extended level only; the
  // same holds for the two commands below.
  if (sequencer_cmd::levelRefused() || sequencer_cmd::eventModeRefused()) return -1;
  return sequencer_cmd::passOn(utEnableSequence(1));
}

int cmdDisableSequence(CmdParsed*) {
  if (sequencer_cmd::levelRefused() || sequencer_cmd::eventModeRefused()) return -1;
  // Disabling is -1 for this service, unlike the 0 that utSwitchSlotAt takes in cmdSetSequence.
  return sequencer_cmd::passOn(utEnableSequence(-1));
}

int cmdCancelSequence(CmdParsed*) {
  if (sequencer_cmd::levelRefused() || sequencer_cmd::eventModeRefused()) return -1;
  return sequencer_cmd::passOn(utClearSequence());
}

// ---- TRIGGER

int cmdSetTrigger(CmdParsed* p) { return sequencer_cmd::passOn(ueSetTrigMode(hasQual(p, QUAL_BREAK) ? 4 : 0)); }

int cmdShowTrigger(CmdParsed*) {
  uint32_t mode = 0;
  if (int r = ueReadTrigMode(&mode)) return sequencer_cmd::passOn(r);
  // SET TRIGGER writes 4 for break, but any nonzero mode read back is shown as break.
  putLinef("trigger = %s", mode ? "break" : "no break");
  return 0;
}

// ---- ALIGNMENTBREAK

static int switchAlignment(CmdParsed* p, bool on) {
  const bool code = hasQual(p, QUAL_CODE), data = hasQual(p, QUAL_DATA);
  // Without a qualifier both kinds are switched at once: 3 is code (1) plus data (2). No read of
  // the present mode is needed for that.
  if (!code && !data) return sequencer_cmd::passOn(ueSetAlignMode(on ? 3 : 0));
  uint32_t mode = 0;
  if (int r = ueReadAlignMode(&mode)) return sequencer_cmd::passOn(r);
  // Everything is already on, or already off, so there is nothing to write.
  if (mode == (on ? 3u : 0u)) return 0;
  const uint32_t bits = (code ? 1u : 0u) | (data ? 2u : 0u);
  // The kind not named keeps its state: enabling data with mode 1 writes 1 | 2 = 3, and disabling
  // code with mode 3 writes 3 & ~1 = 2.
  return sequencer_cmd::passOn(ueSetAlignMode(on ? (mode | bits) : (mode & ~bits)));
}
int cmdEnableAlignmentBreak(CmdParsed* p) { return switchAlignment(p, true); }
int cmdDisableAlignmentBreak(CmdParsed* p) { return switchAlignment(p, false); }

int cmdShowAlignmentBreak(CmdParsed*) {
  uint32_t mode = 0;
  if (int r = ueReadAlignMode(&mode)) return sequencer_cmd::passOn(r);
  putLinef("code = %s", (mode & 1) ? "enable" : "disable");
  putLinef("data = %s", (mode & 2) ? "enable" : "disable");
  return 0;
}

// ---- TRACETRIGGER

int cmdSetTraceTrigger(CmdParsed* p) {
  if (sequencer_cmd::levelRefused()) return -1;
  const bool read = hasQual(p, QUAL_READ), write = hasQual(p, QUAL_WRITE);
  // A code trigger has no read or write access to choose.
  if (hasQual(p, QUAL_CODE) && (read || write)) return dbgSetError(2);
  uint32_t t[kUtTriggerWords] = {};
  t[UT_TT_WORD] = 1;
  // With this qualifier the trigger stops the trace; without it the trigger starts it.
  t[UT_TT_STOP] = hasQual(p, QUAL_DISABLETRACE) ? 1 : 0;
  // 3 means no size given. The numbers are the indexes of kSize in triggerLine, and if several
  // size qualifiers are present the last test that matches wins.
  t[UT_TT_SIZE] = 3;
  if (hasQual(p, CMD_SIZE_BYTE)) t[UT_TT_SIZE] = 0;
  if (hasQual(p, CMD_SIZE_HALFWORD)) t[UT_TT_SIZE] = 1;
  if (hasQual(p, CMD_SIZE_WORD)) t[UT_TT_SIZE] = 2;
  t[UT_TT_VALUE_MASK + 1] = t[UT_TT_VALUE_MASK + 2] = 0xFFFFFFFFu;
  const CmdArg* first = arg(p, 0);
  if (!first || !first->value) return dbgSetError(5);
  // READ or WRITE makes a data trigger; without them it is a code trigger, whether or not CODE was
  // written.
  if (read || write) {
    // The value pointer is untyped, so the kind must be checked before the cast.
    if (first->kind != CMD_ARG_DATA_ADDRESS) return dbgSetError(5);
    const CmdDataAddress* d = static_cast<const CmdDataAddress*>(first->value);
    t[UT_TT_TYPE] = UT_TYPE_DATA;
    t[UT_TT_ACCESS] = (read ? 1u : 0u) | (write ? 2u : 0u);
    std::memcpy(t + UT_TT_ADDRESS, &d->address, sizeof d->address);
    t[UT_TT_MASK] = d->hasMask ? d->mask : 0xFFFFFFFFu;
    // The NOT keyword and the data value are recognised by kind, not by position. If two values
    // are given, the later one replaces the earlier. NOT alone does not turn the compare on.
    for (int i = 1; i < argCount(p); ++i) {
      const CmdArg* a = arg(p, i);
      if (!a) continue;
      if (a->kind == CMD_KW_NOT_D) t[UT_TT_NOT_EQUAL] = 1;
      if (a->kind != CMD_ARG_DATA_VALUE || !a->value) continue;
      const CmdDataValue* v = static_cast<const CmdDataValue*>(a->value);
      t[UT_TT_COMPARE] = 1;
      t[UT_TT_VALUE + 1] = v->value.value.integer.low;
      t[UT_TT_VALUE_MASK + 1] = v->hasMask ? v->mask.low : 0xFFFFFFFFu;
    }
  } else {
    const CmdRangeRecord* at = argRange(p, 0);
    if (!at) return dbgSetError(5);
    t[UT_TT_TYPE] = UT_TYPE_CODE;
    t[UT_TT_ACCESS] = 3;
    t[UT_TT_MASK] = 0xFFFFFFFFu;
    // Only the start of a range is used; a code trigger has a single address.
    std::memcpy(t + UT_TT_ADDRESS, &at->from, sizeof at->from);
  }
  return sequencer_cmd::passOn(utSetTraceTrigger(t));
}

int cmdShowTraceTrigger(CmdParsed* p) {
  if (sequencer_cmd::levelRefused()) return -1;
  std::vector<uint32_t> slots;
  bool all = false;
  if (sequencer_cmd::triggerSlots(p, &slots, &all)) return -1;
  int lines = 0;
  for (uint32_t s : slots) {
    uint32_t t[kUtTriggerWords];
    // A slot without a readable trigger is passed over even when it was named by number, unlike in
    // applyToTriggers, where that is error 296.
    if (utGetTraceTriggerAt(s, t) != 0) continue;
    // The heading waits for the first trigger found and counts as a line, so lines stays 0 exactly
    // when there was nothing to show.
    if (lines == 0) {
      putLine("  no. en/dis  ctrl  address  adr-mask  data     d_mask   size     access symbol");
      ++lines;
    }
    if (listingCancelled(lines)) return -2;
    putLine(sequencer_cmd::triggerLine(s, t).c_str());
    ++lines;
  }
  if (lines == 0) cmdPutNotFound();
  return 0;
}

// These three differ only in the engine service that applyToTriggers calls for each trigger.
int cmdEnableTraceTrigger(CmdParsed* p) { return sequencer_cmd::applyToTriggers(p, utEnableTraceTrigger); }
int cmdDisableTraceTrigger(CmdParsed* p) { return sequencer_cmd::applyToTriggers(p, utDisableTraceTrigger); }
int cmdCancelTraceTrigger(CmdParsed* p) { return sequencer_cmd::applyToTriggers(p, utCancelTraceTrigger); }

}  // extern "C"
