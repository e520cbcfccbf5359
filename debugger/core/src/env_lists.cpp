// The break and event list lines of the environment settings: written from
// the engine's tables, re-created in the engine from the file or from the
// snapshot image. A break's line names its symbol, so that a rebuilt
// program gets the break at the symbol's new address.
#include <cstring>
#include <string>
#include <vector>

#include "env_calls.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/env_setting.h"
#include "kzdbg/setup_lines.h"
#include "kzdbg/setup_text.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/events.h"
#include "run/vectors.h"

namespace {

constexpr int kMaxList = 4096;

std::string fmtKey(const char* stem, int index) { return stem + std::to_string(index); }

uint32_t* wordsOf(UbBreakRecord& r) { return reinterpret_cast<uint32_t*>(&r); }

// Deletes the numbered keys from index n on while they exist.
void deleteFrom(CSetupBase& s, const char* stem, int n) {
  for (; n < kMaxList; ++n) {
    const std::string k = fmtKey(stem, n);
    if (!s.RawFind(k.c_str(), nullptr)) return;
    s.DeleteKey(k.c_str());
  }
}

bool emulator(int type) { return type == kDebEmulator; }
bool stubMcu(int type) { return emulator(type) && ueIsStubMcu() != 0; }

SetupLineForm codeBreakForm(int type) { return stubMcu(type) ? SetupLineForm::CodeBreakStub : SetupLineForm::CodeBreak; }

// The data-break form of the target; false for an emulator without the
// extra events, which keeps no data-break lines.
bool dataBreakForm(int type, SetupLineForm* form) {
  if (!emulator(type)) {
    *form = SetupLineForm::DataBreakPlain;
    return true;
  }
  if (!envcall::extraEvents()) return false;
  *form = stubMcu(type) ? SetupLineForm::DataBreakStub : SetupLineForm::DataBreak;
  return true;
}

// A line's address follows its symbol when the symbol evaluates.
void followSymbol(const std::string& symbol, TargetAddress* address) { SetupResolveSymbolText(symbol, address); }

}  // namespace

// ---- Loading ----------------------------------------------------------------------------------

