// The debug settings object: defaults, the phases of a debug session and
// the sections of the debug setup file that it reads and writes.
#include "kzdbg/deb_setting.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/numbers.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/value_field.h"
#include "kzdbg/wnd_layout.h"
#include "run/capabilities.h"
#include "symbols/sources.h"
#include "core_errors.h"

namespace {

constexpr uint32_t kStrUndefinedType = 8079;
constexpr uint32_t kStrAskSave = 8300;
constexpr uint32_t kCmdInterrupts = 35706, kCmdInputPorts = 35704, kCmdOutputPorts = 35705;
constexpr size_t kMaxPorts = 4096;
constexpr const char kTerminal[] = "$TERMINAL";

constexpr DebColor kMemMarkDefaults[7] = {0xC0C0C0, 0x0000C0, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xC08000, 0x4080FF};

DebSettingHooks g_settingHooks;

std::string key(const char* format, size_t index) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%zu", format, index);
  return text;
}

std::string projectDir() { return SetupProjectDir(); }

bool commandEnabled(int32_t debugType, uint32_t command) {
  if (g_settingHooks.commandEnabled) return g_settingHooks.commandEnabled(command) != 0;
  // The simulated peripherals are commands of the simulator.
  return debugType == kDebSimulator;
}

// A port data file is used only inside the project folder, unless the
// session allowed it for this project.
bool portFileAllowed(const std::string& name) {
  namespace fs = std::filesystem;
  const std::string dir = projectDir();
  if (!dir.empty()) {
    fs::path base = fs::path(dir).lexically_normal();
    fs::path p = fs::path(name);
    if (p.is_relative()) p = base / p;
    p = p.lexically_normal();
    auto b = base.begin();
    auto q = p.begin();
    for (; b != base.end() && !b->empty(); ++b, ++q)
      if (q == p.end() || *q != *b) break;
    if (b == base.end() || b->empty()) return true;
  }
  return g_settingHooks.allowOutsidePortFile && g_settingHooks.allowOutsidePortFile(name) != 0;
}

// Deletes the numbered keys from index n on while they exist.
void deleteListFrom(CSetupBase& s, const char* format, size_t n) {
  for (;; ++n) {
    const std::string k = key(format, n);
    if (!s.RawFind(k.c_str(), nullptr)) return;
    s.DeleteKey(k.c_str());
  }
}

}  // namespace

DebSettingHooks& DebSettingHooksOf() { return g_settingHooks; }

std::string KnownBackEndName(const std::string& text) {
  if (text.empty() || text.find_first_of("/\\") != std::string::npos || text.find("..") != std::string::npos)
    return std::string();
  std::string name = text;
  if (name.size() > 4 && SetupSameText(std::string_view(name).substr(name.size() - 4), ".dll"))
    name = name.substr(0, name.size() - 4) + ".so";
  for (const char* known : kKnownBackEnds)
    if (SetupSameText(name, known)) return known;
  return std::string();
}

CDebSetting::CDebSetting() {
  for (int i = 0; i < 7; ++i) memMarkColors[i] = kMemMarkDefaults[i];
}

CDebSetting::~CDebSetting() = default;

int CDebSetting::ResetConnection() {
  debugType = kDebNone;
  // Not recognised until a setup file names the connection: a debug start
  // without one fails instead of trying a serial port.
  commKind = kConnNone;
  rsSpeed = -1;
  lanHost.clear();
  usbName.clear();
  return 0;
}

int CDebSetting::ResetDefaults() {
  srcPcColor = 0x00FFFF;
  srcScopeColor = 0xFFFF00;
  srcBackTraceColor = 0xFF00FF;
  regChangeColor = 0x0000FF;
  memChangeColor = 0x0000FF;
  for (int i = 0; i < 7; ++i) memMarkColors[i] = kMemMarkDefaults[i];
  srcDefaultPlacement = 1;
  stepUnit = 3;
  watchSize = 0;
  watchMode = 0;
  watchBuffer = 0;
  watchCheck = 1;
  watchCharSize = 256;
  memoryWindow = 0;
  watchWindow = 0;
  objectWindow = 0;
  elapseTime = 1000;
  elapseUnit = 1;
  guiErrorOutput = 2;
  commandErrorOutput = 1;
  batchErrorOutput = 1;
  errorOutputLevel = 0;
  autoLoad = 0;
  beforeBatchFile.clear();
  afterBatchFile.clear();
  cmdLogFile.clear();
  traceListFile.clear();
  logOpenMode = 0;
  logContentMode = 3;
  loggingState = 1;
  commandEcho = 0;
  SetDirectMode(1);
  Image().Clear();
  return 0;
}

