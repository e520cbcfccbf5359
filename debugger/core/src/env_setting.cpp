// The environment settings object: its phases, the snapshot image and the
// environment sections of the debug setup file, whose values go to the
// target on load and are read back from it on save.
#include "kzdbg/env_setting.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "env_calls.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/setup_lines.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/target_env.h"
#include "base/perf.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/memory.h"
#include "run/events.h"
#include "run/vectors.h"
#include "core_errors.h"

namespace {

// Pushed when the monitor choice stored in the setup file does not fit the list of choices built
// from the same file.
constexpr uint16_t kErrConsistency = 9224;
// Most monitor combinations a setup file may list: far more than any
// emulator's choice of monitoring functions.
constexpr uint32_t kMaxMonitorCombinations = 256;
// Stands in for a missing "RFCR Execute" or "RFCR Break" on load, and on save a word equal to it
// is left out of the file. Both directions must use the same value, or a file saved without the
// key would load as something else.
constexpr uint32_t kRfcrDefault = 0xC13C;
// Both the number of "Area" keys, Area0 to Area31, and the size of the buffer handed to
// umReadMapArea.
constexpr int kMapAreas = 32;

// One set of hooks for the whole process, shared by every CEnvSetting object.
EnvSettingHooks g_envHooks;

// The number is appended without padding or a separator: ("Area", 7) gives "Area7" and ("Point",
// 12) gives "Point12".
std::string indexedKey(const char* stem, int index) { return stem + std::to_string(index); }

// "small decimal": the leading decimal number of the text (0 when none).
bool readSmall(CSetupBase& s, const char* key, uint32_t* out) {
  std::string text;
  // When the key is missing, *out keeps its old value. Callers pass the same variable for many
  // keys, so they must test the result before using it. Parsing is base 10 and stops at the first
  // other character: "12abc" gives 12 and "0x10" gives 0.
  if (s.ReadString(key, &text) != 0) return false;
  *out = static_cast<uint32_t>(std::strtol(text.c_str(), nullptr, 10));
  return true;
}

// "decimal": the profile's integer reader; -1 counts as missing.
bool readDecimalKey(CSetupBase& s, const char* key, int32_t* out) {
  std::string text;
  // Presence is settled here first, so whatever ReadInt returns for a missing key does not reach
  // the caller. On false *out is untouched.
  if (s.ReadString(key, &text) != 0) return false;
  const int32_t v = s.ReadInt(key);
  if (v == -1) return false;
  *out = v;
  return true;
}

int writeDecimal(CSetupBase& s, const char* key, int32_t value) { return s.WriteInt(key, value); }

// Accepts the text only when strtod consumes it to the end: "3.3" passes, while "3.3V" and "3.3 "
// fail because a character is left over. *out is written on success alone.
bool parseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end) return false;
  *out = v;
  return true;
}

bool isMonitor354or356(int id) { return id == 354 || id == 356; }

// A map area line; the attribute above 7 becomes 7.
bool parseMapArea(const std::string& text, UmMapArea* area) {
  *area = UmMapArea{};
  // The parser writes 32-bit words straight into the struct, so the field order of UmMapArea must
  // match the word order of the MapArea line form. Reordering or inserting a field would silently
  // shift the values. After a false result the contents of *area must not be used.
  if (!SetupParseLine(SetupLineForm::MapArea, text, reinterpret_cast<uint32_t*>(area))) return false;
  if (area->attribute > 7) area->attribute = 7;
  return true;
}

// Reads the struct as a row of words, with the same dependence on field order as parseMapArea.
std::string formatMapArea(const UmMapArea& area) {
  return SetupFormatLine(SetupLineForm::MapArea, reinterpret_cast<const uint32_t*>(&area));
}

// A RAM-check channel: address, size code, one further word.
struct RamPoint {
  // The order of the members is the word order of the RamPoint line form, because points are
  // parsed and formatted through a cast to uint32_t*. The address must stay first.
  TargetAddress address;
  uint32_t size, extra;
};

// Gate for the [Realtime Memory Map] section: the monitor id must be 354 or 356 and the extended
// trace query must succeed with a nonzero answer. A failed query counts as no.
bool rtMemoryMonitor() {
  if (!isMonitor354or356(envcall::monitorId())) return false;
  uint32_t ext = 0;
  return PqdiKZEnvCheckExtTraceW(&ext) == 0 && ext != 0;
}

// Copies one key of the current section between file and image, or drops
// it where the source lacks it. Returns 0 or -1 (a failed write).
int copyFileToImage(CSetupBase& s, const char* key) {
  std::string v;
  // The comma expression drops the key from the image and then yields 0, so a key missing in the
  // file counts as success.
  if (s.ReadString(key, &v) != 0) return s.ImgDeleteKey(key), 0;
  return s.ImgWriteString(key, v);
}
int copyImageToFile(CSetupBase& s, const char* key) {
  std::string v;
  // Unlike the copy in the other direction, the result of the deletion is passed on, so a failed
  // delete is reported as a failure.
  if (s.ImgReadString(key, &v) != 0) return s.DeleteKey(key);
  return s.WriteString(key, v);
}

}  // namespace

// Hands out the live object, not a copy: a hook set through the reference is used by the next path
// lookup.
EnvSettingHooks& EnvSettingHooksOf() { return g_envHooks; }

// The settings object is held by reference and must outlive this one. targetEnv may be null; the
// methods that use it test for that and fall back to other sources or fixed values.
CEnvSetting::CEnvSetting(CDebSetting& debSetting, CTargetEnv* targetEnv) : deb_(debSetting), targetEnv_(targetEnv) {}

CEnvSetting::~CEnvSetting() = default;

int CEnvSetting::debugType() const { return deb_.GetDebugType(); }

// ---- Paths of the debug file ------------------------------------------------------------

std::string CEnvSetting::modulePathForFile() const {
  // An unset hook and a null name both end up as an empty path, which is returned unchanged below.
  const char* name = g_envHooks.loadModuleName ? g_envHooks.loadModuleName() : nullptr;
  std::string path = name ? name : "";
  if (path.empty() || !deb_.GetSupAbsRelPath()) return path;
  const std::string dir = SetupProjectDir();
  if (dir.empty()) return path;
  namespace fs = std::filesystem;
  const fs::path p(path);
  if (p.is_relative()) return path;
  // Both paths are normalized first so that ".." parts do not spoil the comparison:
  // "/proj/a/../b/x.abs" against "/proj" gives "b/x.abs". The work is purely on the text; the disk
  // is not consulted and links are not followed.
  const fs::path rel = p.lexically_normal().lexically_relative(fs::path(dir).lexically_normal());
  // The relative form is empty when none exists, for example between two Windows drives. The full
  // path is kept then.
  return rel.empty() ? path : rel.string();
}

