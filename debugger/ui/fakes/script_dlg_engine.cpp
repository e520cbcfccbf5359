// The script-driven engine behind the break dialogs' road (see the header).
#include "script_dlg_engine.h"

#include "base/perf.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/events.h"
#include "run/kernel_objects.h"
#include "run/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "kzdbg/error_sink.h"

namespace {

constexpr uint16_t kErrNoUnit = 275, kErrEventMode = 1034;
// The engine's counts without an answer: two code and two data events,
// four free event slots.
constexpr int kEventMax = 2, kFreeSlots = 4;

std::string hexWords(const uint32_t* w, size_t n) {
  std::string s = "{";
  char b[16];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%s%08x", i ? " " : "", w ? w[i] : 0u);
    s += b;
  }
  return s + "}";
}
// A record that starts with an address (a break record, an address): its
// words with the address's padding (after the bit number) as zero.
std::string hexOf(const void* p, size_t words) {
  std::vector<uint32_t> w(static_cast<const uint32_t*>(p), static_cast<const uint32_t*>(p) + words);
  if (words >= 3) w[2] &= 0xFFFFu;
  return hexWords(w.data(), words);
}
std::string dec(long long v) { return std::to_string(v); }

bool number(const std::string& s, long long* v) {
  char* end = nullptr;
  *v = std::strtoll(s.c_str(), &end, 0);
  return !s.empty() && end && *end == 0;
}

TargetAddress at(uint32_t offset) {
  TargetAddress a{};
  a.offset = offset;
  return a;
}

// The words of a condition in the dialogs' numbering (16 words; the hook
// as 1 when there is one).
void conditionWords(const UbCondition& c, uint32_t* w) {
  std::memset(w, 0, 16 * sizeof *w);
  w[0] = uint32_t(c.number), w[1] = uint32_t(c.linkedKind), w[2] = uint32_t(c.linkedNumber);
  std::memcpy(w + 3, &c.address, 12);
  w[6] = c.hook ? 1 : 0;
  w[7] = c.kind, w[8] = c.isRegister, w[9] = c.sizeCode;
  std::memcpy(w + 10, &c.value, 12);
  std::memcpy(w + 13, &c.memory, 12);
}
std::string conditionText(const UbCondition* c) {
  uint32_t w[16] = {};
  if (c) conditionWords(*c, w);
  return hexWords(w, 16);
}

}  // namespace

// ---- The script ----

bool ScriptDlgEngine::Load(const std::string& script, std::string* error) {
  std::istringstream in(script);
  for (std::string text; std::getline(in, text);) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || w[0][0] == '#') continue;
    if (!line(w)) {
      if (error) *error = "bad line: " + text;
      return false;
    }
  }
  return true;
}

bool ScriptDlgEngine::line(const std::vector<std::string>& w) {
  long long v = 0;
  const std::string& k = w[0];
  auto flag = [&](int* out) { return w.size() == 2 && number(w[1], &v) && (*out = int(v), true); };
  if (k == "type") return w.size() == 2 && number(w[1], &v) && (type_ = int32_t(v), true);
  if (k == "monitor") return w.size() == 2 && number(w[1], &v) && (monitor_ = uint32_t(v), true);
  if (k == "chip") return w.size() == 2 && number(w[1], &v) && (chip_ = uint32_t(v), true);
  if (k == "extra") return flag(&extra_);
  if (k == "running") return flag(&running_);
  if (k == "condmode") return w.size() == 2 && number(w[1], &v) && (conditionMode_ = uint32_t(v), true);
  if (k == "eventmode") return w.size() == 2 && number(w[1], &v) && (eventMode_ = uint32_t(v), true);
  if (k == "enabled") {
    for (size_t i = 1; i < w.size(); ++i) {
      if (!number(w[i], &v)) return false;
      enabled_.insert(uint32_t(v));
    }
    return true;
  }
  if (k == "symbol" && w.size() == 3 && number(w[1], &v)) return symbols_[uint32_t(v)] = w[2], true;
  if ((k == "answer" || k == "fail") && (w.size() == 3 || w.size() == 4) && number(w[2], &v)) {
    long long n = -1;
    if (w.size() == 4 && (!number(w[3], &n) || n <= 0)) return false;
    answers_[w[1]].push_back(Override{int(v), int(n), k == "fail"});
    return true;
  }
  if (k == "out" && w.size() >= 3) {
    std::vector<uint32_t>& words = outs_[w[1]];
    words.clear();
    for (size_t i = 2; i < w.size(); ++i) {
      if (!number(w[i], &v)) return false;
      words.push_back(uint32_t(v));
    }
    return true;
  }
  return false;
}

std::string ScriptDlgEngine::TakeLog() {
  std::string s;
  s.swap(log_);
  return s;
}

std::optional<int> ScriptDlgEngine::call(const std::string& name, const std::string& args) {
  log_ += "| " + name + (args.empty() ? "" : " " + args) + "\n";
  auto it = answers_.find(name);
  if (it == answers_.end() || it->second.empty()) return std::nullopt;
  Override& o = it->second.front();
  const int r = o.result;
  if (o.push) ErrorPush(uint16_t(r));
  if (o.count > 0 && --o.count == 0) it->second.pop_front();
  return r;
}

void ScriptDlgEngine::store(const std::string& name, uint32_t* words, size_t count) {
  auto it = outs_.find(name);
  if (it == outs_.end() || !words) return;
  std::copy_n(it->second.begin(), std::min(count, it->second.size()), words);
}

int ScriptDlgEngine::refuse(uint16_t code) {
  ErrorPush(code);
  return code;
}

#define KZ_SCRIPTED(name, args) \
  if (const auto scripted = call(name, args)) return *scripted

// ---- Target and core ----