void CDebSetting::SetRadix(int32_t r) {
  radix = (r == 2 || r == 8 || r == 10 || r == 16) ? r : 16;
  numSetDefaultRadix(radix);
}

const std::string& CDebSetting::GetSrcSearchPath() {
  const char* p = srcGetSearchPath();
  srcSearchPath = p ? p : "";
  return srcSearchPath;
}

void CDebSetting::SetSrcSearchPath(const std::string& text) {
  srcSearchPath = text;
  srcSetSearchPath(text.c_str());
}

void CDebSetting::UpdateSaveFlag() {
  saveFlag = (!recentAliasFile.empty() || !recentCoverageFile.empty() || !recentSetupFile.empty()) ? 1 : 0;
}

int CDebSetting::BackupIfDirect(intptr_t) {
  if (IsDirectMode()) CreateBackup();
  return 0;
}

// ---- Registry profile -------------------------------------------------------------------

namespace {
const char* const kInitDirKeys[8] = {"AbsoluteInitDir", "AliasInitDir",     "BinaryInitDir", "LoggingInitDir",
                                     "ProcedureInitDir", "SetupInitDir", "SourceInitDir", "ReferDir"};
}

int CDebSetting::LoadProfile() {
  std::string v;
  auto isText = [&](const char* k, const char* word) {
    RegReadString("Mode\\Cmn", k, &v);
    return SetupSameText(v, word);
  };
  toolHint = isText("ToolHint", "FALSE") ? 0 : 1;
  dispatchMessage = isText("DispatchMessage", "TRUE") ? 1 : 0;
  commandList = isText("CommandList", "TRUE") ? 1 : 0;
  supAbsRelPath = isText("SupAbsRelPath", "TRUE") ? 1 : 0;
  dispAbsAllSrcFile = isText("DispAbsAllSrcFile", "TRUE") ? 1 : 0;
  osCommand = isText("OsCommand", "TRUE") ? 1 : 0;
  supSrcRelPath = isText("SupSrcRelPath", "FALSE") ? 0 : 1;
  RegReadString("Mode\\Cmn", "RamChkRestFileSpace", &v);
  uint32_t space = 0;
  ramChkRestFileSpace = SetupParseDecimal(v, &space) && !v.empty() && v[0] != '-' ? space : 500000000u;
  for (int i = 0; i < 8; ++i) RegReadString("File", kInitDirKeys[i], &initDirs[i]);
  return LoadWndFonts();
}

int CDebSetting::SaveProfile() {
  for (int i = 0; i < 8; ++i) RegWriteString("File", kInitDirKeys[i], initDirs[i]);
  return SaveWndFonts();
}

// ---- Debug start -------------------------------------------------------------------------

int CDebSetting::ReadDebugTypeChange(const char* path) {
  SetSetupFilePath(path ? path : "");
  SetSection("Debug Type");
  SetDebugTypeChangeFlag(static_cast<uint32_t>(ReadEnable("ChangeFlag", 0)));
  DeleteKey("ChangeFlag");
  if (debugTypeChangeFlag) {
    // The block limits fall back to the defaults of the new connection.
    SetSection("Communication");
    DeleteKey("Send");
    DeleteKey("Receive");
  }
  return 0;
}

int CDebSetting::ReadDebugTypeSection() {
  SetSection("Debug Type");
  uint32_t type = 0;
  if (ReadHex("Type", &type) != 0) return -1;
  debugType = type <= 2 ? static_cast<int32_t>(type) : kDebNone;
  if (debugType == kDebNone) {
    MsgBoxOk(CoreString(kStrUndefinedType), kStrUndefinedType);
    return -1;
  }
  std::string library;
  if (ReadString("Virtual CPU File", &library) != 0) return -1;
  // Only a back-end of the suite, by its bare name, is ever loaded.
  const std::string known = KnownBackEndName(library);
  if (known.empty()) {
    ErrorPush(kErrSetupSyntax);
    return -1;
  }
  targetLibrary = known;
  if (ReadHex("Monitor Load", &monitorLoad) != 0) return -1;
  passwordFlag = ReadEnable("Password Flag", 0);
  if (!passwordFlag) return 0;
  return ReadHex("Password", &password) == 0 ? 0 : -1;
}