// Counterpart of modulePathForFile: a relative text is joined to the project directory and
// normalized, so "out/../a.abs" under "/proj" becomes "/proj/a.abs". Absolute paths, empty texts
// and an unknown project directory leave the text as it is.
std::string CEnvSetting::modulePathFromFile(const std::string& text) const {
  if (text.empty() || !deb_.GetSupAbsRelPath()) return text;
  const std::string dir = SetupProjectDir();
  namespace fs = std::filesystem;
  if (dir.empty() || fs::path(text).is_absolute()) return text;
  return (fs::path(dir) / text).lexically_normal().string();
}

// ---- Phases -----------------------------------------------------------------------------

int CEnvSetting::SetSetupFile(const char* path) {
  SetSetupFilePath(path ? path : "");
  return 0;
}

int CEnvSetting::ResetDebugTypeMode() {
  // -1 marks a mode that was not read. It cannot be confused with a value from the file, because
  // loading masks to 16 bits and so yields at most 65535.
  debugTypeMode = -1;
  return 0;
}

// Clearing the image also discards real-time memory and RAM-check settings that were parked there,
// so this belongs before a load and not between a load and its save.
int CEnvSetting::ResetMonitorSettings() {
  monitorMode = 0;
  realtimeMemoryWindow = 0;
  rmemCopy = 0;
  rmemSize = 0;
  SetDirectMode(1);
  Image().Clear();
  return 0;
}

// The operator is | and not ||, so both sections are loaded even when one reports an error. Their
// order does not matter, since each selects its own section first. The path argument is unused;
// the file set through SetSetupFile is read.
int CEnvSetting::LoadSetupFile(const char*) { return LoadDebugTypeSection() | LoadCsMemorySection(); }

int CEnvSetting::LoadAfterConnect() {
  LoadWindowSection();
  // The one step whose failure ends the load: without a valid monitoring choice, the map, breaks,
  // real-time memory and RAM check are not applied.
  if (const int r = LoadEnvironmentSections(); r != 0) return r;
  LoadMapSection();
  LoadBreakSection();
  LoadRealtimeMemoryMap();
  LoadRamCheckSection();
  // The results of the section loaders above are not looked at; errors they queued are shown here
  // together.
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return 0;
}

int CEnvSetting::ReloadAfterProgramLoad(const char* debugFile) {
  ReloadBreakSection(debugFile);
  // The name is passed on so that RAM-check points are set only if they were saved for this
  // program.
  ReloadRamCheckPoints(debugFile);
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return 0;
}

int CEnvSetting::RestoreSnapshot() {
  // Null instead of a file name means no filter by program. Results are collected with |= so that
  // one failing part does not keep the others from being restored.
  int r = ReloadBreakSection(nullptr);
  r |= LoadRealtimeMemoryMap();
  r |= ReloadRamCheckPoints(nullptr);
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return r;
}

int CEnvSetting::SaveSnapshot() {
  // The || stops at the first failure, so the RAM-check section is not written when saving the
  // break lists failed.
  if (SaveBreakLists(1) != 0 || SaveRamCheckSection() != 0) return -1;
  return 0;
}

int CEnvSetting::SaveSnapshotForMonitor() {
  // Differs from SaveSnapshot in the argument to SaveBreakLists and in also keeping the real-time
  // memory map.
  if (SaveBreakLists(0) != 0 || SaveRealtimeMemoryMap() != 0 || SaveRamCheckSection() != 0) return -1;
  return 0;
}

int CEnvSetting::SaveAll(const char* path) {
  // Taken before the path is replaced, so that it can be put back at the end. With a null path the
  // current file is written and nothing needs restoring.
  const std::string remembered = GetSetupFilePath();
  if (path) SetSetupFilePath(path);
  // Each step runs only while r is still 0. Sections written before a failure are not rolled back.
  int r = SaveDebugTypeSection();
  if (r == 0) r = SaveWindowSection();
  if (r == 0) r = SaveEnvironmentSections();
  if (r == 0) r = SaveMapSection();
  if (r == 0) r = SaveBreakLists(1);
  if (r == 0) r = SaveCsMemorySection();
  if (r == 0) r = SaveRealtimeMemoryMap();
  if (r == 0) r = SaveRamCheckSection();
  // Also after a failure: a later save must not go to a file passed once.
  if (path) SetSetupFilePath(remembered);
  return r == 0 ? 0 : -1;
}

int CEnvSetting::ConvertChangedSetup(const char* path) {
  SetSetupFilePath(path ? path : "");
  // With neither flag set, the stored values still fit, and the file is left alone apart from
  // becoming the current one.
  if (deb_.GetMcuChangeFlag() == 0 && deb_.GetDebChangeFlag() == 0) return 0;
  // Leaves another section selected, so the section has to be set again before the keys below are
  // deleted.
  ResetMapFromTarget();
  SetSection("Emulation Environment");
  DeleteKey("AutoWait");
  // With the key gone, the next emulator load takes the default frequency of the target
  // environment instead of the one stored for the former chip.
  DeleteKey("Frequency");
  SetSection("Break Environment");
  for (int i = 0;; ++i) {
    const std::string k = indexedKey("RomCollection", i);
    // The keys are numbered without gaps from 0, so the first index not found ends the list.
    if (!RawFind(k.c_str(), nullptr)) break;
    DeleteKey(k.c_str());
  }
  return 0;
}

// ---- Accessors --------------------------------------------------------------------------

const std::string& CEnvSetting::GetCoverageDir() const { return coverageDir.empty() ? deb_.currentDir : coverageDir; }

void CEnvSetting::SetCoverageFile(const std::string& file) {
  coverageFile = file;
  // The name is kept here and also in the debug settings as the most recent one, which is why
  // their save flag is updated as well.
  deb_.recentCoverageFile = file;
  deb_.UpdateSaveFlag();
}

// The five pointers are written without a test, so callers must supply all of them.
void CEnvSetting::GetPerformance(int32_t* mode, int32_t* word1, int32_t* word2, double* value1, double* value2) const {
  *mode = perfMode;
  *word1 = perfScaleWord1;
  *word2 = perfScaleWord2;
  *value1 = perfScaleValue1;
  *value2 = perfScaleValue2;
}

void CEnvSetting::SetPerformance(int32_t mode, int32_t word1, int32_t word2, double value1, double value2) {
  perfMode = mode;
  perfScaleWord1 = word1;
  perfScaleWord2 = word2;
  perfScaleValue1 = value1;
  perfScaleValue2 = value2;
}

int CEnvSetting::GetFrequency(uint32_t* out) const {
  // 0 means that no frequency is known. *out is untouched then, and saving reacts to the -1 by
  // deleting the key.
  if (frequency == 0) return -1;
  *out = frequency;
  return 0;
}

// Keeps the field and the condition mode of the break module in step. Assigning the field alone
// would leave the break module on the old mode.
void CEnvSetting::SetOnTheFlyBreakAdmit(int32_t value) {
  onTheFlyBreakAdmit = value;
  ubSetConditionMode(static_cast<uint32_t>(value));
}

