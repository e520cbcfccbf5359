// CMD: the table of the session's and the target link's sub-commands,
// each showing its value, setting it or printing its usage line.
#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "handlers.h"
#include "kzdbg/engine.h"
#include "kzsys/process.h"
#include "loader/load.h"
#include "run/capabilities.h"
#include "run/ram_checker.h"

namespace {

// Runs the CMD command. cmdEmulatorCommand splits its text at the first '=' into a name and a
// value, finds the name in kSubs and calls that entry to show or to set. Sub-commands signal
// failure by pushing error 6 or 299, not by their return value: dropTargetErrors then removes
// other errors pushed during the run, and whatever is left decides the command's result. The
// variables here keep their settings from one command to the next, while other settings live in
// CmdCore, the engine or the target link.
int g_batchStep = 0;
int g_transDisplay = 0;   // the value CMD TRANS last set
int g_transStamps = 0;    // time stamps on the communication trace lines
struct timeval g_saved{};  // CMD TIME=SAVE

// Show the value, or set it from the text after '='.
enum { kShow = 0, kSet = 1 };

// One row of kSubs. The mode tells showing from setting, since the value is empty when showing and
// can also be empty when setting, as in "ECHO=".
struct CmdSub {
  const char* name;
  const char* usage;  // null: none
  int (*run)(int mode, const std::string& value);  // pushes error 6 for a bad value
};

// Declared ahead because kSubs names both functions and both of them walk kSubs.
int subList(int mode, const std::string& value);
int subHelp(int mode, const std::string& value);

// Compares the whole word without regard to case. Any other text returns false and leaves *out
// untouched, and the callers turn that into error 6.
bool onOff(const std::string& value, int* out) {
  if (cmdl::equalNoCase(value.c_str(), "ON")) *out = 1;
  else if (cmdl::equalNoCase(value.c_str(), "OFF")) *out = 0;
  else return false;
  return true;
}

int subPrcStep(int mode, const std::string& value) {
  if (mode == kShow) {
    cmdl::putLinef("PRCSTEP : <%s>", g_batchStep ? "ON" : "OFF");
  } else if (mode == kSet) {
    int on = 0;
    if (onOff(value, &on)) g_batchStep = on;
    else dbgSetError(6);
  }
  return 0;
}

int subEcho(int mode, const std::string& value) {
  CmdCore* core = cmdCore();
  if (mode == kShow) {
    cmdl::putLinef("ECHO    : <%s>", core && core->echoSwitch() ? "ON" : "OFF");
  } else {
    int on = 0;
    if (!onOff(value, &on)) dbgSetError(6);
    else if (core) core->setEchoSwitch(on);
  }
  return 0;
}

int subSourceSize(int mode, const std::string& value) {
  CmdCore* core = cmdCore();
  if (mode == kShow) {
    // Without a core the answer is AUTO.
    cmdl::putLinef("SRC_SIZE : <%s>", !core || core->sourceSize() ? "AUTO" : "FIXED");
  } else if (core) {
    // Any other value is ignored.
    if (cmdl::equalNoCase(value.c_str(), "AUTO")) core->setSourceSize(1);
    else if (cmdl::equalNoCase(value.c_str(), "FIXED")) core->setSourceSize(0);
  }
  return 0;
}

int subType(int mode, const std::string& value) {
  if (mode != kSet) return 0;
  std::FILE* f = std::fopen(value.c_str(), "r");
  // A file that cannot be opened prints nothing and pushes no error.
  if (!f) return 0;
  char chunk[2048];
  // Reads at most 2047 characters at a time, so a longer line comes out as several. The newline is
  // removed just from the piece that holds it.
  while (std::fgets(chunk, sizeof chunk, f)) {
    const size_t n = std::strlen(chunk);
    if (n && chunk[n - 1] == '\n') chunk[n - 1] = 0;
    cmdl::putLine(chunk);
  }
  std::fclose(f);
  return 0;
}


// Text that does not begin with a number gives 0, with no error.
long decimal(const std::string& v) { return std::atol(v.c_str()); }

// A hexadecimal number of the value (the expression services' default
// radix 16); false when it does not convert.
bool hexNumber(const std::string& v, uint32_t* out) {
  std::string t = v;
  t.erase(0, t.find_first_not_of(" \t"));
  // For text of blanks alone the first erase has emptied the string; the search then gives npos,
  // npos + 1 is 0, and the empty test below refuses it.
  t.erase(t.find_last_not_of(" \t") + 1);
  if (t.empty()) return false;
  char* end = nullptr;
  const unsigned long n = std::strtoul(t.c_str(), &end, 16);
  // Anything left after the digits refuses the whole text, so "12G" does not count as 12.
  if (*end) return false;
  *out = uint32_t(n);
  return true;
}

// Shell syntax: the text then needs the command processor.
bool hasShellSyntax(const std::string& v) { return v.find_first_of("|&;<>()$`\\\"'*?[]#~=%\n") != std::string::npos; }

// CMD OS and OSW run an outside program: from a command file, a macro or
// an export only when the debugger setting allows it; every run is logged.
int runOs(const std::string& value, bool waitForOk) {
  CmdCore* core = cmdCore();
  if (value.empty()) return 0;
  // Comes before anything is started. Error 299 is one of the two codes dropTargetErrors keeps, so
  // a refusal makes the whole command fail.
  if (!core || !core->osCommandAllowed()) {
    cmdl::putLine("CMD OS/OSW is off here: the debugger setting OsCommand (Mode\\Cmn) allows it.");
    dbgSetErrorNumber(299, 0);
    return 0;
  }
  cmdl::putLinef("CMD OS: %s", value.c_str());
  std::vector<std::string> argv;
  // Text with shell characters goes to the shell as one argument. Other text is split at blanks
  // and started directly, so "ls  -l" becomes two arguments; quotes need no handling there because
  // they count as shell syntax.
  if (hasShellSyntax(value)) {
    argv = {"/bin/sh", "-c", value};
  } else {
    size_t at = 0;
    while ((at = value.find_first_not_of(" \t", at)) != std::string::npos) {
      const size_t end = value.find_first_of(" \t", at);
      argv.push_back(value.substr(at, end == std::string::npos ? std::string::npos : end - at));
      at = end;
    }
  }
  // A value of blanks alone leaves no arguments, and nothing is started.
  if (!argv.empty()) kzsys::run_process(argv);
  if (waitForOk) core->waitForOk("CMD OSW");
  return 0;
}
int subOs(int mode, const std::string& value) { return mode == kSet ? runOs(value, false) : 0; }
int subOsw(int mode, const std::string& value) { return mode == kSet ? runOs(value, true) : 0; }

int subTrans(int mode, const std::string& value) {
  if (mode == kShow) {
    cmdl::putLinef("TRANS    : <%s>", g_transDisplay ? "ON" : "OFF");
    return 0;
  }
  int on = 0;
  if (!onOff(value, &on)) {
    dbgSetError(6);
    return 0;
  }
  // Kept here as well because showing reads this copy and does not ask the core.
  g_transDisplay = on;
  if (CmdCore* core = cmdCore()) core->setCommunicationTrace(on);
  return 0;
}

int subTimeout(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("TIMEOUT : <%ld>", long(PQ(PqdiDeviceGetTimeOut)()));
  else PQ(PqdiDeviceSetTimeOut)(uint32_t(decimal(value)));
  return 0;
}

int subEntry(int mode, const std::string& value) {
  if (mode == kSet)
    if (CmdCore* core = cmdCore()) core->frameExecEntry(value.c_str());
  return 0;
}

// Returns the clock text with milliseconds and also fills *out, from which the caller takes the
// date.
std::string timeOfDay(const struct timeval& tv, struct tm* out) {
  localtime_r(&tv.tv_sec, out);
  char t[32];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d.%03d", out->tm_hour, out->tm_min, out->tm_sec, int(tv.tv_usec / 1000));
  return t;
}

int subTime(int mode, const std::string& value) {
  if (mode != kSet) return 0;
  // Read once, so that the text shown and the time saved or subtracted are the same instant.
  struct timeval now{};
  gettimeofday(&now, nullptr);
  struct tm tm{};
  const std::string clock = timeOfDay(now, &tm);
  if (cmdl::equalNoCase(value.c_str(), "SHOW")) {
    cmdl::putLine(clock.c_str());
  } else if (cmdl::equalNoCase(value.c_str(), "DATE")) {
    // tm_year counts from 1900 and tm_mon from 0: a tm_year of 124 prints as 24, and month 0 as
    // 01.
    cmdl::putLinef("%s %02d/%02d/%02d", clock.c_str(), tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  } else if (cmdl::equalNoCase(value.c_str(), "SAVE")) {
    g_saved = now;
    cmdl::putLine(clock.c_str());
  } else if (cmdl::equalNoCase(value.c_str(), "ELAPSE")) {
    // The microsecond part may be negative and still adds up: from 10.900 s to 12.100 s is 2000 -
    // 800 = 1200 ms, shown as 1.200.
    const long long ms = (now.tv_sec - g_saved.tv_sec) * 1000LL + (now.tv_usec - g_saved.tv_usec) / 1000;
    cmdl::putLinef("%s - %5lld.%03lld", clock.c_str(), ms / 1000, ms % 1000);
  } else if (cmdl::equalNoCase(value.c_str(), "TRANS_ON")) {
    g_transStamps = 1;
  } else if (cmdl::equalNoCase(value.c_str(), "TRANS_OFF")) {
    g_transStamps = 0;
  }
  return 0;
}

int subProtocol(int mode, const std::string& value) {
  // Any nonzero protocol shows as Dual. When setting, a word other than the two names is ignored.
  if (mode == kShow) cmdl::putLinef("Protocol is <%s>", PQ(PqdiEnvGetMonitorProtocol)() ? "Dual" : "Standard");
  else if (cmdl::equalNoCase(value.c_str(), "STANDARD")) PQ(PqdiEnvSetMonitorProtocol)(0);
  else if (cmdl::equalNoCase(value.c_str(), "DUAL")) PQ(PqdiEnvSetMonitorProtocol)(1);
  return 0;
}

int subSend(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("SEND LENGTH : <%ld>", long(PQ(PqdiEnvGetSendLength)()));
  else PQ(PqdiEnvSetSendLength)(uint32_t(decimal(value)));
  return 0;
}

int subReceive(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("RECEIVE LENGTH : <%ld>", long(PQ(PqdiEnvGetReceiveLength)()));
  else PQ(PqdiEnvSetReceiveLength)(uint32_t(decimal(value)));
  return 0;
}

// Returns the first of the two values a status query fills in. Item 0 is the step count and item 1
// the CMIOCTRL state, the same numbers the setters pass to PqdiEnvSendCommand.
uint32_t statusItem(uint32_t item) {
  uint32_t value = 0, second = 0;
  PQ(PqdiEnvGetStatus)(item, &value, &second);
  return value;
}

int subStepCount(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("STEP COUNT : <%ld>", long(statusItem(0)));
  else PQ(PqdiEnvSendCommand)(0, uintptr_t(decimal(value)), 0);
  return 0;
}

int subCmioCtrl(int mode, const std::string& value) {
  if (mode == kShow) {
    const uint32_t v = statusItem(1);
    // All ones is a third state beside on and off, so it has to be tested before the nonzero
    // check.
    if (v == 0xFFFFFFFFu) cmdl::putLine("CMIOCTRL : <unload>");
    else cmdl::putLinef("CMIOCTRL : <%s>", v ? "ON" : "OFF");
    return 0;
  }
  int on = 0;
  if (!onOff(value, &on)) dbgSetError(6);
  else PQ(PqdiEnvSendCommand)(1, uintptr_t(on), 0);
  return 0;
}

// Watch voltages: a threshold byte b stands for b x 3.3 x 2 / 256 volts.
double voltsOf(uint8_t b) { return b * 3.3 * 2 / 256; }
void showVolts() {
  uint8_t up = 0, low = 0;
  PQ(PqdiKZEnvReadWatchVolt)(&up, &low);
  cmdl::putLinef("UP VOLT : <%1.1f> , LOW VOLT : <%1.1f>", voltsOf(up), voltsOf(low));
}
// The threshold byte of a voltage; false (6 pushed) for one that does not
// fit a byte, negative or above about 6.57 V.
bool thresholdOf(const std::string& value, bool* number, uint8_t* b) {
  char* end = nullptr;
  const double v = std::strtod(value.c_str(), &end);
  *number = end != value.c_str();
  // Text without a number is not an error: the caller learns it from *number and picks a default
  // threshold.
  if (!*number) {
    *b = 0;
    return true;
  }
  // Rounds down: 5 V gives 193.9 and so 193, which voltsOf turns back into about 4.98 and
  // showVolts prints as 5.0.
  const double t = std::trunc(v / 2 * 256 / 3.3);
  if (t < 0 || t > 255) {
    dbgSetError(6);
    return false;
  }
  *b = uint8_t(t);
  return true;
}
int subVolt(int mode, const std::string& value, bool upper) {
  if (mode == kShow) {
    showVolts();
    return 0;
  }
  uint8_t up = 0, low = 0;
  // The link sets both thresholds in one call, so the present pair is read first and the one not
  // being changed is written back.
  PQ(PqdiKZEnvReadWatchVolt)(&up, &low);
  bool number = false;
  uint8_t b = 0;
  if (!thresholdOf(value, &number, &b)) return 0;
  // The engine's setting keeps the voltage as typed, not the value rounded to a threshold step.
  if (number)
    if (CmdCore* core = cmdCore()) core->keepWatchVoltage(upper, std::strtod(value.c_str(), nullptr));
  // Without a number the upper limit goes to the highest byte and the lower one to 0. A threshold
  // of 0 also becomes 0xFF for the upper limit.
  if (upper) PQ(PqdiKZEnvSetWatchVolt)(number && b ? b : 0xFF, low);
  else PQ(PqdiKZEnvSetWatchVolt)(up, number ? b : 0);
  return 0;
}
int subUpVolt(int mode, const std::string& value) { return subVolt(mode, value, true); }
int subLowVolt(int mode, const std::string& value) { return subVolt(mode, value, false); }

// Debug support unit access of 1, 2 or 4 bytes (codes 0, 1, 2), most
// significant byte first.
int dsu(int mode, const std::string& value, uint32_t code) {
  if (mode != kSet || value.empty()) return 0;
  const uint32_t bytes = 1u << code;
  const size_t comma = value.find(',');
  TargetAddress at{};
  // The part before the comma is an address expression. One that does not evaluate ends the
  // command without output or error.
  if (exprTextToAddress(value.substr(0, comma).c_str(), &at) != 0) {
    dbgClearErrors();
    return 0;
  }
  uint8_t data[4] = {};
  if (comma != std::string::npos) {
    uint32_t v = 0;
    if (!hexNumber(value.substr(comma + 1), &v)) return 0;
    // Splits the number by the access width and drops higher digits: for a halfword, 1234 gives
    // bytes 12 34, and 12345 gives 23 45.
    for (uint32_t i = 0; i < bytes; ++i) data[i] = uint8_t(v >> (8 * (bytes - 1 - i)));
    PQ(PqdiMemWriteMon)(&at, code, 1, data, 1);
    return 0;
  }
  uint16_t count = 1;
  // Without a comma the command reads. A failed read prints nothing.
  if (PQ(PqdiMemReadMon)(&at, code, &count, data, 1) != 0) return 0;
  std::string line;
  char t[16];
  std::snprintf(t, sizeof t, "%08X : ", at.offset);
  line = t;
  for (uint32_t i = 0; i < bytes; ++i) {
    std::snprintf(t, sizeof t, "%02X", data[i]);
    line += t;
  }
  cmdl::putLine(line.c_str());
  return 0;
}
int subDsuB(int mode, const std::string& value) { return dsu(mode, value, 0); }
int subDsuH(int mode, const std::string& value) { return dsu(mode, value, 1); }
int subDsuW(int mode, const std::string& value) { return dsu(mode, value, 2); }

// A raw frame: the bytes up to the first item that does not convert; the
// answer comes back in the same buffer.
constexpr uint32_t kFrameCapacity = 4096;
int subFrame(int mode, const std::string& value) {
  if (mode != kSet) return 0;
  std::vector<uint8_t> buffer;
  size_t at = 0;
  // The position may equal the length: after a trailing comma the last item is empty, does not
  // convert and ends the list.
  while (at <= value.size()) {
    const size_t end = value.find(',', at);
    uint32_t v = 0;
    // The items before the bad one are still sent: "10,2G,30" sends the single byte 10.
    if (!hexNumber(value.substr(at, end == std::string::npos ? std::string::npos : end - at), &v)) break;
    buffer.push_back(uint8_t(v));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (buffer.empty()) return 0;
  // Taken before the buffer grows to make room for the reply, otherwise the padding would count as
  // bytes to send.
  uint32_t count = uint32_t(buffer.size());
  buffer.resize(kFrameCapacity);
  // A reply cut to the capacity is shown as far as it was copied.
  const int r = PQ(PqdiCommFrame)(buffer.data(), &count, kFrameCapacity);
  if (r != 0 && r != PQDI_FRAME_CUT) return 0;
  std::string line;
  // The first line holds 129 bytes and later ones 128, so a reply of 300 bytes prints as 129, 128
  // and 43.
  uint32_t inLine = 0, limit = 129;
  char t[8];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(t, sizeof t, "%02X ", buffer[i]);
    line += t;
    if (++inLine == limit) {
      cmdl::putLine(line.c_str());
      line.clear();
      inLine = 0;
      limit = 128;
    }
  }
  cmdl::putLine(line.c_str());
  return 0;
}

// The counterpart of onOff for ENABLE and DISABLE. Its callers ignore any other word, where those
// of onOff push error 6.
bool enableDisable(const std::string& value, int* out) {
  if (cmdl::equalNoCase(value.c_str(), "ENABLE")) *out = 1;
  else if (cmdl::equalNoCase(value.c_str(), "DISABLE")) *out = 0;
  else return false;
  return true;
}

int subCpuChk(int mode, const std::string& value) {
  CmdCore* core = cmdCore();
  if (mode == kShow) {
    cmdl::putLinef("CPUCHK : <%s>", core && core->cpuMismatchReport() ? "ENABLE" : "DISABLE");
    return 0;
  }
  int on = 0;
  if (enableDisable(value, &on) && core) core->setCpuMismatchReport(on);
  return 0;
}

// Separate from CPUCHK: this switch belongs to the engine's series check, while CPUCHK is held by
// the core.
int subCpuCheck(int mode, const std::string& value) {
  if (mode == kShow) {
    cmdl::putLinef("CPU_CHECK : <%s>", cpuGetSeriesStrict() ? "ENABLE" : "DISABLE");
    return 0;
  }
  int on = 0;
  if (enableDisable(value, &on)) cpuSetSeriesStrict(on);
  return 0;
}

int subRamcInt(int mode, const std::string& value) {
  if (mode == kShow) {
    cmdl::putLinef("RAMC_INT : <%04X>", ukGetInterval());
    return 0;
  }
  uint32_t v = 0;
  // Shown and entered in hexadecimal, unlike RAMC_MON, which is decimal. Text that does not
  // convert leaves the interval as it is.
  if (hexNumber(value, &v)) ukSetInterval(v);
  return 0;
}

int subRamcMon(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("RAMC_MON : <%d>", int(ukGetMonitorInterval()));
  else ukSetMonitorInterval(uint32_t(decimal(value)));
  return 0;
}

int subRamcBit(int mode, const std::string& value) {
  if (mode == kShow) cmdl::putLinef("RAMC_BIT : <%s>", ukGetBitMode());
  else ukSetBitMode(value.c_str());
  return 0;
}

int subRamcDump(int mode, const std::string& value) {
  if (mode == kShow) {
    cmdl::putLinef("RAMC_DUMP : <%s>", ukGetLogState() ? "ENABLE" : "DISABLE");
    return 0;
  }
  int on = 0;
  if (enableDisable(value, &on)) ukSetLogState(uint32_t(on));
  return 0;
}

// The "list" row must stay first: subList and subHelp start at index 1, and subList would
// otherwise call itself without end. CMD LIST runs every later row in show mode, so a new row must
// not change anything when asked to show.
const CmdSub kSubs[] = {
    {"list", nullptr, subList},
    {"help", "CMD HELP[=command]", subHelp},
    {"echo", "CMD ECHO[=ON|=OFF]", subEcho},
    {"os", "CMD OS=os command", subOs},
    {"osw", "CMD OSW=os command", subOsw},
    {"prcstep", "CMD PRCSTEP[=ON|=OFF]", subPrcStep},
    {"type", "CMD TYPE=filename", subType},
    {"trans", "CMD TRANS[=ON|=OFF]", subTrans},
    {"timeout", "CMD TIMEOUT[=time(ms)]", subTimeout},
    {"entry", "CMD ENTRY[=entryname]", subEntry},
    {"time", "CMD TIME[={SHOW|DATA|SAVE|ELAPSE|TRANS_ON|TRANS_OFF}]", subTime},
    {"protocol", "CMD PROTOCOL[={STANDARD|DUAL}]", subProtocol},
    {"send", "CMD SEND[=length]", subSend},
    {"receive", "CMD RECEIVE[=length]", subReceive},
    {"stepcount", "CMD STEPCOUNT[=length]", subStepCount},
    {"cmioctrl", "CMD CMIOCTRL[=ENABLE|DISABLE]", subCmioCtrl},
    {"upvolt", "CMD UPVOLT[=volt]", subUpVolt},
    {"lowvolt", "CMD LOWVOLT[=volt]", subLowVolt},
    {"dsu_b", "CMD DSU_B=address[,byte-data]", subDsuB},
    {"dsu_h", "CMD DSU_H=address[,halfword-data]", subDsuH},
    {"dsu_w", "CMD DSU_W=address[,word-data]", subDsuW},
    {"frame", "CMD FRAME=byte-data,byte-data,...", subFrame},
    {"cpuchk", "CMD CPUCHK[={ENABLE|DISABLE}]", subCpuChk},
    {"cpu_check", "CMD CPU_CHECK[={ENABLE|DISABLE}]", subCpuCheck},
    {"ramc_int", "CMD RAMC_INT[=interval(hex)]", subRamcInt},
    {"ramc_mon", "CMD RAMC_MON[=interval(decimal)]", subRamcMon},
    {"ramc_bit", "CMD RAMC_BIT[=01]", subRamcBit},
    {"ramc_dump", "CMD RAMC_DUMP[={ENABLE|DISABLE}]", subRamcDump},
    {"src_size", "CMD SRC_SIZE[={AUTO|FIXED}]", subSourceSize},
};
constexpr size_t kSubCount = sizeof kSubs / sizeof kSubs[0];

// Needs the full name in any case of letters; abbreviations are not found.
const CmdSub* findSub(const std::string& name) {
  for (const CmdSub& s : kSubs)
    if (cmdl::equalNoCase(s.name, name.c_str())) return &s;
  return nullptr;
}

void printUsage(const CmdSub& s) {
  if (s.usage) cmdl::putLine(s.usage);
}

// The sub-commands report only their own errors (6, and 299 for a refused
// outside program); what a back-end function pushed is dropped.
void dropTargetErrors(int from) {
  // Goes from the newest error down, so that a removal does not shift the entries still to be
  // visited. Errors below "from" were there before the run and stay.
  for (int i = dbgGetErrorCount() - 1; i >= from; --i) {
    const uint16_t code = dbgGetErrorCode(i);
    if (code != 6 && code != 299) dbgRemoveError(i);
  }
}

int subList(int mode, const std::string&) {
  if (mode == kSet) {
    dbgSetError(6);
    return 0;
  }
  // help shows all usage lines; the others their values.
  for (size_t i = 1; i < kSubCount; ++i) {
    // Counted anew for each row, so that what one row's query pushed is cleared before the next
    // runs.
    const int before = dbgGetErrorCount();
    kSubs[i].run(kShow, std::string());
    dropTargetErrors(before);
  }
  return 0;
}

int subHelp(int mode, const std::string& value) {
  if (mode == kSet) {
    // An unknown name is error 6. "list" is known but has no usage line, so it prints nothing.
    if (const CmdSub* s = findSub(value)) printUsage(*s);
    else dbgSetError(6);
    return 0;
  }
  for (size_t i = 1; i < kSubCount; ++i) printUsage(kSubs[i]);
  return 0;
}

}  // namespace

extern "C" int cmdEmulatorCommand(CmdParsed* p) {
  if (!cmdl::argCount(p) || cmdl::omitted(p, 0) || !*cmdl::argText(p, 0)) return dbgSetError(1);
  const std::string text = cmdl::argText(p, 0);
  // Splits at the first '=' and leaves later ones in the value: "OS=a=b" gives the value "a=b".
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  // An unknown sub-command and a bad value are errors of the command.
  const CmdSub* s = findSub(name);
  if (!s) return dbgSetError(6);
  // An '=' with nothing after it still means setting, so "ECHO=" is a bad value and not a query.
  const int mode = eq == std::string::npos ? kShow : kSet;
  const std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
  const int before = dbgGetErrorCount();
  s->run(mode, value);
  dropTargetErrors(before);
  // Compares with the count before the run, so errors already pending do not make this command
  // fail.
  return dbgGetErrorCount() > before ? -1 : 0;
}

// The voltages of the analysis windows' environment settings.
void CmdCore::keepWatchVoltage(int upper, double volts) {
  if (upper) ueSetUpperVoltage(volts);
  else ueSetLowerVoltage(volts);
}

extern "C" int cmdBatchStepSwitch(void) { return g_batchStep; }
// Stores any nonzero value as 1. This is the same flag that CMD PRCSTEP shows and sets.
extern "C" void cmdSetBatchStepSwitch(int on) { g_batchStep = on ? 1 : 0; }