int CDebSetting::ReadDeviceSection() {
  SetSection("Device");
  std::string text;
  if (ReadString("Communication", &text) != 0) return 0;  // the connection stays as it was
  std::vector<std::string> tokens;
  const bool bounded = SetupTokens(text, &tokens, 3);
  int32_t kind = kConnNone;
  if (!tokens.empty()) {
    if (SetupSameText(tokens[0], "RS")) kind = kConnRs;
    else if (SetupSameText(tokens[0], "LAN")) kind = kConnLan;
    else if (SetupSameText(tokens[0], "USB")) kind = kConnUsb;
  }
  commKind = kind;
  bool ok = bounded;
  uint32_t speed = 0;
  if (ok) {
    switch (kind) {
      case kConnRs:
        ok = tokens.size() == 3 && SetupParseDecimal(tokens[2], &speed);
        if (ok) {
          rsPort = tokens[1];
          rsSpeed = static_cast<int32_t>(speed);
        }
        break;
      case kConnLan:
        ok = tokens.size() == 2;
        if (ok) lanHost = tokens[1];
        break;
      case kConnUsb:
        ok = tokens.size() == 1 || tokens.size() == 2;
        if (ok && tokens.size() == 2) usbName = tokens[1];
        break;
      default:
        ok = false;
    }
  }
  if (!ok) {
    ErrorPush(kErrSetupSyntax);
    return -1;
  }
  return 0;
}

int CDebSetting::ReadStartSection() {
  SetSection("Start");
  startBatchFile.clear();
  ReadString("Batch File", &startBatchFile);
  return 0;
}

int CDebSetting::LoadSetupFile(const char* path) {
  ResetDefaults();
  SetSetupFilePath(path ? path : "");
  int result = ReadDebugTypeSection();
  if (result == 0 && debugType != kDebSimulator && ReadDeviceSection() != 0) return -1;
  result |= ReadStartSection();
  SetSection("Window");
  windowFlag = ReadEnable("Flag", 1);
  result |= LoadWindowLayout();
  recentSetupFile = path ? path : "";
  UpdateSaveFlag();
  return result;
}

int CDebSetting::SetupCommunication() {
  if (debugType == kDebSimulator) return 0;
  uint32_t code = 0, defSend = 1000, defReceive = 1000;
  switch (commKind) {
    case kConnRs: code = 1; defSend = 1000; defReceive = 800; break;
    case kConnLan: code = 3; defSend = 8000; defReceive = 4000; break;
    case kConnUsb: code = 4; defSend = 64000; defReceive = 32000; break;
    case kConnNone:
      ErrorPush(kErrSetupSyntax);
      return -1;
    default: break;
  }
  PqdiEnvInitComNumberW(code);
  uint32_t boundSend = defSend, boundReceive = defReceive;
  if (PqdiEnvReadComNumberW(&boundSend, &boundReceive) != 0) {
    boundSend = defSend;
    boundReceive = defReceive;
  }
  SetSection("Communication");
  // A block length of 0 or below cannot carry anything: the default then.
  auto limit = [&](const char* k, uint32_t bound, uint32_t def) {
    const int32_t v = ReadInt(k);
    if (v <= 0) return def;
    return static_cast<uint32_t>(v) < bound ? static_cast<uint32_t>(v) : bound;
  };
  sendLength = limit("Send", boundSend, defSend);
  receiveLength = limit("Receive", boundReceive, defReceive);
  PqdiEnvSetSendLengthW(sendLength);
  PqdiEnvSetReceiveLengthW(receiveLength);
  return 0;
}

int CDebSetting::ReadChangeFlags(const char* path) {
  SetSetupFilePath(path ? path : "");
  mcuChangeFlag = 0;
  debChangeFlag = 0;
  SetSection("Information");
  uint32_t v = 0;
  if (ReadHex("MCUChangeFlag", &v) == 0) SetMcuChangeFlag(v);
  if (ReadHex("DebChangeFlag", &v) == 0) SetDebChangeFlag(v);
  return 0;
}

// ---- After the connection ------------------------------------------------------------------