int CEnvSetting::GetRfcrInfo(uint32_t* automatic, uint32_t* execute, uint32_t* breakTime) {
  // The wrapper takes its pointers in another order than this method: execute, break, then
  // automatic.
  return PqdiKZEnvReadRFCRInfoW(execute, breakTime, automatic) == 0 ? 0 : -1;
}

int CEnvSetting::SetRfcrInfo(uint32_t automatic, uint32_t execute, uint32_t breakTime) {
  // The words are cut to 16 bits, so 0x1C13C is sent as 0xC13C. With automatic at 0 they are
  // ignored and the control is cancelled.
  const int r = automatic ? PqdiKZEnvSetRFCRInfoW(static_cast<uint16_t>(execute), static_cast<uint16_t>(breakTime))
                          : PqdiKZEnvCancelRFCRInfoW();
  return r == -1 ? -1 : 0;
}

int CEnvSetting::ReadAutoWait(uint32_t* out) { return PqdiKZEnvReadAutoWaitW(out) == 0 ? 0 : -1; }

int CEnvSetting::SetAutoWait(uint32_t value) { return PqdiKZEnvSetAutoWaitW(value) == 0 ? 0 : -1; }

// ---- [Debug Type] and [CS Memory] ---------------------------------------------------------

int CEnvSetting::LoadDebugTypeSection() {
  SetSection("Debug Type");
  uint32_t v = 0;
  // The low 16 bits are kept: 0x12345 becomes 0x2345. For other debug types the field keeps its
  // former value.
  if (debugType() == kDebEmulator && ReadHex("Mode", &v) == 0) debugTypeMode = static_cast<int32_t>(v & 0xFFFF);
  std::string name;
  ReadString("Mcu Name", &name);
  std::string mcu;
  if (targetEnv_) {
    mcu = targetEnv_->GetMcuType();
  } else {
    char buffer[2048] = "";
    // A result of 0 or less leaves the name empty, so the buffer is not used after a failed call.
    if (ManWrap().YciManDLLGetMCUType(buffer, sizeof buffer) > 0) mcu = buffer;
  }
  uint32_t version = 0;
  // The stored version counts only if the file was written for the chip now in use. After a change
  // of chip it is treated as 0.
  if (SetupSameText(name, mcu)) {
    if (ReadHex("Monitor Combination Version", &version) != 0) version = 0;
  }
  // Called in every case, so that a version from an earlier file does not linger.
  ueSetMonitorVersion(version);
  return 0;
}

int CEnvSetting::SaveDebugTypeSection() {
  SetSection("Debug Type");
  if (debugType() != kDebEmulator) return DeleteKey("Mode");
  // A mode never read stays as the file has it.
  if (debugTypeMode == -1) return 0;
  return WriteHex("Mode", static_cast<uint32_t>(debugTypeMode) & 0xFFFF);
}

int CEnvSetting::LoadCsMemorySection() {
  SetSection("CS Memory");
  const int flag = ReadEnable("Flag", 0);
  uint32_t area = 0;
  if (ReadHex("Area", &area) != 0) area = 0;
  const int writeEnable = ReadEnable("Write Enable", 0);
  // The second word is the inverse of the flag: flag 1 gives 0 and flag 0 gives 1. Since it
  // follows from the flag, it is not stored in the file.
  ueSetEmlMemorySetting(area, flag ? 0 : 1, static_cast<uint32_t>(writeEnable), static_cast<uint32_t>(flag));
  return 0;
}

int CEnvSetting::SaveCsMemorySection() {
  SetSection("CS Memory");
  // The words come back in the argument order of ueSetEmlMemorySetting: area, inverse flag, write
  // enable, flag. w[1] is skipped because loading derives it again.
  uint32_t w[4] = {};
  ueGetEmlMemorySetting(w);
  if (WriteEnable("Flag", static_cast<int>(w[3])) != 0) return -1;
  if (WriteHex("Area", w[0]) != 0) return -1;
  return WriteEnable("Write Enable", static_cast<int>(w[2]));
}

// ---- [Window] ---------------------------------------------------------------------------------

int CEnvSetting::LoadWindowSection() {
  SetSection("Window");
  windowFlag = ReadEnable("Flag", 1);
  // The performance defaults are set before the flag is tested, so a disabled section also clears
  // the values of an earlier file.
  perfMode = 1;
  perfScaleWord1 = 1;
  perfScaleWord2 = 0;
  perfScaleValue1 = perfScaleValue2 = 0.0;
  if (!windowFlag) return 0;
  std::string text;
  // The key is spelled exactly as SaveWindowSection writes it; changing one side alone would lose
  // the setting.
  if (ReadString("Perfomance Mode", &text) == 0) {
    uint32_t v = 0;
    // A value that cannot be evaluated gives 0, whereas a missing key keeps the default of 1.
    perfMode = SetupEvalNumber(text, &v) == 0 ? static_cast<int32_t>(v) : 0;
  }
  std::vector<std::string> t;
  uint32_t w1 = 0, w2 = 0;
  double d1 = 0, d2 = 0;
  // Everything is parsed into locals first, so the scale is taken as a whole or not at all. "1 0
  // 0.5 2.0" sets all four fields; "1 0 0.5" has three tokens and leaves the defaults.
  if (ReadString("Perfomance Scale", &text) == 0 && SetupTokens(text, &t, 4) && t.size() == 4 &&
      SetupParseDecimal(t[0], &w1) && SetupParseDecimal(t[1], &w2) && parseDouble(t[2], &d1) &&
      parseDouble(t[3], &d2)) {
    perfScaleWord1 = static_cast<int32_t>(w1);
    perfScaleWord2 = static_cast<int32_t>(w2);
    perfScaleValue1 = d1;
    perfScaleValue2 = d2;
  }
  rmemChangeColor = 0x0000FF;
  rmemInvalidColor = 0x808080;
  ReadColor("RMemory Change Color", &rmemChangeColor);
  ReadColor("RMemory Invalid Color", &rmemInvalidColor);
  return 0;
}

int CEnvSetting::SaveWindowSection() {
  SetSection("Window");
  // The two colour keys stay in the file here; only the performance keys are removed.
  if (!windowFlag) {
    DeleteKey("Perfomance Mode");
    DeleteKey("Perfomance Scale");
    return 0;
  }
  WriteString("Perfomance Mode", SetupFormatNumber(static_cast<uint32_t>(perfMode)));
  char text[160];
  // The four blank-separated tokens are what LoadWindowSection demands. %f keeps six decimals, so
  // 0.5 is stored as 0.500000 and finer digits are lost.
  std::snprintf(text, sizeof text, "%" PRId32 " %" PRId32 " %f %f", perfScaleWord1, perfScaleWord2, perfScaleValue1,
                perfScaleValue2);
  WriteString("Perfomance Scale", text);
  WriteColor("RMemory Change Color", rmemChangeColor);
  WriteColor("RMemory Invalid Color", rmemInvalidColor);
  return 0;
}