int32_t ScriptDlgEngine::PqdiGetDebugType() {
  KZ_SCRIPTED("PqdiGetDebugType", "");
  return type_;
}
uint32_t ScriptDlgEngine::PqdiEnvGetMonitorIDW() {
  KZ_SCRIPTED("PqdiEnvGetMonitorIDW", "");
  return monitor_;
}
uint32_t ScriptDlgEngine::PqdiEnvGetChipW() {
  KZ_SCRIPTED("PqdiEnvGetChipW", "");
  return chip_;
}
int ScriptDlgEngine::IsCommandEnabled(uint32_t id) {
  KZ_SCRIPTED("IsCommandEnabled", dec(id));
  return enabled_.count(id) ? 1 : 0;
}
int ScriptDlgEngine::VarEngineSymbolText(const TargetAddress& a, std::string* text) {
  text->clear();
  KZ_SCRIPTED("VarEngineSymbolText", hexOf(&a, 3));
  auto it = symbols_.upper_bound(a.offset);
  if (it == symbols_.begin()) return 17;
  --it;
  *text = it->second;
  if (it->first != a.offset) *text += "$" + std::to_string(a.offset - it->first);
  return 0;
}
int ScriptDlgEngine::VarEngineEvalText(const TargetAddress& a, std::string* text) {
  text->clear();
  KZ_SCRIPTED("VarEngineEvalText", hexOf(&a, 3));
  const auto it = symbols_.find(a.offset);
  if (it == symbols_.end()) return 17;
  *text = it->second;
  return 0;
}

// ---- Code breaks ----

// Answers and the log only: no break is kept (ubGetBreak's words are
// out's, the same for every n; none without them).
int ScriptDlgEngine::ubGetBreakKindMask() {
  KZ_SCRIPTED("ubGetBreakKindMask", "");
  return ubBreakKindMaskOf(type_);
}
uint32_t ScriptDlgEngine::ubIsBreakActive() {
  KZ_SCRIPTED("ubIsBreakActive", "");
  return 0;
}
int ScriptDlgEngine::ubSetBreakActive(uint32_t value) {
  KZ_SCRIPTED("ubSetBreakActive", dec(value));
  return 0;
}
int ScriptDlgEngine::ubGetBreakCount() {
  KZ_SCRIPTED("ubGetBreakCount", "");
  return 0;
}
int ScriptDlgEngine::ubGetBreak(int n, UbBreakRecord* out) {
  KZ_SCRIPTED("ubGetBreak", dec(n));
  if (!outs_.count("ubGetBreak")) return 4;
  *out = UbBreakRecord{};
  store("ubGetBreak", reinterpret_cast<uint32_t*>(out), 26);
  return 0;
}
int ScriptDlgEngine::ubSetBreak(UbBreakRecord* record) {
  KZ_SCRIPTED("ubSetBreak", hexOf(record, 26));
  return 0;
}
int ScriptDlgEngine::ubDeleteBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubDeleteBreak", hexOf(a, 3));
  return 0;
}
int ScriptDlgEngine::ubEnableBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubEnableBreak", hexOf(a, 3));
  return 0;
}
int ScriptDlgEngine::ubDisableBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubDisableBreak", hexOf(a, 3));
  return 0;
}
int ScriptDlgEngine::ubGetHardBreakCount() {
  KZ_SCRIPTED("ubGetHardBreakCount", "");
  return 0;
}
int ScriptDlgEngine::ubGetSoftBreakCount() {
  KZ_SCRIPTED("ubGetSoftBreakCount", "");
  return 0;
}
int ScriptDlgEngine::ubGetFreeHardBreaks() {
  KZ_SCRIPTED("ubGetFreeHardBreaks", "");
  return 0;
}
int ScriptDlgEngine::ubGetFreeSoftBreaks() {
  KZ_SCRIPTED("ubGetFreeSoftBreaks", "");
  return 0;
}

// ---- Data breaks ----

// Answers and the log only: no data break is kept (ubGetDataBreak's words
// are out's).
int ScriptDlgEngine::ubGetDataBreakCount() {
  KZ_SCRIPTED("ubGetDataBreakCount", "");
  return 0;
}
int ScriptDlgEngine::ubGetDataBreak(int n, UbBreakRecord* out) {
  KZ_SCRIPTED("ubGetDataBreak", dec(n));
  if (!outs_.count("ubGetDataBreak")) return 4;
  store("ubGetDataBreak", reinterpret_cast<uint32_t*>(out), 26);
  return 0;
}
int ScriptDlgEngine::ubSetDataBreak(UbBreakRecord* record) {
  KZ_SCRIPTED("ubSetDataBreak", hexOf(record, 26));
  return 0;
}
int ScriptDlgEngine::ubSetDataBreakEx(UbBreakRecord* record, uint32_t number) {
  KZ_SCRIPTED("ubSetDataBreakEx", hexOf(record, 26) + " " + dec(number));
  return 0;
}
int ScriptDlgEngine::ubDeleteDataBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubDeleteDataBreak", hexOf(a, 3));
  return 0;
}
int ScriptDlgEngine::ubEnableDataBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubEnableDataBreak", hexOf(a, 3));
  return 0;
}
int ScriptDlgEngine::ubDisableDataBreak(const TargetAddress* a) {
  KZ_SCRIPTED("ubDisableDataBreak", hexOf(a, 3));
  return 0;
}

// ---- The condition slot ----

// Answers and the log only: no condition is kept (4: none).
int ScriptDlgEngine::ubAddCondition(const UbCondition* record) {
  KZ_SCRIPTED("ubAddCondition", conditionText(record));
  return 0;
}
int ScriptDlgEngine::ubGetCondition(UbCondition* record) {
  KZ_SCRIPTED("ubGetCondition", dec(record->number));
  return 4;
}
int ScriptDlgEngine::ubRunConditionHook(const UbCondition* record) {
  KZ_SCRIPTED("ubRunConditionHook", dec(record->number));
  return 0;
}
uint32_t ScriptDlgEngine::ubGetConditionMode() {
  KZ_SCRIPTED("ubGetConditionMode", "");
  return conditionMode_;
}

// ---- Capabilities ----

