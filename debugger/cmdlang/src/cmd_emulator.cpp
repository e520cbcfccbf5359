// CMD: the table of the session's and the target link's sub-commands,
// each showing its value, setting it or printing its usage line.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "handlers.h"

namespace {

int g_batchStep = 0;

// Show the value, or set it from the text after '='.
enum { kShow = 0, kSet = 1 };

struct CmdSub {
  const char* name;
  const char* usage;  // null: none
  int (*run)(int mode, const std::string& value);  // pushes error 6 for a bad value
};

int subList(int mode, const std::string& value);
int subHelp(int mode, const std::string& value);

// A sub-command this debugger does not offer: "not available".
int subMissing(int, const std::string&) {
  dbgSetErrorNumber(299, 1);
  return 0;
}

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
  if (!f) return 0;
  char piece[2048];
  while (std::fgets(piece, sizeof piece, f)) {
    const size_t n = std::strlen(piece);
    if (n && piece[n - 1] == '\n') piece[n - 1] = 0;
    cmdl::putLine(piece);
  }
  std::fclose(f);
  return 0;
}

const CmdSub kSubs[] = {
    {"list", nullptr, subList},
    {"help", "CMD HELP[=command]", subHelp},
    {"echo", "CMD ECHO[=ON|=OFF]", subEcho},
    {"os", "CMD OS=os command", subMissing},
    {"osw", "CMD OSW=os command", subMissing},
    {"prcstep", "CMD PRCSTEP[=ON|=OFF]", subPrcStep},
    {"type", "CMD TYPE=filename", subType},
    {"trans", "CMD TRANS[=ON|=OFF]", subMissing},
    {"timeout", "CMD TIMEOUT[=time(ms)]", subMissing},
    {"entry", "CMD ENTRY[=entryname]", subMissing},
    {"time", "CMD TIME[={SHOW|DATA|SAVE|ELAPSE|TRANS_ON|TRANS_OFF}]", subMissing},
    {"protocol", "CMD PROTOCOL[={STANDARD|DUAL}]", subMissing},
    {"send", "CMD SEND[=length]", subMissing},
    {"receive", "CMD RECEIVE[=length]", subMissing},
    {"stepcount", "CMD STEPCOUNT[=length]", subMissing},
    {"cmioctrl", "CMD CMIOCTRL[=ENABLE|DISABLE]", subMissing},
    {"upvolt", "CMD UPVOLT[=volt]", subMissing},
    {"lowvolt", "CMD LOWVOLT[=volt]", subMissing},
    {"dsu_b", "CMD DSU_B=address[,byte-data]", subMissing},
    {"dsu_h", "CMD DSU_H=address[,halfword-data]", subMissing},
    {"dsu_w", "CMD DSU_W=address[,word-data]", subMissing},
    {"frame", "CMD FRAME=byte-data,byte-data,...", subMissing},
    {"cpuchk", "CMD CPUCHK[={ENABLE|DISABLE}]", subMissing},
    {"cpu_check", "CMD CPU_CHECK[={ENABLE|DISABLE}]", subMissing},
    {"ramc_int", "CMD RAMC_INT[=interval(hex)]", subMissing},
    {"ramc_mon", "CMD RAMC_MON[=interval(decimal)]", subMissing},
    {"ramc_bit", "CMD RAMC_BIT[=01]", subMissing},
    {"ramc_dump", "CMD RAMC_DUMP[={ENABLE|DISABLE}]", subMissing},
    {"src_size", "CMD SRC_SIZE[={AUTO|FIXED}]", subSourceSize},
};
constexpr size_t kSubCount = sizeof kSubs / sizeof kSubs[0];

const CmdSub* findSub(const std::string& name) {
  for (const CmdSub& s : kSubs)
    if (cmdl::equalNoCase(s.name, name.c_str())) return &s;
  return nullptr;
}

void printUsage(const CmdSub& s) {
  if (s.usage) cmdl::putLine(s.usage);
}

int subList(int mode, const std::string&) {
  if (mode == kSet) {
    dbgSetError(6);
    return 0;
  }
  // The sub-commands not offered are left out of the listing.
  for (size_t i = 1; i < kSubCount; ++i)
    if (kSubs[i].run != subMissing) kSubs[i].run(kShow, std::string());
  return 0;
}

int subHelp(int mode, const std::string& value) {
  if (mode == kSet) {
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
  const size_t eq = text.find('=');
  const std::string name = text.substr(0, eq);
  const CmdSub* s = findSub(name);
  if (!s) return 0;
  const int mode = eq == std::string::npos ? kShow : kSet;
  const std::string value = eq == std::string::npos ? std::string() : text.substr(eq + 1);
  s->run(mode, value);
  return 0;
}

extern "C" int cmdBatchStepSwitch(void) { return g_batchStep; }
extern "C" void cmdSetBatchStepSwitch(int on) { g_batchStep = on ? 1 : 0; }