// ---- Environment sections -----------------------------------------------------------------------

int CEnvSetting::LoadEnvironmentSections() {
  // Direct mode without a setup file has nothing to load; the target keeps its present state.
  if (GetSetupFilePath().empty() && IsDirectMode()) return 0;
  const int type = debugType();
  const int monitor = envcall::monitorId();
  uint32_t v = 0;
  int32_t d = 0;
  std::string text;

  // The monitoring choices of the emulator.
  if (type == kDebEmulator) {
    SetSection("Debug Type");
    // The count is checked before the list is allocated: a count no setup
    // wizard writes (up to 7FFFFFFF) would ask for gigabytes.
    if (ReadHex("Monitor Select Count", &v) != 0) {
      ueAllocFeatureList(-1);
    } else if (v > kMaxMonitorCombinations) {
      // 256 combinations still pass, 257 is refused. The list is reset first so that no choices
      // from an earlier load stay selectable.
      ueAllocFeatureList(-1);
      ErrorPushText(kErrSetupSyntax, "Monitor Select Count");
      return -1;
    } else {
      ueAllocFeatureList(static_cast<int>(v));
    }
    for (int i = 0;; ++i) {
      if (ReadHex(indexedKey("Monitor Connect Condition", i).c_str(), &v) != 0) break;
      ueSetFeatureKind(i, v);
      // A name is optional: a condition without one gets a null name, and only a missing condition
      // key ends the loop.
      if (ReadString(indexedKey("Monitor Combination", i).c_str(), &text) == 0) ueSetFeatureName(i, text.c_str());
      else ueSetFeatureName(i, nullptr);
    }
    SetSection("IceMonitor Environment");
    // 0xFFFFFFFF is what saving writes when there were no choices, so it is skipped rather than
    // reported as out of range.
    if (ReadHex("Mode", &v) == 0 && v != 0xFFFFFFFFu) {
      const int count = ueGetMonitorChoiceCount();
      // Choices are numbered from 0: with a count of 3, the values 0 to 2 pass and 3 is an error.
      // Testing count < 1 first keeps a negative count from turning into a huge unsigned number in
      // the cast.
      if (count < 1 || static_cast<uint32_t>(count) <= v) {
        ueAllocFeatureList(-1);
        ErrorPush(kErrConsistency);
        return -1;
      }
      ueApplyMonitorChoice(static_cast<int>(v));
    }
  } else {
    ueAllocFeatureList(-1);
  }

  SetSection("Exec Environment");
  execEnvFlag = ReadEnable("Flag", 1);
  // The defaults are set before the keys are read, so a disabled section or a missing key does not
  // keep values from an earlier load.
  goTraceControl = 2;
  onTheFlyBreakAdmit = 0;
  if (execEnvFlag && ReadHex("GoTrcCtrl", &v) == 0) goTraceControl = v;
  if (!ueIsMonitorId356()) {
    SetOnTheFlyBreakAdmit(0);
    ueUpdateConditionCmdCaps();
  } else if (ReadHex("OnTheFlyBreakAdmit", &v) == 0) {
    // Nothing but exactly 1 admits the break; a stored 2 counts as 0.
    SetOnTheFlyBreakAdmit(v == 1 ? 1 : 0);
    ueUpdateConditionCmdCaps();
  }

  SetSection("Emulation Environment");
  emulationEnvFlag = ReadEnable("Flag", 1);
  bool voltRead = false;
  if (type == kDebEmulator && emulationEnvFlag) {
    // From here on a missing key mostly means no call, so the target keeps its own setting instead
    // of getting a default.
    if (readSmall(*this, "Verify", &v)) ueSetVerify(v != 0);
    if (readSmall(*this, "TRIG Input", &v)) envcall::setTrigMode(v == 1);
    if (readSmall(*this, "RunMode", &v)) {
      uint32_t first = 0, second = 0;
      // Run modes 2 and 3 each need their trace word to be nonzero. If the query fails, both are
      // zeroed and both modes are refused.
      if (ugReadTraceInfoMcu(&first, &second) != 0) first = second = 0;
      // On a restricted monitor mode 0 is refused and mode 1 needs the run mode option. For
      // example, with monitor 354, option 0 and a stored 1, no branch applies and the run mode
      // stays as it was.
      const bool restricted = monitor == 354 || monitor == 100;
      if (v == 0 && !restricted) ugSetRunMode(0);
      else if (v == 1 && (!restricted || ugGetRunModeOption() != 0)) ugSetRunMode(1);
      else if (v == 2 && first) ugSetRunMode(2);
      else if (v == 3 && second) ugSetRunMode(3);
    }
    if (readSmall(*this, "ICache Auto Control", &v) && ueCheckICache() == 1) PqdiKZCacheSetICacheW(v != 0);
    if (readSmall(*this, "DCache Auto Control", &v) && ueCheckDCache() == 1) PqdiKZCacheSetDCacheW(v != 0);
    if (readSmall(*this, "DefaultBreak", &v)) ubSetDefaultHardBreak(v == 1 ? 1 : 0);
    if (readSmall(*this, "TraceLostBreak", &v)) envcall::setTraceLostBreak(v != 0);
    // The two low bits select the mode: a stored 6 is applied as 2.
    if (readSmall(*this, "AlignmentErrorBreak", &v)) envcall::setAlignMode(v & 3);
    const int rfcrAuto = ReadOnOff("RFCR Auto Control", 0);
    uint32_t execute = kRfcrDefault, breakTime = kRfcrDefault;
    if (ReadHex("RFCR Execute", &execute) != 0) execute = kRfcrDefault;
    if (ReadHex("RFCR Break", &breakTime) != 0) breakTime = kRfcrDefault;
    // Called even when the keys are missing. Automatic control then defaults to off, which cancels
    // whatever the target had set.
    SetRfcrInfo(static_cast<uint32_t>(rfcrAuto), execute, breakTime);
    if (ReadHex("AutoWait", &v) == 0) ueSetAutoWait(v);
    if (ReadHex("Frequency", &v) == 0) frequency = v;
    else frequency = targetEnv_ ? targetEnv_->GetDefaultFrequency() : 0;
    // Runs for a frequency from the file and for the default alike, after any stored wait value
    // has been set. 0 means unknown and is skipped.
    if (frequency != 0) ueApplyAutoWait(frequency);
    if (isMonitor354or356(monitor) && ReadString("Limit Volt", &text) == 0) {
      std::vector<std::string> t;
      double high = 0, low = 0;
      // Both limits must parse, otherwise neither is used, voltRead stays false and the fallback
      // below applies.
      if (SetupTokens(text, &t, 2) && t.size() == 2 && parseDouble(t[0], &high) && parseDouble(t[1], &low)) {
        voltLimitHigh = high;
        voltLimitLow = low;
        voltRead = true;
      }
    }
    if (readSmall(*this, "WatchDog", &v)) ueSetWatchdog(static_cast<int>(v));
    if (readSmall(*this, "Resource", &v)) ueSetResource(v);
    if (envcall::extraEvents()) {
      if (readSmall(*this, "EventMode", &v)) utSetEventMode(v);
    } else {
      // Without extra events the file has no say; mode 0 is forced.
      utSetEventMode(0);
    }
    uint32_t mode = 0;
    // The mode is read back from the target instead of reusing v, which holds the value of another
    // key when "EventMode" is missing. The performance break setting applies in mode 2 alone.
    if (utReadEventMode(&mode) == 0 && mode == 2 && readDecimalKey(*this, "Performance Break", &d))
      pfmSetMode(static_cast<uint32_t>(d));
  }
  // Lies outside the emulator block, so these monitors get limits for every debug type and also
  // when the stored pair was unusable. Without a target environment the low limit is 2.0.
  if (!voltRead && isMonitor354or356(monitor)) {
    double upper = 0, lower = 0;
    ueGetVoltageLimits(&upper, &lower);
    voltLimitHigh = upper;
    voltLimitLow = targetEnv_ ? targetEnv_->GetDefaultVoltage() : 2.0;
  }

  SetSection("Trace Environment");
  if (type != kDebMonitor) {
    if (readDecimalKey(*this, "Trace Break", &d)) envcall::setBufferFullMode(static_cast<uint32_t>(d));
    if (readDecimalKey(*this, "Trace Status", &d)) envcall::setTraceControl(static_cast<uint32_t>(d));
  }
  if (type == kDebEmulator && envcall::chipKind() == 100) {
    if (readDecimalKey(*this, "Trace SmpMode", &d)) {
      // The trigger record has two words; the file stores the first, and the second is sent as 0.
      const uint32_t record[2] = {static_cast<uint32_t>(d), 0};
      PqdiKZTrcSetTriggerW(record);
    }
    std::string address, mask;
    int32_t mode = 0;
    // Address, mask and mode describe one area, so it is set only when all three keys are present
    // and both texts evaluate.
    if (ReadString("Trace Address", &address) == 0 && ReadString("Trace Address Mask", &mask) == 0 &&
        readDecimalKey(*this, "Trace Address Mode", &mode)) {
      TargetAddress a{};
      uint32_t m = 0;
      if (SetupEvalAddress(address, &a) == 0 && SetupEvalNumber(mask, &m) == 0)
        envcall::setDataArea(&a, m, static_cast<uint32_t>(mode));
    }
  }

  SetSection("Monitor Environment");
  // Cleared before the flag is read, so that a disabled section or another monitor leaves both
  // off.
  monitorMode = 0;
  realtimeMemoryWindow = 0;
  monitorEnvFlag = ReadEnable("Flag", 1);
  if (monitorEnvFlag && monitor == 356) {
    if (ReadHex("Mode", &v) == 0) monitorMode = v != 0 ? 1 : 0;
    // Sent even when "Mode" is missing, in which case the target is told 0.
    PqdiKZMemSetRealtimeMonFlagW(static_cast<uint32_t>(monitorMode));
    if (ReadHex("RealtimeMemoryWindow", &v) == 0) realtimeMemoryWindow = v != 0 ? 1 : 0;
  }

  if (envcall::extraEvents()) {
    // The section has to be selected again, because [Monitor Environment] is the current one by
    // now.
    SetSection("Trace Environment");
    if (readDecimalKey(*this, "Trace BufferfulStop", &d)) envcall::setBufferFullTrace(static_cast<uint32_t>(d));
    std::vector<std::string> t;
    uint32_t index = 0, start = 0, size = 0, flags = 0;
    if (ReadString("Trace DataArea1", &text) == 0 && SetupTokens(text, &t, 4) && t.size() == 4 &&
        SetupParseDecimal(t[0], &index) && SetupParseHex(t[1], &start) && SetupParseHex(t[2], &size) &&
        SetupParseDecimal(t[3], &flags)) {
      TargetAddress a{}, s{};
      uint32_t oldSize = 0, oldFlags = 0;
      // Starts from the area the target already has, so that the parts of the address not stored
      // in the file survive; only the offset is replaced. If no area can be read, the rest of the
      // address is zero.
      if (envcall::getDataTraceArea(&s, &oldSize, &oldFlags) == 0) a = s;
      a.offset = start;
      // Three flag bits are passed on: a stored 9 becomes 1.
      envcall::setDataTraceArea(&a, size, flags & 7);
    }
  }
  return 0;
}