int ScriptDlgEngine::ugIsRunning() {
  KZ_SCRIPTED("ugIsRunning", "");
  return running_;
}
int ScriptDlgEngine::ueIsMonitorId356() {
  KZ_SCRIPTED("ueIsMonitorId356", "");
  return (monitor_ & 0xFFF) == 356 ? 1 : 0;
}
int ScriptDlgEngine::ueGetExtraEventLevel() {
  KZ_SCRIPTED("ueGetExtraEventLevel", "");
  return extra_;
}
int ScriptDlgEngine::ueIsStubMcu() {
  KZ_SCRIPTED("ueIsStubMcu", "");
  return 0;
}
int ScriptDlgEngine::ueGetEnvOptionFlag() {
  KZ_SCRIPTED("ueGetEnvOptionFlag", "");
  return 0;
}
int ScriptDlgEngine::ueGetEvalRomOption() {
  KZ_SCRIPTED("ueGetEvalRomOption", "");
  return 0;
}
int ScriptDlgEngine::utCheckEventMode(uint32_t mode) {
  KZ_SCRIPTED("utCheckEventMode", dec(mode));
  return eventMode_ == mode ? 0 : refuse(kErrEventMode);
}

// ---- Code events ----

int ScriptDlgEngine::utGetCodeEventMax() {
  KZ_SCRIPTED("utGetCodeEventMax", "");
  return kEventMax;
}
int ScriptDlgEngine::utReadCodeEvent(uint32_t number, uint32_t* event) {
  KZ_SCRIPTED("utReadCodeEvent", dec(number));
  return eventOf("utReadCodeEvent", number, event);
}
int ScriptDlgEngine::utReadSeqHitCount(uint32_t number, uint32_t* count) {
  KZ_SCRIPTED("utReadSeqHitCount", dec(number));
  *count = 0;
  store("utReadSeqHitCount", count, 1);
  return 0;
}
int ScriptDlgEngine::utSetCodeEvent(const uint32_t* event) {
  KZ_SCRIPTED("utSetCodeEvent", hexWords(event, kDlgEventWords));
  return 0;
}
int ScriptDlgEngine::utCancelCodeEvents(uint32_t n, const uint32_t* numbers) {
  KZ_SCRIPTED("utCancelCodeEvents", dec(n) + " " + hexWords(numbers, n));
  return 0;
}
int ScriptDlgEngine::utEnableCodeEvents(uint32_t n, const uint32_t* numbers) {
  KZ_SCRIPTED("utEnableCodeEvents", dec(n) + " " + hexWords(numbers, n));
  return 0;
}
int ScriptDlgEngine::utDisableCodeEvents(uint32_t n, const uint32_t* numbers) {
  KZ_SCRIPTED("utDisableCodeEvents", dec(n) + " " + hexWords(numbers, n));
  return 0;
}
// An event's read: out's record for the event its word 1 numbers, none
// (1) for the others.
int ScriptDlgEngine::eventOf(const std::string& name, uint32_t number, uint32_t* event) {
  const auto it = outs_.find(name);
  if (it == outs_.end() || it->second.size() < 2 || it->second[1] != number) return 1;
  std::fill(event, event + kDlgEventWords, 0u);
  store(name, event, kDlgEventWords);
  return 0;
}

// ---- Event slots ----

// Event breaks and triggers: answers and the log only (none kept; the
// triggers are out's records).
int ScriptDlgEngine::ubGetEventBreakCount() {
  KZ_SCRIPTED("ubGetEventBreakCount", "");
  return 0;
}
int ScriptDlgEngine::ubGetFreeEventBreakSlots() {
  KZ_SCRIPTED("ubGetFreeEventBreakSlots", "");
  return kFreeSlots;
}
int ScriptDlgEngine::ubGetEventBreaks(uint32_t n, uint32_t*) {
  KZ_SCRIPTED("ubGetEventBreaks", dec(n));
  return -1;
}
int ScriptDlgEngine::ubSetEventBreak(const uint32_t* record) {
  KZ_SCRIPTED("ubSetEventBreak", hexWords(record, kDlgEventBreakWords));
  return 0;
}
int ScriptDlgEngine::ubCancelEventBreak(const uint32_t* record) {
  KZ_SCRIPTED("ubCancelEventBreak", hexWords(record + 1, 3));
  return 0;
}
int ScriptDlgEngine::ubEnableEventBreak(const uint32_t* record) {
  KZ_SCRIPTED("ubEnableEventBreak", hexWords(record + 1, 3));
  return 0;
}
int ScriptDlgEngine::ubDisableEventBreak(const uint32_t* record) {
  KZ_SCRIPTED("ubDisableEventBreak", hexWords(record + 1, 3));
  return 0;
}
// The sequencer: answers and the log only (no level kept; a level's
// words are out's, the same for every level; none without them).
int ScriptDlgEngine::utGetSeqEventCount() {
  KZ_SCRIPTED("utGetSeqEventCount", "");
  return 0;
}
int ScriptDlgEngine::utGetSeqEvents(uint32_t n, uint32_t*) {
  KZ_SCRIPTED("utGetSeqEvents", dec(n));
  return -1;
}
// The triggers: out's words as records of kDlgEventBreakWords (the last
// one padded with zeros), n at most; none (-1) without them.
int ScriptDlgEngine::triggerCount() const {
  const auto it = outs_.find("utGetTraceTriggers");
  return it == outs_.end() ? 0 : int((it->second.size() + kDlgEventBreakWords - 1) / kDlgEventBreakWords);
}
int ScriptDlgEngine::utGetTraceTriggerCount() {
  KZ_SCRIPTED("utGetTraceTriggerCount", "");
  return triggerCount();
}
int ScriptDlgEngine::utGetTraceTriggers(uint32_t n, uint32_t* records) {
  KZ_SCRIPTED("utGetTraceTriggers", dec(n));
  const size_t count = std::min<size_t>(n, size_t(triggerCount()));
  if (!count) return -1;
  std::fill(records, records + count * kDlgEventBreakWords, 0u);
  store("utGetTraceTriggers", records, count * kDlgEventBreakWords);
  return 0;
}
int ScriptDlgEngine::utGetSeqLevel(uint32_t level, uint32_t* record, int* state) {
  KZ_SCRIPTED("utGetSeqLevel", dec(level));
  if (!outs_.count("utGetSeqLevel")) return -1;
  std::fill(record, record + kDlgSeqWords, 0u);
  store("utGetSeqLevel", record, kDlgSeqWords);
  if (state) *state = 1;
  return 0;
}
int ScriptDlgEngine::utGetFreeEventSlots() {
  KZ_SCRIPTED("utGetFreeEventSlots", "");
  return kFreeSlots;
}
int ScriptDlgEngine::utCancelSeqEvent(const uint32_t* record) {
  KZ_SCRIPTED("utCancelSeqEvent", dec(record[1]) + " " + hexWords(record + 3, 3));
  return 0;
}
int ScriptDlgEngine::utCancelTraceTrigger(const uint32_t* record) {
  KZ_SCRIPTED("utCancelTraceTrigger", dec(record[1]) + " " + hexWords(record + 4, 3));
  return 0;
}
int ScriptDlgEngine::utSetTraceTrigger(const uint32_t* record) {
  KZ_SCRIPTED("utSetTraceTrigger", hexWords(record, kDlgEventBreakWords));
  return 0;
}
int ScriptDlgEngine::utDisableTraceTrigger(const uint32_t* record) {
  KZ_SCRIPTED("utDisableTraceTrigger", dec(record[1]) + " " + hexWords(record + 4, 3));
  return 0;
}
int ScriptDlgEngine::utClearSequence() {
  KZ_SCRIPTED("utClearSequence", "");
  return 0;
}
int ScriptDlgEngine::utSetSequence(uint32_t levels, const uint32_t* const* levelRecords, const uint32_t* restart) {
  std::string args = dec(levels);
  for (uint32_t i = 0; i < levels && i < 3; ++i) args += " " + hexWords(levelRecords[i], kDlgSeqWords);
  args += restart ? " " + hexWords(restart, kDlgSeqWords) : " none";
  KZ_SCRIPTED("utSetSequence", args);
  return 0;
}
int ScriptDlgEngine::utEnableSequence(int on) {
  KZ_SCRIPTED("utEnableSequence", dec(on));
  return 0;
}
int ScriptDlgEngine::utGetFreeSeqSlots() {
  KZ_SCRIPTED("utGetFreeSeqSlots", "");
  return kFreeSlots;
}
int ScriptDlgEngine::utGetSeqLevelEvent(uint32_t level, uint32_t*, int*) {
  KZ_SCRIPTED("utGetSeqLevelEvent", dec(level));
  return -1;
}
int ScriptDlgEngine::utApplySequence(uint32_t levels, const uint32_t* slotList, uint32_t resetSlot, int enable) {
  KZ_SCRIPTED("utApplySequence", dec(levels) + " " + hexWords(slotList, levels) + " " + dec(resetSlot) + " " + dec(enable));
  return 0;
}