int CDebSetting::ReadTargetSection() {
  SetSection("Target");
  autoLoad = ReadEnable("AutoLoad", 0);
  beforeBatchFile.clear();
  afterBatchFile.clear();
  ReadString("Before Batch File", &beforeBatchFile);
  ReadString("After Batch File", &afterBatchFile);
  nonAutoMap = ReadEnable("Non AutoMap", 0);
  loadDebugInfoOnly = ReadEnable("Load DebInfo Only", 0);
  ondemandLoad = ReadEnable("Ondemand Load Condition", 0);
  return 0;
}

int CDebSetting::WriteTargetSection() {
  SetSection("Target");
  int r = 0;
  r |= WriteString("Before Batch File", beforeBatchFile);
  r |= WriteString("After Batch File", afterBatchFile);
  r |= WriteEnable("Non AutoMap", nonAutoMap);
  r |= WriteEnable("Load DebInfo Only", loadDebugInfoOnly);
  r |= WriteEnable("Ondemand Load Condition", ondemandLoad);
  return r ? -1 : 0;
}

namespace {
int monitorId() { return PqdiEnvGetMonitorIDW() & 0xFFF; }
}  // namespace

int CDebSetting::ReadEnvironmentSections() {
  if (GetSetupFilePath().empty()) return 0;
  uint32_t v = 0;

  goIntMask = 0;
  stepUnit = 3;
  stepIntMask = 0;
  stepIntpCtrl = 4;
  SetSection("Exec Environment");
  execFlag = ReadEnable("Flag", 1);
  if (execFlag) {
    if (ReadHex("GoIntMask", &v) == 0) goIntMask = v;
    if (ReadHex("StepUnit", &v) == 0) stepUnit = v;
    if ((debugType == kDebEmulator || debugType == kDebSimulator) && ReadHex("StepIntMask", &v) == 0) stepIntMask = v;
    if (ReadHex("StepIntpCtrl", &v) == 0) stepIntpCtrl = v;
  }

  SetSection("Watch Environment");
  watchFlag = ReadEnable("Flag", 1);
  if (watchFlag) {
    if (ReadHex("Size", &v) == 0) watchSize = v;
    if (ReadHex("Mode", &v) == 0) watchMode = v;
    if (ReadHex("MBuf", &v) == 0) watchBuffer = v;
    if (ReadHex("Check", &v) == 0) watchCheck = v ? 1 : 0;
    watchCharSize = ReadHex("CSiz", &v) == 0 ? v : 256;
  }

  SetRadix(16);
  SetSection("Radix Environment");
  radixFlag = ReadEnable("Flag", 1);
  if (radixFlag) {
    if (ReadHex("Mode", &v) == 0) SetRadix(static_cast<int32_t>(v));
    if (ReadHex("Source", &v) == 0) utSetSourceDisplay(v == 1 ? 1 : 0);
  }

  memoryWindow = watchWindow = objectWindow = 0;
  elapseTime = 1000;
  elapseUnit = 1;
  SetSection("Monitor Environment");
  monitorFlag = ReadEnable("Flag", 1);
  if (monitorFlag) {
    const bool id354 = debugType == kDebMonitor && monitorId() == 354;
    auto window = [&](const char* k, uint32_t* field) {
      if (ReadHex(k, &v) == 0) *field = (v && !id354) ? 1 : 0;
    };
    window("MemoryWindow", &memoryWindow);
    window("WatchWindow", &watchWindow);
    window("ObjectWindow", &objectWindow);
    if (ReadHex("ElapseTime", &v) == 0) {
      elapseTime = v;
      uint32_t unit = 0;
      if (ReadHex("Unit", &unit) != 0) unit = 0;
      elapseUnit = unit;
      if (unit == 0) {
        elapseTime *= 1000;
        elapseUnit = 1;
      }
    }
  }

  tabSize = 8;
  SetSection("Tab Environment");
  if (ReadHex("TabSize", &v) == 0) tabSize = static_cast<int32_t>(v);

  SetSrcSearchPath("");
  SetSection("Path Environment");
  pathFlag = ReadEnable("Flag", 1);
  if (pathFlag) {
    std::string text;
    if (ReadString("Source", &text) == 0) SetSrcSearchPath(text);
  }

  SetSection("Error");
  errorFlag = ReadEnable("Flag", 1);
  if (errorFlag) {
    auto word = [&](const char* k, int32_t* field) {
      const int32_t n = ReadInt(k);
      if (n != -1) *field = n;
    };
    word("GuiErrorOutput", &guiErrorOutput);
    word("CommandErrorOutput", &commandErrorOutput);
    word("BatchErrorOutput", &batchErrorOutput);
    word("ErrorOutputLevel", &errorOutputLevel);
  }
  applyErrorOutput();
  return 0;
}