int CEnvSetting::SaveEnvironmentSections() {
  const int type = debugType();
  const int monitor = envcall::monitorId();
  uint32_t v = 0;

  if (type == kDebEmulator) {
    SetSection("IceMonitor Environment");
    // With no choices available 0xFFFFFFFF is written, which loading recognizes as no choice.
    WriteHex("Mode", ueGetMonitorChoiceCount() >= 1 ? static_cast<uint32_t>(ueGetMonitorChoice()) : 0xFFFFFFFFu);
  }

  SetSection("Exec Environment");
  if (WriteEnable("Flag", execEnvFlag) != 0) return -1;
  if (execEnvFlag) {
    WriteHex("GoTrcCtrl", goTraceControl);
    WriteHex("OnTheFlyBreakAdmit", static_cast<uint32_t>(onTheFlyBreakAdmit));
  } else {
    DeleteKey("GoTrcCtrl");
    DeleteKey("OnTheFlyBreakAdmit");
  }

  SetSection("Emulation Environment");
  // The loaded flag is overwritten: after a save the section is enabled exactly when the target is
  // an emulator.
  emulationEnvFlag = type == kDebEmulator ? 1 : 0;
  WriteEnable("Flag", emulationEnvFlag);
  // Used to empty the section for other debug types. A key newly written in the emulator branch
  // must be added here too, or its old value would stay behind in such files.
  static const char* const kEmulationKeys[] = {
      "Verify", "TRIG Input", "RunMode", "ICache Auto Control", "DCache Auto Control", "DefaultBreak",
      "TraceLostBreak", "AlignmentErrorBreak", "RFCR Auto Control", "RFCR Execute", "RFCR Break", "Frequency",
      "AutoWait", "Limit Volt", "WatchDog", "Resource", "Performance Break", "EventMode", "Mode Pin"};
  if (type == kDebEmulator) {
    // Written from a successful read, else deleted.
    auto hexOrDelete = [&](const char* key, auto read) {
      uint32_t value = 0;
      if (read(&value)) WriteHex(key, value);
      else DeleteKey(key);
    };
    hexOrDelete("Verify", [](uint32_t* o) { return ueReadVerify(o) == 0; });
    hexOrDelete("TRIG Input", [](uint32_t* o) { return envcall::readTrigMode(o) == 0; });
    hexOrDelete("RunMode", [](uint32_t* o) { return ugReadRunMode(o) == 0; });
    hexOrDelete("ICache Auto Control", [](uint32_t* o) { return ueCheckICache() != 0 && PqdiKZCacheReadICacheW(o) != 0; });
    hexOrDelete("DCache Auto Control", [](uint32_t* o) { return ueCheckDCache() != 0 && PqdiKZCacheReadDCacheW(o) != 0; });
    WriteHex("DefaultBreak", ubIsDefaultHardBreak());
    WriteHex("TraceLostBreak", envcall::getTraceLostBreak() != 0 ? 1 : 0);
    hexOrDelete("AlignmentErrorBreak", [](uint32_t* o) { return envcall::readAlignMode(o) == 0; });
    uint32_t automatic = 0, execute = kRfcrDefault, breakTime = kRfcrDefault;
    GetRfcrInfo(&automatic, &execute, &breakTime);
    WriteOnOff("RFCR Auto Control", automatic != 0);
    // Wraps a value that is already known in the reader form hexOrDelete expects. The capture is
    // by copy because the lambda outlives the parameters of kept.
    auto kept = [](bool ok, uint32_t value) {
      return [ok, value](uint32_t* o) {
        *o = value;
        return ok;
      };
    };
    // Written only when automatic control is on and the word differs from the default. 0x1234 is
    // stored; 0xC13C is deleted, and loading supplies it again.
    hexOrDelete("RFCR Execute", kept(automatic != 0 && execute != kRfcrDefault, execute));
    hexOrDelete("RFCR Break", kept(automatic != 0 && breakTime != kRfcrDefault, breakTime));
    hexOrDelete("Frequency", [this](uint32_t* o) { return GetFrequency(o) == 0; });
    hexOrDelete("AutoWait", [](uint32_t* o) { return ueReadAutoWait(o) == 0; });
    if (isMonitor354or356(monitor)) {
      char text[80];
      // One decimal is kept, so 3.6 and 2.04 are stored as "3.6 2.0" and the next load uses the
      // rounded low limit.
      std::snprintf(text, sizeof text, "%1.1f %1.1f", voltLimitHigh, voltLimitLow);
      WriteString("Limit Volt", text);
    } else {
      DeleteKey("Limit Volt");
    }
    hexOrDelete("WatchDog", [](uint32_t* o) { return ueReadWatchdog(o) == 0; });
    hexOrDelete("Resource", [](uint32_t* o) { return ueReadResource(o) == 0; });
    uint32_t mode = 0;
    const bool modeRead = utReadEventMode(&mode) == 0;
    // In other event modes the "Performance Break" key is not touched, so an earlier value
    // survives in the file.
    if (modeRead && mode == 2) {
      uint32_t p = 0;
      if (pfmGetMode(&p) == 0) writeDecimal(*this, "Performance Break", static_cast<int32_t>(p));
      else DeleteKey("Performance Break");
    }
    hexOrDelete("EventMode", kept(modeRead, mode));
  } else {
    for (const char* k : kEmulationKeys) DeleteKey(k);
  }

  SetSection("Trace Environment");
  if (type == kDebEmulator && envcall::chipKind() == 100) {
    uint32_t record[2] = {};
    if (PqdiKZTrcReadTriggerW(record) == 0) writeDecimal(*this, "Trace SmpMode", static_cast<int32_t>(record[0]));
    else DeleteKey("Trace SmpMode");
    TargetAddress a{};
    uint32_t mask = 0, mode = 0;
    if (envcall::readDataArea(&a, &mask, &mode) == 0) {
      // Only the offset of the address is stored; loading evaluates it again as an address text.
      WriteString("Trace Address", SetupFormatNumber(a.offset));
      WriteString("Trace Address Mask", SetupFormatNumber(mask));
      writeDecimal(*this, "Trace Address Mode", static_cast<int32_t>(mode));
    } else {
      DeleteKey("Trace Address");
      DeleteKey("Trace Address Mask");
      DeleteKey("Trace Address Mode");
    }
  }

  SetSection("Coverage Environment");
  DeleteKey("Coverage Status");

  SetSection("Monitor Environment");
  if (WriteEnable("Flag", monitorEnvFlag) != 0) return -1;
  if (monitorEnvFlag) {
    // For monitors other than 356 a 0 is written whatever the field holds.
    WriteHex("Mode", monitor == 356 && monitorMode != 0 ? 1 : 0);
    WriteHex("RealtimeMemoryWindow", realtimeMemoryWindow != 0 ? 1 : 0);
  } else {
    DeleteKey("Mode");
    DeleteKey("RealtimeMemoryWindow");
  }

  if (envcall::extraEvents()) {
    SetSection("Trace Environment");
    if (envcall::readBufferFullTrace(&v) == 0) writeDecimal(*this, "Trace BufferfulStop", static_cast<int32_t>(v));
    else DeleteKey("Trace BufferfulStop");
    TargetAddress a{};
    uint32_t size = 0, flags = 0;
    if (envcall::getDataTraceArea(&a, &size, &flags) == 0) {
      char text[64];
      // Matches the four tokens read on load. Offset 0x1000, size 0x200 and flags 3 give "1
      // 00001000 00000200 3".
      std::snprintf(text, sizeof text, "%d %08" PRIX32 " %08" PRIX32 " %" PRId32, 1, a.offset, size,
                    static_cast<int32_t>(flags));
      WriteString("Trace DataArea1", text);
    } else {
      DeleteKey("Trace DataArea1");
    }
  }
  // The status keys go last in their section.
  if (type != kDebMonitor) {
    SetSection("Trace Environment");
    // Both states are read from the target before the keys are deleted and written anew.
    const uint32_t full = envcall::getBufferFullMode();
    const int on = envcall::isTraceOn();
    DeleteKey("Trace Break");
    writeDecimal(*this, "Trace Break", static_cast<int32_t>(full));
    DeleteKey("Trace Status");
    writeDecimal(*this, "Trace Status", on);
  }
  return 0;
}