// ---- ROM areas ----

// Answers and the log only: no area unless answered (an area's words,
// channel, state and address, are out's).
int ScriptDlgEngine::ubGetRomCollectionMax() {
  KZ_SCRIPTED("ubGetRomCollectionMax", "");
  return 0;
}
int ScriptDlgEngine::ubReadRomCollection(int n, uint32_t* channel, uint32_t* state, uint32_t* address) {
  KZ_SCRIPTED("ubReadRomCollection", dec(n));
  uint32_t w[3] = {uint32_t(n), 0, 0};
  store("ubReadRomCollection", w, 3);
  *channel = w[0], *state = w[1], *address = w[2];
  return 0;
}
uint32_t ScriptDlgEngine::ubGetRomCollectionState(int n) {
  if (const auto scripted = call("ubGetRomCollectionState", dec(n))) return uint32_t(*scripted);
  return 0;
}
void ScriptDlgEngine::ubSetRomCollectionState(int n, uint32_t state) {
  call("ubSetRomCollectionState", dec(n) + " " + dec(state));
}

// ---- The environment sheet's target calls ----

// Answers, the log and failures on request only: a read answers out's
// words (its defaults without them), a set is logged; nothing is kept.
bool ScriptDlgEngine::words(const std::string& name, uint32_t* w, size_t count) {
  if (!outs_.count(name)) return false;
  store(name, w, count);
  return true;
}