void CEnvSetting::createBreakLists() {
  const int type = debugType();
  SetSection("Break Environment");
  std::string text, symbol;

  // The break condition of a stub MCU, in the form its companion names.
  if (stubMcu(type)) {
    const int32_t form = ReadInt("BreakConditionAttr");
    uint32_t w[16] = {};
    if ((form == 0 || form == 1) && ReadString("BreakCondition", &text) == 0 &&
        SetupParseLine(form ? SetupLineForm::Condition1 : SetupLineForm::Condition0, text, w)) {
      UbCondition c;
      SetupConditionFromWords(w, &c);
      ubAddCondition(&c);
    }
  }

  // Code breaks up to the first line that is missing, malformed or refused.
  const SetupLineForm codeForm = codeBreakForm(type);
  for (int i = 0; i < kMaxList; ++i) {
    UbBreakRecord r{};
    if (ReadString(fmtKey("Code", i).c_str(), &text) != 0 || !SetupParseLine(codeForm, text, wordsOf(r), &symbol))
      break;
    r.enabled = r.enabled ? 1 : 0;
    r.hardware = r.hardware == 1 ? 1 : 0;
    if (r.hitCount[0] == 0) r.hitCount[0] = 1;
    r.conditionLink = r.conditionLink ? 1 : 0;
    followSymbol(symbol, &r.address);
    const int enabled = static_cast<int>(r.enabled);
    if (ubSetBreak(&r) != 0) break;
    if (!enabled) ubDisableBreak(&r.address);
  }

  SetupLineForm dataForm;
  if (dataBreakForm(type, &dataForm)) {
    for (int i = 0; i < kMaxList; ++i) {
      UbBreakRecord r{};
      if (ReadString(fmtKey("Data", i).c_str(), &text) != 0 || !SetupParseLine(dataForm, text, wordsOf(r), &symbol))
        break;
      r.enabled = r.enabled ? 1 : 0;
      r.access %= 4;
      if (r.access == 0) r.access = 3;
      if (r.hitCount[0] == 0) r.hitCount[0] = 1;
      r.conditionLink = r.conditionLink ? 1 : 0;
      if (dataForm == SetupLineForm::DataBreakPlain) {
        r.valueCompare = 0;
        r.dataSize = kUbSizeAny;
      } else {
        r.dataSize = ubSizeFromSetup(r.dataSize);
      }
      followSymbol(symbol, &r.address);
      const int enabled = static_cast<int>(r.enabled);
      const int set = emulator(type) ? ubSetDataBreakEx(&r, 0) : ubSetDataBreak(&r);
      if (set != 0) break;
      if (!enabled) ubDisableDataBreak(&r.address);
    }
  }

  if (envcall::extraEvents()) loadEventBreaks();

  // Events of the emulator: the modes, then every number that reads.
  const bool stub = stubMcu(type);
  int32_t mode = 0;
  auto readMode = [&](const char* key, int32_t* out) {
    if (ReadString(key, &text) != 0) return false;
    *out = ReadInt(key);
    return true;
  };
  if (utGetCodeEventMax() > 0) {
    if (readMode("EventCodeMode", &mode)) {
      if ((mode != 0 && mode != 1) || envcall::extraEvents()) mode = 0;
      utSetCodeEventMode(static_cast<uint32_t>(mode));
    }
    for (int n = 1; n <= utGetCodeEventMax(); ++n) {
      uint32_t e[kUtEventWords] = {};
      const SetupLineForm form = stub ? SetupLineForm::CodeEventStub : SetupLineForm::CodeEvent;
      if (ReadString(fmtKey("EventCode", n).c_str(), &text) != 0 || !SetupParseLine(form, text, e)) continue;
      for (int w : {UT_ENABLED, UT_HAS_ADDRESS, UT_HAS_MASK, UT_CONDITION}) e[w] = e[w] ? 1 : 0;
      if (e[UT_PASS] == 0) e[UT_PASS] = 1;
      utSetCodeEvent(e);
    }
  }
  if (utGetDataEventMax() > 0) {
    if (!readMode("EventDataMode", &mode)) mode = -1;
    else if (mode != 0 && mode != 1) mode = 0;
    utSetDataEventMode(static_cast<uint32_t>(mode));
    for (int n = 1; n <= utGetDataEventMax(); ++n) {
      uint32_t e[kUtEventWords] = {};
      const SetupLineForm form = stub ? SetupLineForm::DataEventStub : SetupLineForm::DataEvent;
      if (ReadString(fmtKey("EventData", n).c_str(), &text) != 0 || !SetupParseLine(form, text, e)) continue;
      for (int w : {int(UT_ENABLED), int(UT_HAS_ADDRESS), int(UT_HAS_MASK), int(UT_HAS_DATA), int(UT_HAS_DATA_MASK),
                    int(UT_NOT_EQUAL), 20, int(UT_CONDITION)})
        e[w] = e[w] ? 1 : 0;
      e[UT_ACCESS] %= 4;
      if (e[UT_ACCESS] == 0) e[UT_ACCESS] = 3;
      if (e[UT_SIZE] > 5) e[UT_SIZE] = 5;
      if (e[UT_PASS] == 0) e[UT_PASS] = 1;
      utSetDataEvent(e);
    }
  }
}