void CDebSetting::applyErrorOutput() {
  ErrorOutputSettings out;
  out.gui = static_cast<uint32_t>(guiErrorOutput);
  out.command = static_cast<uint32_t>(commandErrorOutput);
  out.batch = static_cast<uint32_t>(batchErrorOutput);
  out.level = static_cast<uint32_t>(errorOutputLevel);
  SetErrorOutputSettings(out);
}

void CDebSetting::SetGuiErrorOutput(int32_t bits) {
  guiErrorOutput = bits;
  applyErrorOutput();
}
void CDebSetting::SetCommandErrorOutput(int32_t bits) {
  commandErrorOutput = bits;
  applyErrorOutput();
}
void CDebSetting::SetBatchErrorOutput(int32_t bits) {
  batchErrorOutput = bits;
  applyErrorOutput();
}
void CDebSetting::SetErrorLevel(int32_t level) {
  errorOutputLevel = level;
  applyErrorOutput();
}

void CDebSetting::SetErrorOutputMask(uint32_t mask) {
  auto pair = [mask](int first) {
    return static_cast<int32_t>(((mask >> first) & 1) << 1 | ((mask >> (first + 1)) & 1));
  };
  guiErrorOutput = pair(0);
  commandErrorOutput = pair(2);
  batchErrorOutput = pair(4);
  applyErrorOutput();
}

int CDebSetting::WriteEnvironmentSections() {
  SetSection("Exec Environment");
  if (WriteEnable("Flag", execFlag) != 0) return -1;
  if (execFlag) {
    WriteHex("GoIntMask", goIntMask);
    WriteHex("StepUnit", stepUnit);
    WriteHex("StepIntMask", stepIntMask);
    WriteHex("StepIntpCtrl", stepIntpCtrl);
  } else {
    for (const char* k : {"GoIntMask", "GoTrcCtrl", "StepUnit", "StepIntMask", "StepIntpCtrl"}) DeleteKey(k);
  }

  SetSection("Watch Environment");
  WriteEnable("Flag", watchFlag);
  if (watchFlag) {
    WriteHex("Size", watchSize);
    WriteHex("Mode", watchMode);
    WriteHex("MBuf", watchBuffer);
    WriteHex("Check", watchCheck);
    WriteHex("CSiz", watchCharSize);
  } else {
    for (const char* k : {"Size", "Mode", "MBuf", "Check", "CSiz"}) DeleteKey(k);
  }

  SetSection("Radix Environment");
  WriteEnable("Flag", radixFlag);
  if (radixFlag) {
    WriteHex("Mode", static_cast<uint32_t>(radix));
    WriteHex("Source", utGetSourceDisplay() == 1 ? 1 : 0);
  } else {
    DeleteKey("Mode");
    DeleteKey("Source");
  }

  SetSection("Monitor Environment");
  WriteEnable("Flag", monitorFlag);
  if (monitorFlag) {
    WriteHex("MemoryWindow", memoryWindow);
    WriteHex("WatchWindow", watchWindow);
    WriteHex("ObjectWindow", objectWindow);
    WriteHex("ElapseTime", elapseTime);
    WriteHex("Unit", elapseUnit);
  } else {
    for (const char* k : {"MemoryWindow", "WatchWindow", "ObjectWindow", "ElapseTime", "Unit"}) DeleteKey(k);
  }

  SetSection("Tab Environment");
  WriteHex("TabSize", static_cast<uint32_t>(tabSize));

  SetSection("Path Environment");
  WriteEnable("Flag", pathFlag);
  if (pathFlag) WriteString("Source", GetSrcSearchPath());
  else DeleteKey("Source");

  SetSection("Error");
  WriteEnable("Flag", errorFlag);
  if (errorFlag) {
    WriteInt("GuiErrorOutput", guiErrorOutput);
    WriteInt("CommandErrorOutput", commandErrorOutput);
    WriteInt("BatchErrorOutput", batchErrorOutput);
    WriteInt("ErrorOutputLevel", errorOutputLevel);
  } else {
    for (const char* k : {"GuiErrorOutput", "CommandErrorOutput", "BatchErrorOutput", "ErrorOutputLevel"}) DeleteKey(k);
  }
  return 0;
}