#define KZ_READ(name, defaultWord)    \
  int ScriptDlgEngine::name(uint32_t* w) { \
    KZ_SCRIPTED(#name, "");           \
    *w = defaultWord;                 \
    words(#name, w, 1);               \
    return 0;                         \
  }
#define KZ_SET(name)                       \
  int ScriptDlgEngine::name(uint32_t v) { \
    KZ_SCRIPTED(#name, dec(v));            \
    return 0;                              \
  }
#define KZ_PLAIN(name)          \
  int ScriptDlgEngine::name() { \
    KZ_SCRIPTED(#name, "");     \
    return 0;                   \
  }

uint32_t ScriptDlgEngine::GetDsuVersion() {
  if (const auto scripted = call("GetDsuVersion", "")) return uint32_t(*scripted);
  return 0;
}
int ScriptDlgEngine::PqdiKZEnvCheckExtTraceW(uint32_t* answer) {
  KZ_SCRIPTED("PqdiKZEnvCheckExtTraceW", "");
  *answer = 0;
  words("PqdiKZEnvCheckExtTraceW", answer, 1);
  return 0;
}
uint32_t ScriptDlgEngine::PqdiArchWord3() {
  if (const auto scripted = call("PqdiArchWord3", "")) return uint32_t(*scripted);
  return 32;
}
int ScriptDlgEngine::ueGetAddressBits() {
  KZ_SCRIPTED("ueGetAddressBits", "");
  return 32;
}
KZ_READ(utReadEventMode, eventMode_)
int ScriptDlgEngine::ueHasWatchdogControl() {
  KZ_SCRIPTED("ueHasWatchdogControl", "");
  return ueChipHasWatchdog(chip_);
}
KZ_READ(ueReadWatchdogRaw, 1)
int ScriptDlgEngine::ueSetWatchdogRaw(int on) {
  KZ_SCRIPTED("ueSetWatchdogRaw", dec(on));
  return 0;
}
int ScriptDlgEngine::SetConditionMode(uint32_t mode) {
  KZ_SCRIPTED("SetConditionMode", dec(mode));
  return 0;
}
void ScriptDlgEngine::ueUpdateConditionCmdCaps() { call("ueUpdateConditionCmdCaps", ""); }
KZ_READ(ueReadAlignMode, 0)
KZ_SET(ueSetAlignMode)
int ScriptDlgEngine::ReadRfcr(uint32_t* on, uint32_t* execute, uint32_t* breakTime) {
  KZ_SCRIPTED("ReadRfcr", "");
  uint32_t w[3] = {0, 0, 0};
  words("ReadRfcr", w, 3);
  *on = w[0], *execute = w[1], *breakTime = w[2];
  return 0;
}
int ScriptDlgEngine::SetRfcr(uint32_t on, uint32_t execute, uint32_t breakTime) {
  KZ_SCRIPTED("SetRfcr", dec(on) + " " + hexOf(&execute, 1) + " " + hexOf(&breakTime, 1));
  return 0;
}
uint32_t ScriptDlgEngine::utGetSourceDisplay() {
  if (const auto scripted = call("utGetSourceDisplay", "")) return uint32_t(*scripted);
  return 1;
}
KZ_SET(utSetSourceDisplay)
KZ_SET(PqdiKZMemSetRealtimeMonFlagW)

// ---- The memory map ----

int ScriptDlgEngine::umReadMapArea(std::vector<UmMapArea>* areas) {
  areas->clear();
  KZ_SCRIPTED("umReadMapArea", "");
  return 0;
}
int ScriptDlgEngine::umSetMapArea(UmMapArea* area) {
  KZ_SCRIPTED("umSetMapArea", hexOf(area, 7));
  return 0;
}
int ScriptDlgEngine::umClearMapArea(uint32_t mode, UmMapArea* area) {
  KZ_SCRIPTED("umClearMapArea", dec(mode) + (area ? " " + hexOf(area, 7) : std::string()));
  return 0;
}
uint32_t ScriptDlgEngine::EnvGetItemWord(int list) {
  if (const auto scripted = call("EnvGetItemWord", dec(list))) return uint32_t(*scripted);
  return 0;
}
int ScriptDlgEngine::EnvGetItemBlock(uint32_t index, UmMapArea*, int list) {
  KZ_SCRIPTED("EnvGetItemBlock", dec(index) + " " + dec(list));
  return -1;
}

// ---- Voltage and monitoring functions ----

void ScriptDlgEngine::AnlGetTwoRanges(double* high, double* low) {
  call("AnlGetTwoRanges", "");
  *high = *low = 0;
}
void ScriptDlgEngine::AnlSetPair152(double low) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", low);
  call("AnlSetPair152", text);
}
int ScriptDlgEngine::ueGetMonitorChoiceCount() {
  KZ_SCRIPTED("ueGetMonitorChoiceCount", "");
  return 0;
}
int ScriptDlgEngine::ueGetMonitorChoiceName(int n, std::string* name) {
  name->clear();
  KZ_SCRIPTED("ueGetMonitorChoiceName", dec(n));
  return refuse(6);
}
int ScriptDlgEngine::ueGetMonitorChoice() {
  KZ_SCRIPTED("ueGetMonitorChoice", "");
  return 0;
}
int ScriptDlgEngine::ueSelectMonitorChoice(int n) {
  KZ_SCRIPTED("ueSelectMonitorChoice", dec(n));
  return 0;
}
void ScriptDlgEngine::WinMgrRefreshKind(uint32_t kind) { call("WinMgrRefreshKind", hexOf(&kind, 1)); }

// ---- Kernel breaks ----

int ScriptDlgEngine::HasDispatchBreakSupport() {
  KZ_SCRIPTED("HasDispatchBreakSupport", "");
  return 0;
}
int ScriptDlgEngine::HasSysCallBreakSupport() {
  KZ_SCRIPTED("HasSysCallBreakSupport", "");
  return 0;
}
// A kept break's two words are out's (none kept without them: 4).
int ScriptDlgEngine::getKernel(const char* name, uint16_t* a, uint16_t* b) {
  uint32_t words[2] = {0, 0};
  store(name, words, 2);
  *a = uint16_t(words[0]), *b = uint16_t(words[1]);
  KZ_SCRIPTED(name, "");
  return outs_.count(name) ? 0 : 4;
}
int ScriptDlgEngine::isKernelSet(const char* name, int32_t* state) {
  *state = 0;
  KZ_SCRIPTED(name, "");
  return 4;
}
int ScriptDlgEngine::ubGetDispatchBreak(uint16_t* f, uint16_t* t) { return getKernel("ubGetDispatchBreak", f, t); }
int ScriptDlgEngine::ubIsDispatchBreakSet(int32_t* state) { return isKernelSet("ubIsDispatchBreakSet", state); }
int ScriptDlgEngine::ubSetDispatchBreak(uint16_t f, uint16_t t) {
  KZ_SCRIPTED("ubSetDispatchBreak", dec(f) + " " + dec(t));
  return 0;
}
int ScriptDlgEngine::ubEnableDispatchBreak() {
  KZ_SCRIPTED("ubEnableDispatchBreak", "");
  return 0;
}
int ScriptDlgEngine::ubDisableDispatchBreak() {
  KZ_SCRIPTED("ubDisableDispatchBreak", "");
  return 0;
}
int ScriptDlgEngine::ubGetSysCallBreak(uint16_t* c, uint16_t* t) { return getKernel("ubGetSysCallBreak", c, t); }
int ScriptDlgEngine::ubIsSysCallBreakSet(int32_t* state) { return isKernelSet("ubIsSysCallBreakSet", state); }
int ScriptDlgEngine::ubSetSysCallBreak(uint16_t c, uint16_t t) {
  KZ_SCRIPTED("ubSetSysCallBreak", dec(c) + " " + dec(t));
  return 0;
}
int ScriptDlgEngine::ubEnableSysCallBreak() {
  KZ_SCRIPTED("ubEnableSysCallBreak", "");
  return 0;
}
int ScriptDlgEngine::ubDisableSysCallBreak() {
  KZ_SCRIPTED("ubDisableSysCallBreak", "");
  return 0;
}
// The system-call table is the kernel's own; the look-up is logged.
uint16_t ScriptDlgEngine::uoFindSysCall(const char* name) {
  call("uoFindSysCall", name ? name : "");
  return DlgEngine::uoFindSysCall(name);
}
// ---- Event lists ----

// The event lists' texts are the engine's own.
int ScriptDlgEngine::utFormatEventHeader(int data, char* buffer, uint32_t size) {
  KZ_SCRIPTED("utFormatEventHeader", dec(data));
  return ProductionDlgEngine().utFormatEventHeader(data, buffer, size);
}
int ScriptDlgEngine::utFormatCodeEvent(const uint32_t* e, char* buffer, uint32_t size) {
  KZ_SCRIPTED("utFormatCodeEvent", dec(e[1]));
  return ProductionDlgEngine().utFormatCodeEvent(e, buffer, size);
}
// The event modes are answers (out's word, else 0); a set is logged only.
int ScriptDlgEngine::utReadCodeEventMode(uint32_t* mode) {
  *mode = 0;
  store("utReadCodeEventMode", mode, 1);
  KZ_SCRIPTED("utReadCodeEventMode", "");
  return 0;
}
int ScriptDlgEngine::utSetCodeEventMode(uint32_t mode) {
  KZ_SCRIPTED("utSetCodeEventMode", dec(mode));
  return 0;
}

int ScriptDlgEngine::utGetDataEventMax() {
  KZ_SCRIPTED("utGetDataEventMax", "");
  return kEventMax;
}
int ScriptDlgEngine::utReadDataEvent(uint32_t number, uint32_t* event) {
  KZ_SCRIPTED("utReadDataEvent", dec(number));
  return eventOf("utReadDataEvent", number, event);
}
int ScriptDlgEngine::utFormatDataEvent(const uint32_t* e, char* buffer, uint32_t size) {
  KZ_SCRIPTED("utFormatDataEvent", dec(e[1]));
  return ProductionDlgEngine().utFormatDataEvent(e, buffer, size);
}
int ScriptDlgEngine::utSetDataEvent(const uint32_t* event) {
  KZ_SCRIPTED("utSetDataEvent", hexWords(event, kDlgEventWords));
  return 0;
}
int ScriptDlgEngine::utCancelDataEvents(uint32_t n, const uint32_t* numbers) {
  KZ_SCRIPTED("utCancelDataEvents", dec(n) + " " + hexWords(numbers, n));
  return 0;
}
int ScriptDlgEngine::utReadDataEventMode(uint32_t* mode) {
  *mode = 0;
  store("utReadDataEventMode", mode, 1);
  KZ_SCRIPTED("utReadDataEventMode", "");
  return 0;
}
int ScriptDlgEngine::utSetDataEventMode(uint32_t mode) {
  KZ_SCRIPTED("utSetDataEventMode", dec(mode));
  return 0;
}
// The parts of a data event: out's words, else the engine's for the
// scripted chip.
int ScriptDlgEngine::utGetEventCapabilities(uint32_t* event) {
  KZ_SCRIPTED("utGetEventCapabilities", "");
  std::fill(event, event + kDlgEventWords, 0u);
  if (outs_.count("utGetEventCapabilities")) return store("utGetEventCapabilities", event, kDlgEventWords), 0;
  if (utEventCapabilitiesOf(chip_ & 0xFFF, event) != 0) return refuse(kErrNoUnit);
  return 0;
}

// ---- Trace, run mode, task trace ----

// The trace kind is the engine's for the scripted type and chip; the other
// trace calls are answers (out's words) and the log.
int ScriptDlgEngine::utGetTraceKind() {
  KZ_SCRIPTED("utGetTraceKind", "");
  return utTraceKindOf(type_, chip_);
}
KZ_PLAIN(utIsTraceOn)
int ScriptDlgEngine::utSetTraceControl(int on) {
  KZ_SCRIPTED("utSetTraceControl", dec(on));
  return 0;
}
uint32_t ScriptDlgEngine::utGetBufferFullMode() {
  if (const auto scripted = call("utGetBufferFullMode", "")) return uint32_t(*scripted);
  return 0;
}
KZ_SET(utSetBufferFullMode)
KZ_PLAIN(utHasTriggerMode)
KZ_PLAIN(utIsTriggerModeOn)
KZ_SET(utSetTriggerMode)
// No run mode without out's word (the simulator's answer).
int ScriptDlgEngine::ugReadRunMode(uint32_t* mode) {
  KZ_SCRIPTED("ugReadRunMode", "");
  *mode = 0;
  return words("ugReadRunMode", mode, 1) ? 0 : -1;
}
KZ_READ(PqdiKZEnvCheckCableConnectionW, 0)
int ScriptDlgEngine::uoTrcIsEnabled(int* on) {
  KZ_SCRIPTED("uoTrcIsEnabled", "");
  *on = 0;
  return 0;
}
int ScriptDlgEngine::uoTrcEnable(int on) {
  KZ_SCRIPTED("uoTrcEnable", dec(on));
  return 0;
}
int ScriptDlgEngine::uoTrcReadId(uint16_t* id) {
  KZ_SCRIPTED("uoTrcReadId", "");
  *id = 0;
  return 0;
}
int ScriptDlgEngine::uoTrcSetId(uint16_t id) {
  KZ_SCRIPTED("uoTrcSetId", dec(id));
  return 0;
}
int ScriptDlgEngine::utReadDataArea(TargetAddress* address, uint32_t* mask, uint32_t* access) {
  KZ_SCRIPTED("utReadDataArea", "");
  *address = at(0);
  *mask = *access = 0;
  return 0;
}
int ScriptDlgEngine::utSetDataArea(const TargetAddress* address, uint32_t mask, uint32_t access) {
  KZ_SCRIPTED("utSetDataArea", hexOf(address, 3) + " " + dec(mask) + " " + dec(access));
  return 0;
}
// ---- Performance measurement ----

// Answers and the log only: the mode, the timer scale, a count and the
// times are out's words (0 without them); the classes are out's triples
// (lower, upper, count); an event's record is out's code record, the same
// for every number (none without it).
int ScriptDlgEngine::pfmGetMode(uint32_t* mode) {
  KZ_SCRIPTED("pfmGetMode", "");
  *mode = 0;
  store("pfmGetMode", mode, 1);
  return 0;
}
int ScriptDlgEngine::pfmSetMode(uint32_t mode) {
  KZ_SCRIPTED("pfmSetMode", dec(mode));
  return 0;
}
int ScriptDlgEngine::upGetTimeUnitText(uint32_t* scale) {
  KZ_SCRIPTED("upGetTimeUnitText", "");
  *scale = 0;
  store("upGetTimeUnitText", scale, 1);
  return 0;
}
int ScriptDlgEngine::upFormatTimeValue(uint32_t scale, char* buffer, uint32_t size) {
  KZ_SCRIPTED("upFormatTimeValue", dec(scale));
  return ProductionDlgEngine().upFormatTimeValue(scale, buffer, size);
}
int ScriptDlgEngine::utGetExtCodeEventMax() {
  KZ_SCRIPTED("utGetExtCodeEventMax", "");
  return 0;
}
int ScriptDlgEngine::pfmReadItem(uint32_t event, uint32_t* count) {
  KZ_SCRIPTED("pfmReadItem", dec(event));
  *count = 0;
  store("pfmReadItem", count, 1);
  return 0;
}
int ScriptDlgEngine::pfmReadTimes(uint32_t event, double* minimum, double* maximum, double* average, uint32_t* count,
                                  uint32_t* overflow) {
  KZ_SCRIPTED("pfmReadTimes", dec(event));
  uint32_t w[4] = {};
  store("pfmReadTimes", w, 4);
  *minimum = w[0], *maximum = w[1], *average = w[2], *count = w[3], *overflow = 0;
  return 0;
}
int ScriptDlgEngine::pfmApplySetting(uint32_t classMode, uint32_t event, double first, double limit, double width,
                                     uint32_t* classCount) {
  char args[160];
  std::snprintf(args, sizeof args, "%u %u %.0f %.0f %.0f", classMode, event, first, limit, width);
  KZ_SCRIPTED("pfmApplySetting", args);
  const auto it = outs_.find("pfmReadSetting");
  *classCount = it == outs_.end() ? 0 : uint32_t(it->second.size() / 3);
  return 0;
}
int ScriptDlgEngine::pfmReadSetting(uint32_t classMode, uint32_t event, double first, double limit, double width,
                                    uint32_t* classCount, double* lower, double* upper, uint32_t* counts) {
  char args[160];
  std::snprintf(args, sizeof args, "%u %u %.0f %.0f %.0f", classMode, event, first, limit, width);
  KZ_SCRIPTED("pfmReadSetting", args);
  const auto it = outs_.find("pfmReadSetting");
  const size_t n = it == outs_.end() ? 0 : std::min<size_t>(*classCount, it->second.size() / 3);
  for (size_t i = 0; i < n; ++i)
    lower[i] = it->second[3 * i], upper[i] = it->second[3 * i + 1], counts[i] = it->second[3 * i + 2];
  *classCount = uint32_t(n);
  return 0;
}
// A time in the engine's form, in the answered timer scale.
std::string ScriptDlgEngine::pfmFormatTime(double time) {
  uint32_t scale = 0;
  store("upGetTimeUnitText", &scale, 1);
  char text[64] = {};
  pfmFormatTimeIn(text, time, scale);
  return text;
}

int ScriptDlgEngine::utGetEvent(uint32_t number, uint32_t* code, uint32_t* data, uint32_t* type) {
  KZ_SCRIPTED("utGetEvent", dec(number));
  if (!outs_.count("utGetEvent")) return 3;
  if (code) std::fill(code, code + kDlgEventWords, 0u), store("utGetEvent", code, kDlgEventWords);
  if (data) std::fill(data, data + kDlgEventWords, 0u);
  if (type) *type = 1;
  return 0;
}
int ScriptDlgEngine::utDefineEvent(const uint32_t* code, const uint32_t* data) {
  const uint32_t* e = code ? code : data;
  KZ_SCRIPTED("utDefineEvent", std::string(code ? "code " : "data ") + hexWords(e, kDlgEventWords));
  return 0;
}
int ScriptDlgEngine::utMatchEvent(const uint32_t* code, const uint32_t* data) {
  const uint32_t* e = code ? code : data;
  KZ_SCRIPTED("utMatchEvent", std::string(code ? "code " : "data ") + dec(e ? e[1] : 0));
  return 0;
}

KZ_READ(utReadBufferFullTrace, 0)
KZ_SET(utSetBufferFullTrace)
// No range without out's three words.
int ScriptDlgEngine::utGetDataTraceArea(TargetAddress* address, uint32_t* mask, uint32_t* flags) {
  KZ_SCRIPTED("utGetDataTraceArea", "");
  uint32_t w[3] = {0, 0, 0};
  if (!words("utGetDataTraceArea", w, 3)) return -1;
  *address = at(w[0]);
  *mask = w[1], *flags = w[2];
  return 0;
}
int ScriptDlgEngine::utSetDataTraceArea(const TargetAddress* address, uint32_t mask, uint32_t flags) {
  KZ_SCRIPTED("utSetDataTraceArea", hexOf(address, 3) + " " + hexWords(&mask, 1) + " " + dec(flags));
  return 0;
}
KZ_PLAIN(utClearDataTraceArea)

// ---- The emulation and event pages ----

namespace {
int32_t signedOf(uint32_t n) { return int32_t(n); }
}  // namespace

KZ_READ(ueReadVerify, 1)
KZ_SET(ueSetVerify)
KZ_READ(ueReadTrigMode, 0)
KZ_SET(ueSetTrigMode)
int ScriptDlgEngine::ugReadTraceInfoMcu(uint32_t* internal, uint32_t* external) {
  KZ_SCRIPTED("ugReadTraceInfoMcu", "");
  uint32_t w[2] = {1, 0};
  words("ugReadTraceInfoMcu", w, 2);
  *internal = w[0], *external = w[1];
  return 0;
}
uint32_t ScriptDlgEngine::ugGetRunModeOption() {
  if (const auto scripted = call("ugGetRunModeOption", "")) return uint32_t(*scripted);
  return 0;
}
KZ_SET(ugSetRunMode)
KZ_PLAIN(upClearTimer)
KZ_PLAIN(ueCheckICache)
KZ_PLAIN(ueCheckDCache)
KZ_PLAIN(ueCheckResource)
// The cache reads answer 1 when they read the word, as the engine's do.
int ScriptDlgEngine::ueReadICache(uint32_t* on) {
  KZ_SCRIPTED("ueReadICache", "");
  *on = 1;
  words("ueReadICache", on, 1);
  return 1;
}
KZ_SET(ueSetICache)
int ScriptDlgEngine::ueReadDCache(uint32_t* on) {
  KZ_SCRIPTED("ueReadDCache", "");
  *on = 1;
  words("ueReadDCache", on, 1);
  return 1;
}
KZ_SET(ueSetDCache)
KZ_READ(ueReadResource, 1)
KZ_SET(ueSetResource)
KZ_PLAIN(ueGetMonitorFunction)
int ScriptDlgEngine::utCancelExtCodeEvents(uint32_t n, const uint32_t*) {
  KZ_SCRIPTED("utCancelExtCodeEvents", dec(signedOf(n)));
  return 0;
}
int ScriptDlgEngine::utCancelExtDataEvents(uint32_t n, const uint32_t*) {
  KZ_SCRIPTED("utCancelExtDataEvents", dec(signedOf(n)));
  return 0;
}
int ScriptDlgEngine::utSetEventMode(uint32_t mode) {
  KZ_SCRIPTED("utSetEventMode", dec(mode));
  return 0;
}
KZ_PLAIN(utResetTraceSettings)
KZ_PLAIN(utRestoreEvents)
KZ_PLAIN(utRestoreTraceSettings)
KZ_PLAIN(utRestoreEventUses)
void ScriptDlgEngine::WinMgrCloseKind(uint32_t kind) { call("WinMgrCloseKind", hexOf(&kind, 1)); }
void ScriptDlgEngine::WinMgrSendToKind(uint32_t kind) { call("WinMgrSendToKind", hexOf(&kind, 1)); }

// ---- External memory, real-time areas, clock ----

void ScriptDlgEngine::ueGetEmlMemorySetting(uint32_t setting[4]) {
  call("ueGetEmlMemorySetting", "");
  const uint32_t none[4] = {0, 1, 0, 0};
  std::copy_n(none, 4, setting);
  words("ueGetEmlMemorySetting", setting, 4);
}
void ScriptDlgEngine::ueSetEmlMemorySetting(const uint32_t setting[4]) {
  call("ueSetEmlMemorySetting", hexWords(setting, 4));
}
KZ_PLAIN(ueApplyEmlMemory)
KZ_PLAIN(PqdiKZEnvGetKZexInfoW)
// The real-time areas' count and texts are the engine's own.
int ScriptDlgEngine::ueGetRealtimeAreaCount() {
  KZ_SCRIPTED("ueGetRealtimeAreaCount", "");
  return ProductionDlgEngine().ueGetRealtimeAreaCount();
}
int ScriptDlgEngine::ueFormatRealtimeHeader(std::string* text) {
  KZ_SCRIPTED("ueFormatRealtimeHeader", "");
  return ProductionDlgEngine().ueFormatRealtimeHeader(text);
}
int ScriptDlgEngine::ueReadRealtimeMonMap(TargetAddress* start, uint32_t area) {
  KZ_SCRIPTED("ueReadRealtimeMonMap", dec(area));
  *start = at(0xFFFFFFFFu);
  return 0;
}
int ScriptDlgEngine::ueFormatRealtimeArea(uint32_t area, const TargetAddress* start, std::string* text) {
  KZ_SCRIPTED("ueFormatRealtimeArea", dec(area));
  return ProductionDlgEngine().ueFormatRealtimeArea(area, start, text);
}
int ScriptDlgEngine::ueSetRealtimeMonMap(const TargetAddress* start, uint32_t area) {
  KZ_SCRIPTED("ueSetRealtimeMonMap", hexOf(start, 3) + " " + dec(area));
  return 0;
}
KZ_SET(PqdiKZMemSetKeepFlagW)
uint32_t ScriptDlgEngine::umReadMemory(const TargetAddress* address, uint32_t unit, uint32_t count, void* buffer) {
  if (const auto scripted = call("umReadMemory", hexOf(address, 3) + " " + dec(unit) + " " + dec(count)))
    return uint32_t(*scripted);
  std::memset(buffer, 0, size_t(unit) * count);
  return count;
}
// No clock kept: the environment's read fails.
int ScriptDlgEngine::GetCpuClock(uint32_t*) {
  KZ_SCRIPTED("GetCpuClock", "");
  return -1;
}
void ScriptDlgEngine::SetCpuClock(uint32_t clock) { call("SetCpuClock", dec(clock)); }
uint32_t ScriptDlgEngine::GetStoredClock() {
  if (const auto scripted = call("GetStoredClock", "")) return uint32_t(*scripted);
  return 0;
}
uint32_t ScriptDlgEngine::GetStoredAutoWait() {
  if (const auto scripted = call("GetStoredAutoWait", "")) return uint32_t(*scripted);
  return 0;
}
KZ_READ(ueReadAutoWait, 0)
KZ_SET(ueApplyAutoWait)

// ---- Access sizes and inaccessible areas ----

namespace {
std::string rangeText(const PqdiRange* r) {
  char b[32];
  std::snprintf(b, sizeof b, "%08x..%08x", r->start.offset, r->end);
  return b;
}
}  // namespace

// No area: the reads answer 0 (none at n).
int ScriptDlgEngine::ueGetAccessBusWidth2(int32_t n, PqdiRange*, uint32_t*) {
  if (const auto scripted = call("ueGetAccessBusWidth2", dec(n))) return *scripted;
  return 0;
}
int ScriptDlgEngine::ueSetAccessBusWidth2(const PqdiRange* area, uint32_t size) {
  KZ_SCRIPTED("ueSetAccessBusWidth2", rangeText(area) + " " + dec(size));
  return 0;
}
int ScriptDlgEngine::ueClearAccessBusWidth2(int32_t n) {
  KZ_SCRIPTED("ueClearAccessBusWidth2", dec(n));
  return 0;
}
int ScriptDlgEngine::ueGetInaccessibleArea(int32_t n, PqdiRange*, uint32_t*) {
  if (const auto scripted = call("ueGetInaccessibleArea", dec(n))) return *scripted;
  return 0;
}
KZ_PLAIN(ueInitInaccessibleAreas)
int ScriptDlgEngine::ueSetInaccessibleArea(const PqdiRange* area, uint32_t attribute) {
  KZ_SCRIPTED("ueSetInaccessibleArea", rangeText(area) + " " + dec(attribute));
  return 0;
}
KZ_PLAIN(PqdiChangeInfGetMemoryW)

#undef KZ_READ
#undef KZ_SET
#undef KZ_PLAIN
#undef KZ_SCRIPTED