int CEnvSetting::LoadBreakSection() {
  const int type = debugType();
  SetSection("Break Environment");
  breakEnvFlag = ReadEnable("Flag", 1);
  if (!breakEnvFlag) return 0;
  if (emulator(type) && ueGetEnvOptionFlag()) {
    for (int i = 0; i < ubGetRomCollectionMax(); ++i)
      ubSetRomCollectionState(i, static_cast<uint32_t>(ReadEnable(fmtKey("RomCollection", i).c_str(), 0)));
  }
  std::string text;
  breakDebugFile.clear();
  if (ReadString("Debug File", &text) == 0) breakDebugFile = modulePathFromFile(text);
  // Lists of a named program wait until it is loaded.
  if (breakDebugFile.empty()) createBreakLists();
  reloadExtraEventLists();
  return 0;
}

int CEnvSetting::ReloadBreakSection(const char* debugFile) {
  const int type = debugType();
  // The breaks of the program before go, as with the delete-all commands.
  UbBreakRecord r{};
  for (int guard = 0; guard < kMaxList && ubGetBreak(0, &r) == 0; ++guard)
    if (ubDeleteBreak(&r.address) != 0) break;
  for (int guard = 0; guard < kMaxList && ubGetDataBreak(0, &r) == 0; ++guard)
    if (ubDeleteDataBreak(&r.address) != 0) break;
  ubResetConditions();
  if (emulator(type)) {
    std::vector<uint32_t> numbers;
    for (int n = 1; n <= utGetCodeEventMax(); ++n) numbers.push_back(static_cast<uint32_t>(n));
    if (!numbers.empty()) utCancelCodeEvents(static_cast<uint32_t>(numbers.size()), numbers.data());
    numbers.clear();
    for (int n = 1; n <= utGetDataEventMax(); ++n) numbers.push_back(static_cast<uint32_t>(n));
    if (!numbers.empty()) utCancelDataEvents(static_cast<uint32_t>(numbers.size()), numbers.data());
  }
  if (envcall::extraEvents()) eventBreaks.clear();
  if (!debugFile || SetupSameText(debugFile, breakDebugFile)) createBreakLists();
  reloadExtraEventLists();
  return 0;
}

// ---- Saving -----------------------------------------------------------------------------------