// ---- Simulation Environment ------------------------------------------------------------------

int CDebSetting::ReadSimulationSection() {
  SetSection("Simulation Environment");
  std::string text;
  std::vector<std::string> t;
  if (commandEnabled(debugType, kCmdInterrupts)) {
    interrupts.clear();
    for (size_t i = 0; ReadString(key("Interrupt", i).c_str(), &text) == 0; ++i) {
      // Decimal before the first blank, between the first and the last
      // blank, unsigned after the last.
      uint32_t n = 0, kind = 0, cycles = 0;
      if (!SetupTokens(text, &t, 3) || t.size() != 3 || !SetupParseDecimal(t[0], &n) ||
          !SetupParseDecimal(t[1], &kind) || !SetupParseDecimal(t[2], &cycles) || t[2][0] == '-')
        continue;
      interrupts.push_back({static_cast<int32_t>(n), static_cast<int32_t>(kind), cycles});
    }
  }
  auto readPorts = [&](const char* stem, bool input, std::vector<SetupPortRecord>* ports) {
    ports->clear();
    const size_t fields = input ? 6 : 5;
    for (size_t i = 0; i < kMaxPorts && ReadString(key(stem, i).c_str(), &text) == 0; ++i) {
      SetupPortRecord p;
      TargetAddress a{};
      uint32_t w[5] = {};
      bool ok = SetupTokens(text, &t, fields) && t.size() == fields && SetupEvalAddress(t[0], &a) == 0;
      for (size_t f = 1; ok && f < fields; ++f) ok = SetupParseDecimal(t[f], &w[f - 1]);
      if (!ok) continue;
      p.address = a.offset;
      p.mask = w[0];
      size_t at = 1;
      if (input) p.cycles = w[at++];
      p.dataKind = w[at++];
      p.size = w[at++];
      p.source = w[at];
      if (p.source == 0) {
        p.file = kTerminal;
      } else {
        if (ReadString((key(stem, i) + "Name").c_str(), &p.file) != 0) continue;
        if (!portFileAllowed(p.file)) {
          ErrorPushText(kErrCannotOpen, p.file.c_str());
          continue;
        }
      }
      ports->push_back(std::move(p));
    }
  };
  if (commandEnabled(debugType, kCmdInputPorts)) readPorts("InputPort", true, &inputPorts);
  if (commandEnabled(debugType, kCmdOutputPorts)) readPorts("OutputPort", false, &outputPorts);
  return 0;
}

int CDebSetting::WriteSimulationSection() {
  SetSection("Simulation Environment");
  if (DeleteSection() != 0) return -1;
  int r = 0;
  char text[160];
  if (commandEnabled(debugType, kCmdInterrupts)) {
    size_t n = 0;
    for (const SetupInterruptRecord& e : interrupts) {
      if (e.kind == 0) continue;
      std::snprintf(text, sizeof text, "%" PRId32 " %" PRId32 " %" PRIu32, e.number, e.kind, e.cycles);
      r |= WriteString(key("Interrupt", n++).c_str(), text);
    }
  }
  // Thousands of ports: the texts are put together without printf, in
  // the forms "%s %d %d %u %u %u" (input) and "%s %d %u %u %u" (output).
  auto writePorts = [&](const char* stem, bool input, const std::vector<SetupPortRecord>& ports) {
    std::string value, name, portKey;
    const std::string terminal(kTerminal);
    auto number = [&value](auto n) {
      value += ' ';
      value += std::to_string(n);
    };
    for (size_t i = 0; i < ports.size() && i < kMaxPorts; ++i) {
      const SetupPortRecord& p = ports[i];
      value = SetupFormatAddress(p.address);
      number(static_cast<int32_t>(p.mask));
      if (input) number(static_cast<int32_t>(p.cycles));
      number(p.dataKind);
      number(p.size);
      number(p.source);
      if (value.size() >= sizeof text) value.resize(sizeof text - 1);  // as the fixed buffer cut it
      portKey = stem;
      portKey += std::to_string(i);
      // The section was deleted above and the keys are distinct.
      r |= WriteNewString(portKey.c_str(), value);
      portKey += "Name";
      r |= WriteNewString(portKey.c_str(), p.source == 0 ? terminal : p.file);
    }
  };
  if (commandEnabled(debugType, kCmdInputPorts)) writePorts("InputPort", true, inputPorts);
  if (commandEnabled(debugType, kCmdOutputPorts)) writePorts("OutputPort", false, outputPorts);
  return r ? -1 : 0;
}