// ---- [Map] ------------------------------------------------------------------------------------

int CEnvSetting::LoadMapSection() {
  SetSection("Map");
  mapFlag = ReadEnable("Flag", 1);
  if (!mapFlag) return 0;
  std::string text;
  for (int i = 0; i < kMapAreas; ++i) {
    UmMapArea area{};
    // A missing or malformed area is skipped and the loop goes on, because saving can leave gaps
    // in the numbering.
    if (ReadString(indexedKey("Area", i).c_str(), &text) != 0 || !parseMapArea(text, &area)) continue;
    if (PqdiMapChkSetInfoW() != 0) umSetMapArea(&area);
  }
  return 0;
}

int CEnvSetting::SaveMapSection() {
  SetSection("Map");
  if (WriteEnable("Flag", mapFlag) != 0) return -1;
  // All the area keys go first, so that no area from an earlier save remains. This also happens
  // when the section is disabled.
  for (int i = 0; i < kMapAreas; ++i) DeleteKey(indexedKey("Area", i).c_str());
  if (!mapFlag) return 0;
  UmMapArea areas[kMapAreas] = {};
  // On entry the capacity of the array, afterwards the number of areas. The loop below still
  // checks it against the array size.
  uint32_t count = kMapAreas;
  if (umReadMapArea(&count, areas) != 0) {
    ErrorsShow();
    return -1;
  }
  if (PqdiMapChkSetInfoW() == 0) return 0;
  int r = 0;
  for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kMapAreas); ++i) {
    const UmMapArea& a = areas[i];
    // An area with attribute 0 is left out but its number is not reused: if area 1 is skipped, the
    // file has Area0 and Area2.
    if (a.attribute == 0) continue;
    r |= WriteString(indexedKey("Area", static_cast<int>(i)).c_str(), formatMapArea(a));
  }
  return r ? -1 : 0;
}