int CEnvSetting::SaveBreakLists(int withDebugFile) {
  const int type = debugType();
  SetSection("Break Environment");
  if (WriteEnable("Flag", breakEnvFlag) != 0) return -1;
  const int codeMax = utGetCodeEventMax(), dataMax = utGetDataEventMax();
  if (!breakEnvFlag && IsDirectMode()) {
    if (emulator(type) && ueGetEnvOptionFlag()) deleteFrom(*this, "RomCollection", 0);
    DeleteKey("Debug File");
    deleteFrom(*this, "Code", 0);
    deleteFrom(*this, "Data", 0);
    DeleteKey("EventCodeMode");
    for (int n = 1; n <= codeMax; ++n) DeleteKey(fmtKey("EventCode", n).c_str());
    DeleteKey("EventDataMode");
    for (int n = 1; n <= dataMax; ++n) DeleteKey(fmtKey("EventData", n).c_str());
    if (stubMcu(type)) {
      DeleteKey("BreakConditionAttr");
      DeleteKey("BreakCondition");
    }
    if (envcall::extraEvents()) deleteExtraEventLists();
    return 0;
  }
  int lines = 0;

  if (emulator(type) && ueGetEnvOptionFlag()) {
    const int max = ubGetRomCollectionMax();
    for (int i = 0; i < max; ++i)
      WriteEnable(fmtKey("RomCollection", i).c_str(), ubGetRomCollectionState(i) != 0);
    deleteFrom(*this, "RomCollection", max);
  }

  // Software breaks first, then those the target keeps in hardware.
  const SetupLineForm codeForm = codeBreakForm(type);
  const bool hardKinds = (ubGetBreakKindMask() & 2) != 0;
  int index = 0;
  for (int pass = 0; pass < (hardKinds ? 2 : 1); ++pass) {
    UbBreakRecord r{};
    for (int n = 0; n < kMaxList && ubGetBreak(n, &r) == 0; ++n) {
      if (hardKinds && (r.hardware != 0) != (pass == 1)) continue;
      WriteString(fmtKey("Code", index++).c_str(),
                  SetupFormatLine(codeForm, wordsOf(r), SetupSymbolText(r.address, true)));
    }
  }
  deleteFrom(*this, "Code", index);
  lines += index;

  SetupLineForm dataForm;
  if (dataBreakForm(type, &dataForm)) {
    // Disabled breaks too (the engine's count is of the enabled ones).
    int i = 0;
    UbBreakRecord r{};
    for (; i < kMaxList && ubGetDataBreak(i, &r) == 0; ++i) {
      r.dataSize = ubSizeToSetup(r.dataSize);
      WriteString(fmtKey("Data", i).c_str(), SetupFormatLine(dataForm, wordsOf(r), SetupSymbolText(r.address, true)));
    }
    deleteFrom(*this, "Data", i);
    lines += i;
  }

  const bool stub = stubMcu(type);
  auto saveEvents = [&](int max, const char* stem, const char* modeKey, SetupLineForm form,
                        int (*read)(uint32_t, uint32_t*), int (*readMode)(uint32_t*)) {
    for (int n = 1; n <= max; ++n) {
      uint32_t e[kUtEventWords] = {};
      const std::string k = fmtKey(stem, n);
      if (read(static_cast<uint32_t>(n), e) == 0) {
        TargetAddress a{e[UT_ADDRESS], e[UT_ADDRESS + 1], static_cast<uint16_t>(e[UT_ADDRESS + 2])};
        WriteString(k.c_str(), SetupFormatLine(form, e, SetupSymbolText(a, false)));
        ++lines;
      } else {
        DeleteKey(k.c_str());
      }
    }
    if (max <= 0) {
      DeleteKey(modeKey);
      return;
    }
    uint32_t mode = 0;
    if (readMode(&mode) != 0 || mode > 1) mode = 0;
    WriteInt(modeKey, static_cast<int32_t>(mode));
  };
  saveEvents(codeMax, "EventCode", "EventCodeMode", stub ? SetupLineForm::CodeEventStub : SetupLineForm::CodeEvent,
             utReadCodeEvent, utReadCodeEventMode);
  saveEvents(dataMax, "EventData", "EventDataMode", stub ? SetupLineForm::DataEventStub : SetupLineForm::DataEvent,
             utReadDataEvent, utReadDataEventMode);

  if (stubMcu(type)) {
    SetSection("Break Environment");
    UbCondition c{};
    c.number = 0;
    uint32_t w[16];
    if (ubGetCondition(&c) == 0 && (c.isRegister == 0 || c.isRegister == 1)) {
      SetupConditionWords(c, w);
      WriteInt("BreakConditionAttr", static_cast<int32_t>(c.isRegister));
      WriteString("BreakCondition",
                  SetupFormatLine(c.isRegister ? SetupLineForm::Condition1 : SetupLineForm::Condition0, w));
      ++lines;
    } else {
      DeleteKey("BreakConditionAttr");
      DeleteKey("BreakCondition");
    }
  }

  if (envcall::extraEvents()) lines += saveExtraEventLists();

  if (withDebugFile) {
    SetSection("Break Environment");
    breakDebugFile = lines > 0 ? modulePathForFile() : std::string();
    if (!breakDebugFile.empty()) WriteString("Debug File", breakDebugFile);
    else DeleteKey("Debug File");
  }
  return 0;
}

// ---- The extra event lists ------------------------------------------------------------------
// Event breaks, sequencer levels, performance events and trace triggers of
// the emulator's extra events. The engine has no tables for them, so they
// live in this object: read from the file or the image, written back as
// read.