// ---- Access Width and Inaccessible Area ---------------------------------------------------------

int CDebSetting::ReadAccessWidthSection() {
  SetSection("Access Width");
  std::string text;
  std::vector<std::string> t;
  for (size_t i = 0; ReadString(key("Access", i).c_str(), &text) == 0; ++i) {
    TargetAddress s{}, e{};
    uint32_t width = 0;
    if (!SetupTokens(text, &t, 3) || t.size() != 3 || SetupEvalAddress(t[0], &s) != 0 ||
        SetupEvalAddress(t[1], &e) != 0 || SetupEvalNumber(t[2], &width) != 0)
      continue;
    PqdiRange range{s, e.offset};
    ueSetAccessBusWidth2(&range, width);
  }
  return 0;
}

int CDebSetting::WriteAccessWidthSection() {
  SetSection("Access Width");
  int r = 0;
  size_t n = 0;
  PqdiRange range{};
  uint32_t width = 0;
  for (; n < 4096 && ueGetAccessBusWidth2(static_cast<int32_t>(n), &range, &width) != 0; ++n) {
    const std::string text = SetupFormatAddress(range.start.offset) + " " + SetupFormatAddress(range.end) + " " +
                             std::to_string(width);
    r |= WriteString(key("Access", n).c_str(), text);
  }
  deleteListFrom(*this, "Access", n);
  return r ? -1 : 0;
}

int CDebSetting::ReadInaccessibleSection() {
  if (debugType == kDebSimulator) return 0;
  SetSection("Inaccessible Area");
  std::string text;
  std::vector<std::string> t;
  for (size_t i = 0; ReadString(key("Area", i).c_str(), &text) == 0; ++i) {
    uint32_t s = 0, e = 0, kind = 0;
    if (!SetupTokens(text, &t, 3) || t.size() != 3 || !SetupParseHex(t[0], &s) || !SetupParseHex(t[1], &e) ||
        !SetupParseDecimal(t[2], &kind))
      continue;
    PqdiRange range{{s, 0, 0}, e};
    ueSetInaccessibleArea(&range, kind > 7 ? 7 : kind);
  }
  return 0;
}

int CDebSetting::WriteInaccessibleSection() {
  if (debugType == kDebSimulator) return 0;
  SetSection("Inaccessible Area");
  int r = 0;
  size_t n = 0;
  PqdiRange range{};
  uint32_t kind = 0;
  char text[64];
  for (; n < 4096 && ueGetInaccessibleArea(static_cast<int32_t>(n), &range, &kind) != 0; ++n) {
    std::snprintf(text, sizeof text, "%08" PRIX32 " %08" PRIX32 " %" PRIu32, range.start.offset, range.end, kind);
    r |= WriteString(key("Area", n).c_str(), text);
  }
  deleteListFrom(*this, "Area", n);
  return r ? -1 : 0;
}

int CDebSetting::WriteCommunicationSection() {
  SetSection("Communication");
  int r = WriteInt("Send", PqdiEnvGetSendLengthW());
  r |= WriteInt("Receive", PqdiEnvGetReceiveLengthW());
  return r ? -1 : 0;
}

// ---- Book Mark -----------------------------------------------------------------------------

int CDebSetting::ReadBookmarkSection() {
  SetSection("Window");
  windowFlag = ReadEnable("Flag", 1);
  if (!windowFlag) return 0;
  SetSection("Book Mark");
  ClearSrcMarks();
  ClearMemMarks();
  const std::string project = projectDir();
  std::string text;
  for (size_t i = 0; ReadString(key("BookMarkSrc", i).c_str(), &text) == 0; ++i) {
    std::vector<std::string> f = SetupSplitFields(text, 4);
    uint32_t line = 0;
    // Only the first three commas split: the file may hold commas. No line
    // or no file: nothing to mark.
    if (f.size() != 4 || !SetupParseDecimal(f[2], &line) || line == 0 || f[3].empty()) continue;
    const std::string file = WndMakeAbsolutePath(f[3], project);
    AddSrcMark(GetOrAddSrcMarkList(file), file, f[0], line, f[1], 0);
  }
  // The lists in line order (the file's order kept within a line).
  for (auto& [file, list] : srcMarks_)
    std::stable_sort(list.begin(), list.end(), [](const SrcMark& x, const SrcMark& y) { return x.line < y.line; });
  for (size_t i = 0; ReadString(key("BookMarkMem", i).c_str(), &text) == 0; ++i) {
    std::vector<std::string> f = SetupSplitFields(text, 5);
    uint32_t color = 0;
    TargetAddress start{}, end{};
    if (f.size() != 5 || !SetupParseDecimal(f[2], &color) || SetupEvalAddress(f[3], &start) != 0 ||
        SetupEvalAddress(f[4], &end) != 0)
      continue;
    // A range that ends before it starts marks nothing.
    if (start.offset > end.offset) continue;
    AddMemMark(PqdiRange{start, end.offset}, f[0], f[1], int32_t(color), 1);
  }
  return 0;
}