int CEnvSetting::ResetMapFromTarget() {
  SetSection("Map");
  // The default here is 0, whereas LoadMapSection uses 1: a map without a flag is not rebuilt.
  if (!ReadEnable("Flag", 0)) return 0;
  for (int i = 0; i < kMapAreas; ++i) DeleteKey(indexedKey("Area", i).c_str());
  SetSection("Target");
  if (WriteEnable("Non AutoMap", 1) != 0) return -1;
  SetSection("Map");
  // Without a target environment the old areas are already gone and none replace them; this still
  // counts as success.
  if (!targetEnv_) return 0;
  int n = 0;
  // The three lists share one running number. With 2, 1 and 0 entries they become Area0 to Area2,
  // and the chip I/O area follows as Area3.
  for (int list = 0; list < 3; ++list) {
    const uint32_t count = targetEnv_->EnvGetItemWord(list);
    for (uint32_t i = 0; i < count; ++i) {
      if (n == kMapAreas) return -1;
      MapAreaRecord a;
      targetEnv_->EnvGetItemBlock(i, &a, list);
      const UmMapArea area{a.start, a.end, a.attribute, a.word4, a.word5};
      if (WriteString(indexedKey("Area", n).c_str(), formatMapArea(area)) != 0) return -1;
      ++n;
    }
  }
  // Last, so that it wins over a listed area that covers it.
  if (n == 0) return 0;
  // The chip I/O area needs a number of its own, so at most 31 listed areas fit; with 32 the
  // result is -1 although they have been written.
  if (n == kMapAreas) return -1;
  return WriteString(indexedKey("Area", n).c_str(), formatMapArea(SetupChipIoArea())) != 0 ? -1 : 0;
}

// ---- [Realtime Memory Map] ----------------------------------------------------------------------

int CEnvSetting::LoadRealtimeMemoryMap() {
  if (!rtMemoryMonitor()) return 0;
  SetSection("Realtime Memory Map");
  uint32_t v = 0;
  // While the RAM check is the monitoring function, nothing here goes to the target; the values
  // move from file to image, and only in direct mode.
  if (ueGetMonitorFunction() == UE_MONITOR_RAMCHECK) {
    // Parked: kept in the image until the real-time memory is selected.
    rmemCopy = 0;
    rmemSize = 0;
    if (!IsDirectMode()) return 0;
    rmemCopy = ReadEnable("Copy", 0);
    ImgWriteEnable("Copy", rmemCopy);
    for (int i = 0; i < 2; ++i) {
      const std::string k = indexedKey("Area", i);
      if (ReadHex(k.c_str(), &v) == 0) ImgWriteHex8(k.c_str(), v);
      else ImgDeleteKey(k.c_str());
    }
    if (ReadHex("Size", &v) == 0) {
      rmemSize = v;
      ImgWriteHex("Size", v);
    } else {
      ImgDeleteKey("Size");
    }
    return 0;
  }
  rmemCopy = ReadEnable("Copy", 0);
  PqdiKZMemSetKeepFlagW(static_cast<uint32_t>(rmemCopy));
  for (uint32_t i = 0; i < 2; ++i) {
    // A missing key leaves that area of the target as it is and goes on with the next one.
    if (ReadHex(indexedKey("Area", static_cast<int>(i)).c_str(), &v) != 0) continue;
    TargetAddress a{v, 0, 0};
    if (ueSetRealtimeMonMap(&a, i) != 0) return -1;
    // An offset of 0xFFFFFFFF is excluded from the 256-byte read. The bytes read are not used
    // afterwards.
    if (rmemCopy && v != 0xFFFFFFFFu) {
      uint8_t buffer[256];
      umReadMemory(&a, 1, 256, buffer);
    }
  }
  rmemSize = ReadHex("Size", &v) == 0 ? v : 0;
  return 0;
}

int CEnvSetting::SaveRealtimeMemoryMap() {
  if (!rtMemoryMonitor()) return 0;
  SetSection("Realtime Memory Map");
  if (ueGetMonitorFunction() == UE_MONITOR_RAMCHECK) {
    if (!IsDirectMode()) return 0;
    // The parked values go back from the image to the file. The target is not asked, since it is
    // not using them now.
    for (int i = 0; i < 2; ++i) copyImageToFile(*this, indexedKey("Area", i).c_str());
    if (copyImageToFile(*this, "Copy") != 0) return -1;
    copyImageToFile(*this, "Size");
    // Loading may have left these fields at 0 while the settings were parked, so they are taken
    // from the image again.
    rmemCopy = ImgReadEnable("Copy", 0);
    uint32_t v = 0;
    rmemSize = ImgReadHex("Size", &v) == 0 ? v : 0;
    return 0;
  }
  for (uint32_t i = 0; i < 2; ++i) {
    TargetAddress a{};
    // An area that cannot be read keeps its old key in the file.
    if (ueReadRealtimeMonMap(&a, i) != 0) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%08" PRIX32, a.offset);
    WriteString(indexedKey("Area", static_cast<int>(i)).c_str(), text);
  }
  if (WriteEnable("Copy", rmemCopy) != 0) return -1;
  WriteHex("Size", rmemSize);
  return 0;
}

// ---- [Ram Check] --------------------------------------------------------------------------------

// The points from channel 0 up to the first that is missing or refused;
// the channels after it are cancelled.
void CEnvSetting::applyRamCheckPoints(int withOptions) {
  SetSection("Ram Check");
  const int channels = envcall::ramCheckChannels();
  std::string text;
  int channel = 0;
  // channel runs on into the cancelling loop below. With four channels and Point0, Point1 and
  // Point3 in the file, channels 0 and 1 are set, 2 and 3 are cancelled, and Point3 is not used.
  for (; channel < channels; ++channel) {
    RamPoint p{};
    std::string symbol;
    if (ReadString(indexedKey("Point", channel).c_str(), &text) != 0 ||
        !SetupParseLine(SetupLineForm::RamPoint, text, reinterpret_cast<uint32_t*>(&p), &symbol))
      break;
    // The symbol is handled after the line is parsed and before the address is sent, so that the
    // resolved address is the one the channel gets.
    SetupResolveSymbolText(symbol, &p.address);
    if (envcall::ramCheckSetAddress(static_cast<uint32_t>(channel), &p.address, p.size, p.extra) != 0) break;
  }
  for (; channel < channels; ++channel)
    if (envcall::ramCheckCancelAddress(static_cast<uint32_t>(channel)) != 0) break;
  if (withOptions) applyRamCheckOptions();
}