namespace {

SetupLineForm seqForm(int32_t kind) { return kind == 2 ? SetupLineForm::SeqLevelData : SetupLineForm::SeqLevelCode; }
SetupLineForm perfForm(int32_t kind) {
  return kind == 2 ? SetupLineForm::PerfEventData : SetupLineForm::PerfEventCode;
}
SetupLineForm triggerForm(int32_t kind) {
  return kind == 2 ? SetupLineForm::TriggerData : SetupLineForm::TriggerCode;
}

TargetAddress addressAt(const uint32_t* w, int word) {
  return TargetAddress{w[word], w[word + 1], static_cast<uint16_t>(w[word + 2])};
}
void setAddressAt(uint32_t* w, int word, const TargetAddress& a) {
  w[word] = a.offset;
  w[word + 1] = a.isBit;
  w[word + 2] = a.bit;
}

// The address at a word follows its symbol text when it evaluates.
void followSymbolAt(const std::string& symbol, uint32_t* w, int word) {
  TargetAddress a = addressAt(w, word);
  if (SetupResolveSymbolText(symbol, &a)) setAddressAt(w, word, a);
}

// The symbol text to write: the one of the address now, else the text read
// (the program that defines it may not be loaded yet).
std::string symbolToWrite(const uint32_t* w, int word, const std::string& read) {
  const std::string now = SetupSymbolText(addressAt(w, word), true);
  return now == "?" && !read.empty() ? read : now;
}

// Reads a kind key and its line; false when either is missing or the line
// does not parse (the list ends there).
bool readKindLine(CSetupBase& s, const std::string& kindKey, const std::string& lineKey, EnvEventLine* out,
                  SetupLineForm (*formOf)(int32_t), int addressWord, int kindWord) {
  std::string text;
  if (s.ReadString(kindKey.c_str(), &text) != 0) return false;
  out->kind = s.ReadInt(kindKey.c_str());
  if (s.ReadString(lineKey.c_str(), &text) != 0) return false;
  if (kindWord >= 0) out->words[kindWord] = static_cast<uint32_t>(out->kind);
  if (!SetupParseLine(formOf(out->kind), text, out->words, &out->symbol)) return false;
  if (addressWord >= 0) followSymbolAt(out->symbol, out->words, addressWord);
  return true;
}

void writeKindLine(CSetupBase& s, const std::string& kindKey, const std::string& lineKey, const EnvEventLine& line,
                   SetupLineForm form, int addressWord) {
  s.DeleteKey(kindKey.c_str());
  s.DeleteKey(lineKey.c_str());
  s.WriteInt(kindKey.c_str(), line.kind);
  s.WriteString(lineKey.c_str(), SetupFormatLine(form, line.words,
                                                 addressWord >= 0 ? symbolToWrite(line.words, addressWord, line.symbol)
                                                                  : std::string()));
}

// Deletes the kind and line pairs from index n on while both exist.
void deletePairsFrom(CSetupBase& s, const char* kindStem, const char* lineStem, int n) {
  for (; n < kMaxList; ++n) {
    const std::string k = fmtKey(kindStem, n), l = fmtKey(lineStem, n);
    if (!s.RawFind(k.c_str(), nullptr) || !s.RawFind(l.c_str(), nullptr)) return;
    s.DeleteKey(k.c_str());
    s.DeleteKey(l.c_str());
  }
}

}  // namespace

// "WatchBreak%d" from 1 to the first line that is missing or malformed.
void CEnvSetting::loadEventBreaks() {
  eventBreaks.clear();
  std::string text;
  for (int i = 1; i < kMaxList; ++i) {
    EnvEventLine line;
    if (ReadString(fmtKey("WatchBreak", i).c_str(), &text) != 0 ||
        !SetupParseLine(SetupLineForm::WatchBreak, text, line.words, &line.symbol, &line.symbol2))
      break;
    followSymbolAt(line.symbol, line.words, 1);
    followSymbolAt(line.symbol2, line.words, 4);
    eventBreaks.push_back(line);
  }
}