int CDebSetting::WriteBookmarkSection() {
  SetSection("Book Mark");
  if (!windowFlag) {
    deleteListFrom(*this, "BookMarkSrc", 0);
    deleteListFrom(*this, "BookMarkMem", 0);
    return 0;
  }
  const std::string project = projectDir();
  int r = 0;
  size_t n = 0;
  SrcMarkPos pos = GetSrcMarkFilePos();
  while (const SrcMarkList* list = GetNextSrcMarkFile(pos))
    for (const SrcMark& m : *list)
      r |= WriteString(key("BookMarkSrc", n++).c_str(), SetupQuoteField(m.label) + "," + SetupQuoteField(m.anchor) +
                                                            "," + std::to_string(m.line) + "," +
                                                            WndMakeRelativePath(m.file, project));
  deleteListFrom(*this, "BookMarkSrc", n);
  for (n = 0; n < memMarks_.size(); ++n) {
    const MemMark& m = memMarks_[n];
    r |= WriteString(key("BookMarkMem", n).c_str(), SetupQuoteField(m.label) + "," + SetupQuoteField(m.anchor) + "," +
                                                        std::to_string(m.color) + "," +
                                                        SetupFormatAddress(m.start.offset) + "," +
                                                        SetupFormatAddress(m.end));
  }
  deleteListFrom(*this, "BookMarkMem", n);
  return r ? -1 : 0;
}

int CDebSetting::WriteInformationSection() {
  mcuChangeFlag = 0;
  debChangeFlag = 0;
  SetSection("Information");
  int r = WriteHex("MCUChangeFlag", 0);
  r |= WriteHex("DebChangeFlag", 0);
  return r ? -1 : 0;
}

int CDebSetting::LoadAfterConnect() {
  ReadTargetSection();
  ReadEnvironmentSections();
  ReadSimulationSection();
  ReadAccessWidthSection();
  ReadInaccessibleSection();
  ReadBookmarkSection();
  if (dbgGetErrorCount() > 0) ErrorsShow();
  return 0;
}

int CDebSetting::SaveSetupFile(const char* path) {
  const std::string remembered = GetSetupFilePath();
  if (path) SetSetupFilePath(path);
  if (GetSetupFilePath().empty()) return 0;
  CreateBackup();
  int failed = 0;
  if (WriteTargetSection() != 0) failed = 1;
  if (!failed) {
    SetSection("Window");
    if (WriteEnable("Flag", windowFlag) != 0 || SaveWindowLayout() != 0) failed = 1;
  }
  if (!failed && WriteEnvironmentSections() != 0) failed = 1;
  if (!failed && WriteSimulationSection() != 0) failed = 1;
  if (!failed && WriteAccessWidthSection() != 0) failed = 1;
  if (!failed && WriteInaccessibleSection() != 0) failed = 1;
  if (!failed && WriteCommunicationSection() != 0) failed = 1;
  if (!failed && WriteBookmarkSection() != 0) failed = 1;
  if (!failed && WriteInformationSection() != 0) failed = 1;
  // A failed save leaves the path in use as it was, so that a later save
  // does not go to the file that failed.
  if (path) SetSetupFilePath(remembered);
  return failed ? -1 : 0;
}

int CDebSetting::ConfirmSave(const char* path) {
  if (path) SetSetupFilePath(path);
  int save = 0, ask = 0;
  ManWrap().YciManGetDebugEnvSaveFlag(&save, &ask);
  if (ask) return MsgBoxOkCancelFmt(kStrAskSave, GetSetupFilePath()) == 1 ? 1 : 0;
  return save ? 1 : 0;
}