void CEnvSetting::applyRamCheckOptions() {
  SetSection("Ram Check");
  std::string text;
  // A missing "Mode" key switches the check off. A refusal is shown at once, and the remaining
  // options are still applied.
  if (envcall::ramCheckEnable(static_cast<uint32_t>(ReadEnable("Mode", 0))) != 0) ErrorsShow();
  envcall::ramCheckSetSaveMode(static_cast<uint32_t>(ReadEnable("SaveMode", 0)));
  int32_t interval = 1;
  // A missing interval and a stored -1 both become 1.
  if (!readDecimalKey(*this, "Interval", &interval)) interval = 1;
  if (envcall::ramCheckSetSampling(static_cast<uint32_t>(interval)) != 0) ErrorsShow();
  if (ReadString("Log File", &text) == 0) envcall::ramCheckSetLogFile(text);
  int32_t format = 0;
  // The && keeps format from being tested when the key is missing. Any value other than 1 selects
  // format 0.
  envcall::ramCheckSetLogFormat(readDecimalKey(*this, "Log Format", &format) && format == 1 ? 1 : 0);
}

// Nothing without a RAM checker; parked while it is not the monitoring
// function.
int CEnvSetting::LoadRamCheckSection() {
  SetSection("Ram Check");
  if (!envcall::ramCheckSupported(deb_.GetCommKind())) return 0;
  if (!envcall::ramCheckAvailable(deb_.GetCommKind())) {
    // Parked in the image while the RAM checker cannot take them.
    if (!IsDirectMode()) return 0;
    copyFileToImage(*this, "Debug File");
    // i is shared by the two loops: the first copies the points of the file, the second removes
    // older points of the image beyond them. With two points in the file and four in the image,
    // Point2 and Point3 are deleted.
    int i = 0;
    for (;; ++i) {
      const std::string k = indexedKey("Point", i);
      std::string v;
      if (ReadString(k.c_str(), &v) != 0) break;
      ImgWriteString(k.c_str(), v);
    }
    for (;; ++i) {
      const std::string k = indexedKey("Point", i);
      std::string v;
      if (ImgReadString(k.c_str(), &v) != 0) break;
      ImgDeleteKey(k.c_str());
    }
    for (const char* k : {"Mode", "SaveMode", "Interval", "Log File"}) copyFileToImage(*this, k);
    int32_t format = 0;
    if (readDecimalKey(*this, "Log Format", &format)) ImgWriteInt("Log Format", format == 1 ? 1 : 0);
    else ImgDeleteKey("Log Format");
    return 0;
  }
  std::string text;
  // Cleared first, so that a missing "Debug File" key means points that belong to no program.
  ramCheckDebugFile.clear();
  if (envcall::ramCheckChannels() == 0) return 0;
  if (ReadString("Debug File", &text) == 0) ramCheckDebugFile = modulePathFromFile(text);
  // Points that belong to a program wait until it is loaded.
  if (ramCheckDebugFile.empty()) applyRamCheckPoints(0);
  // The options are set even while the points wait for their program, which is why the call above
  // passes 0.
  applyRamCheckOptions();
  return 0;
}

int CEnvSetting::ReloadRamCheckPoints(const char* debugFile) {
  if (!envcall::ramCheckAvailable(deb_.GetCommKind())) return 0;
  // A null name matches everything; a given name must be the one the points were saved with.
  if (debugFile && !SetupSameText(debugFile, ramCheckDebugFile)) return 0;
  SetSection("Ram Check");
  // Options are applied again only for a null name, as when restoring a snapshot. After a program
  // load they are already in place from LoadRamCheckSection.
  applyRamCheckPoints(debugFile == nullptr);
  return 0;
}

int CEnvSetting::SaveRamCheckSection() {
  SetSection("Ram Check");
  if (!envcall::ramCheckSupported(deb_.GetCommKind())) return 0;
  if (!envcall::ramCheckAvailable(deb_.GetCommKind())) {
    if (!IsDirectMode()) return 0;
    int i = 0;
    std::string v;
    // Mirror of the parking on load: the points of the image are written to the file, then
    // leftover keys after the last one are deleted by the same running index.
    for (;; ++i) {
      const std::string k = indexedKey("Point", i);
      if (ImgReadString(k.c_str(), &v) != 0) break;
      WriteString(k.c_str(), v);
    }
    for (;; ++i) {
      const std::string k = indexedKey("Point", i);
      if (!RawFind(k.c_str(), nullptr)) break;
      DeleteKey(k.c_str());
    }
    if (copyImageToFile(*this, "Mode") != 0 || copyImageToFile(*this, "SaveMode") != 0) return -1;
    // Absent values are written as defaults instead of being deleted; "1" is also what loading
    // assumes for a missing interval.
    if (WriteString("Interval", ImgReadString("Interval", &v) == 0 ? v : std::string("1")) != 0) return -1;
    if (WriteString("Log File", ImgReadString("Log File", &v) == 0 ? v : std::string()) != 0) return -1;
    if (WriteInt("Log Format", ImgReadInt("Log Format") == 1 ? 1 : 0) != 0) return -1;
    ramCheckDebugFile = ImgReadString("Debug File", &v) == 0 ? v : std::string();
    return WriteString("Debug File", ramCheckDebugFile);
  }
  const int channels = envcall::ramCheckChannels();
  if (channels == 0) return 0;
  int channel = 0;
  for (; channel < channels; ++channel) {
    RamPoint p{};
    // The first channel without an address ends the list, and the loop below deletes the remaining
    // point keys, so the numbering in the file stays free of gaps.
    if (envcall::ramCheckGetAddress(static_cast<uint32_t>(channel), &p.address, &p.size, &p.extra) != 0) break;
    WriteString(indexedKey("Point", channel).c_str(),
                SetupFormatLine(SetupLineForm::RamPoint, reinterpret_cast<const uint32_t*>(&p),
                                SetupSymbolText(p.address, true)));
  }
  for (; channel < channels; ++channel) DeleteKey(indexedKey("Point", channel).c_str());
  if (WriteEnable("Mode", envcall::ramCheckIsEnabled()) != 0) return -1;
  if (WriteEnable("SaveMode", envcall::ramCheckGetSaveMode() != 0) != 0) return -1;
  if (WriteInt("Interval", static_cast<int32_t>(envcall::ramCheckGetSampling())) != 0) return -1;
  if (WriteString("Log File", envcall::ramCheckGetLogFile()) != 0) return -1;
  if (WriteInt("Log Format", static_cast<int32_t>(envcall::ramCheckGetLogFormat())) != 0) return -1;
  ramCheckDebugFile = modulePathForFile();
  return WriteString("Debug File", ramCheckDebugFile);
}