void CEnvSetting::loadTraceTriggersAndSequence() {
  if (GetSetupFilePath().empty()) return;
  SetSection("Trace Environment");
  traceTriggers.clear();
  for (int i = 1; i < kMaxList; ++i) {
    EnvEventLine line;
    if (!readKindLine(*this, fmtKey("Trace TriggerKind", i), fmtKey("Trace Trigger", i), &line, triggerForm, -1, 1))
      break;
    traceTriggers.push_back(line);
  }
  SetSection("Emulation Environment");
  emulationEnvFlag = ReadEnable("Flag", 1);
  if (!emulationEnvFlag && IsDirectMode()) return;
  seqRestart = EnvEventLine{};
  hasSeqRestart = readKindLine(*this, "Sequence2 RestartKind", "Sequence2 Restart", &seqRestart, seqForm, 3, 1);
  if (!hasSeqRestart) seqRestart = EnvEventLine{};
  seqLevels.clear();
  for (int k = 1; k <= kSeqLevels; ++k) {
    EnvEventLine line;
    if (!readKindLine(*this, fmtKey("Sequence2 LevelKind", k), fmtKey("Sequence2 Level", k), &line, seqForm, 3, 1))
      break;
    seqLevels.push_back(line);
  }
}

void CEnvSetting::loadPerformanceEvents() {
  if (GetSetupFilePath().empty()) return;
  SetSection("Emulation Environment");
  emulationEnvFlag = ReadEnable("Flag", 1);
  if (!emulationEnvFlag && IsDirectMode()) return;
  for (int i = 1; i <= kEventSlots; ++i) {
    EnvEventLine& slot = perfEvents[i - 1];
    slot = EnvEventLine{};
    EnvEventLine line;
    // Parsed over the chip's data-event capabilities.
    utGetEventCapabilities(line.words);
    if (!readKindLine(*this, fmtKey("Performance2 EventKind", i), fmtKey("Performance2 Event", i), &line, perfForm,
                      5, -1))
      continue;
    line.words[1] = static_cast<uint32_t>(i);
    slot = line;
  }
}

// The trigger, sequence and performance lists of the emulator with extra
// events (at the debug start and after a program load or snapshot).
void CEnvSetting::reloadExtraEventLists() {
  if (!emulator(debugType()) || !envcall::extraEvents()) return;
  SetSection("Emulation Environment");
  emulationEnvFlag = ReadEnable("Flag", 1);
  if (!emulationEnvFlag && IsDirectMode()) return;
  loadTraceTriggersAndSequence();
  loadPerformanceEvents();
  applyExtraEventLists();
}

// Event breaks and trace triggers in any event mode (state -1 in a line is
// disabled), the sequencer in the normal mode, the numbered events in the
// performance mode; a line the target refuses is passed over (its error
// stays for the caller to show).
void CEnvSetting::applyExtraEventLists() {
  for (EnvEventLine& l : eventBreaks) {
    if (ubSetEventBreak(l.words) == 0 && int32_t(l.words[UB_WATCH_STATE]) == -1) ubDisableEventBreak(l.words);
  }
  for (EnvEventLine& l : traceTriggers) {
    l.words[UT_TT_TYPE] = l.kind == 2 ? UT_TYPE_DATA : UT_TYPE_CODE;
    if (utSetTraceTrigger(l.words) == 0 && int32_t(l.words[UT_TT_STATE]) == -1) utDisableTraceTrigger(l.words);
  }
  uint32_t mode = 0;
  if (utReadEventMode(&mode) != 0) return;
  if (mode == 0 && !seqLevels.empty()) {
    std::vector<const uint32_t*> levels;
    for (EnvEventLine& l : seqLevels) {
      l.words[UT_SQ_TYPE] = l.kind == 2 ? UT_TYPE_DATA : UT_TYPE_CODE;
      levels.push_back(l.words);
    }
    if (hasSeqRestart) seqRestart.words[UT_SQ_TYPE] = seqRestart.kind == 2 ? UT_TYPE_DATA : UT_TYPE_CODE;
    utSetSequence(uint32_t(levels.size()), levels.data(), hasSeqRestart ? seqRestart.words : nullptr);
  }
  if (mode == 2) {
    for (EnvEventLine& l : perfEvents) {
      if (l.kind == 0) continue;
      l.words[UT_HAS_ADDRESS] = 1;
      utDefineEvent(l.kind == 1 ? l.words : nullptr, l.kind == 2 ? l.words : nullptr);
    }
  }
}

void CEnvSetting::deleteExtraEventLists() {
  SetSection("Break Environment");
  deleteFrom(*this, "WatchBreak", 1);
  SetSection("Emulation Environment");
  DeleteKey("Sequence2 RestartKind");
  DeleteKey("Sequence2 Restart");
  for (int k = 1; k <= kSeqLevels; ++k) {
    DeleteKey(fmtKey("Sequence2 LevelKind", k).c_str());
    DeleteKey(fmtKey("Sequence2 Level", k).c_str());
  }
  for (int i = 1; i <= kEventSlots; ++i) {
    DeleteKey(fmtKey("Performance2 EventKind", i).c_str());
    DeleteKey(fmtKey("Performance2 Event", i).c_str());
  }
}

// Writes the extra event lists; the number of lines written.
int CEnvSetting::saveExtraEventLists() {
  int lines = 0;
  SetSection("Break Environment");
  int i = 1;
  for (const EnvEventLine& line : eventBreaks) {
    WriteString(fmtKey("WatchBreak", i++).c_str(),
                SetupFormatLine(SetupLineForm::WatchBreak, line.words, symbolToWrite(line.words, 1, line.symbol),
                                symbolToWrite(line.words, 4, line.symbol2)));
    ++lines;
  }
  deleteFrom(*this, "WatchBreak", i);

  const int type = debugType();
  SetSection("Emulation Environment");
  emulationEnvFlag = ReadEnable("Flag", 1);
  if ((emulator(type) && emulationEnvFlag) || !IsDirectMode()) {
    if (hasSeqRestart) {
      writeKindLine(*this, "Sequence2 RestartKind", "Sequence2 Restart", seqRestart, seqForm(seqRestart.kind), 3);
      ++lines;
    } else {
      DeleteKey("Sequence2 RestartKind");
      DeleteKey("Sequence2 Restart");
    }
    int k = 1;
    for (; k <= kSeqLevels && k <= static_cast<int>(seqLevels.size()); ++k) {
      const EnvEventLine& level = seqLevels[k - 1];
      writeKindLine(*this, fmtKey("Sequence2 LevelKind", k), fmtKey("Sequence2 Level", k), level, seqForm(level.kind),
                    3);
      ++lines;
    }
    deletePairsFrom(*this, "Sequence2 LevelKind", "Sequence2 Level", k);
    for (int n = 1; n <= kEventSlots; ++n) {
      const EnvEventLine& slot = perfEvents[n - 1];
      const std::string kindKey = fmtKey("Performance2 EventKind", n), lineKey = fmtKey("Performance2 Event", n);
      if (slot.kind == 0) {
        DeleteKey(kindKey.c_str());
        DeleteKey(lineKey.c_str());
        continue;
      }
      writeKindLine(*this, kindKey, lineKey, slot, perfForm(slot.kind), 5);
      ++lines;
    }
  }

  if (emulator(type)) {
    SetSection("Trace Environment");
    int n = 1;
    for (const EnvEventLine& trigger : traceTriggers) {
      writeKindLine(*this, fmtKey("Trace TriggerKind", n), fmtKey("Trace Trigger", n), trigger,
                    triggerForm(trigger.kind), -1);
      ++n;
      ++lines;
    }
    deletePairsFrom(*this, "Trace TriggerKind", "Trace Trigger", n);
  }
  return lines;
}
