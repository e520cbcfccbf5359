// A VIDA access library of our own (build/aids/fakevidaacs/VidaAcs.so):
// the 30 VIDA_* exports, answering from the INI file that KZ_FAKEVIDA
// names and logging every call ("NAME ARG...", numbers and buffer words as
// 0x hex, texts quoted) to the file that KZ_FAKEVIDA_LOG names, whose first
// line is "load PATH".
//   [Support] Version              the interface version
//   [Ports] Count, ItemN=TEXT,DIR,WIDTH
//   [Values] ItemN=HEX             the value of an item
//   [Int] Number                   the interrupt number
//   [Timer] IdN=A,B,LOW,HIGH       a timer's answer
//   [Mem] ADDR=UNIT,COUNT,HEXWORD...
//   [Project] New=PATH,FLAG  Update=PATH,FLAG  Workspace=PATH
//             MakeInfo=A|B|... (later calls MakeInfo2, MakeInfo3 ...)
//             Config=PATH
//   [Connect] Connected=0|1        changed by connect and disconnect
#include <dlfcn.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kzsettings/ini.h"

namespace {

struct State {
  kzsettings::IniFile ini;
  FILE* log = nullptr;
  bool connected = false;
  int make_info_calls = 0;
  std::vector<std::string> memory_written;
};

std::mutex g_mutex;

State& state() {
  static State* s = [] {
    auto* st = new State;
    if (const char* path = std::getenv("KZ_FAKEVIDA")) st->ini.load(path);
    st->connected = st->ini.read_int("Connect", "Connected", 0) != 0;
    if (const char* log = std::getenv("KZ_FAKEVIDA_LOG")) {
      st->log = std::fopen(log, "a");
      if (st->log) {
        Dl_info info{};
        dladdr(reinterpret_cast<void*>(&state), &info);
        std::fprintf(st->log, "load %s\n", info.dli_fname ? info.dli_fname : "?");
        std::fflush(st->log);
      }
    }
    return st;
  }();
  return *s;
}

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...) {
  State& s = state();
  if (!s.log) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(s.log, format, ap);
  va_end(ap);
  std::fputc('\n', s.log);
  std::fflush(s.log);
}

std::string item_key(intptr_t item) { return "Item" + std::to_string(item); }

// The comma-separated fields of a value.
std::vector<std::string> fields(const std::string& v, char sep = ',') {
  std::vector<std::string> out;
  size_t at = 0;
  for (;;) {
    const size_t c = v.find(sep, at);
    out.push_back(v.substr(at, c == std::string::npos ? std::string::npos : c - at));
    if (c == std::string::npos) return out;
    at = c + 1;
  }
}

uint32_t hex(const std::string& t) { return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 16)); }
uint32_t num(const std::string& t) { return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 0)); }

std::string mem_key(intptr_t address) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%" PRIXPTR, static_cast<uintptr_t>(address));
  return b;
}

// [Mem] under "0xADDR" (upper or lower case digits).
std::vector<std::string> mem_entry(intptr_t address) {
  State& s = state();
  std::string v = s.ini.read_string("Mem", mem_key(address));
  if (v.empty()) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%" PRIxPTR, static_cast<uintptr_t>(address));
    v = s.ini.read_string("Mem", b);
  }
  return v.empty() ? std::vector<std::string>{} : fields(v);
}

uint32_t element(const uint8_t* b, uint32_t unit) {
  uint32_t v = 0;
  std::memcpy(&v, b, unit <= 4 ? unit : 4);
  return v;
}

// A path of a [Project] value into a 512-byte buffer; the flag after it.
int32_t project_path(const char* key, intptr_t path, intptr_t flag) {
  State& s = state();
  const std::vector<std::string> f = fields(s.ini.read_string("Project", key));
  if (f[0].empty()) return 0;
  if (f[0] == "NONUL") {
    // A path that fills all 512 bytes without its end.
    std::memset(reinterpret_cast<char*>(path), 'a', 512);
  } else {
    std::snprintf(reinterpret_cast<char*>(path), 512, "%s", f[0].c_str());
  }
  if (flag) *reinterpret_cast<int32_t*>(flag) = f.size() > 1 ? static_cast<int32_t>(num(f[1])) : 0;
  return 1;
}

// The make-info texts of the current call: MakeInfo, then MakeInfo2 ...
// while present. "NOEND" as the last text leaves out the closing empty text;
// "HUGE" claims a size above 1 MiB.
std::string make_info_block(bool& huge) {
  State& s = state();
  std::string key = s.make_info_calls == 0 ? "MakeInfo" : "MakeInfo" + std::to_string(s.make_info_calls + 1);
  std::string v = s.ini.read_string("Project", key);
  if (v.empty() && s.make_info_calls > 0) v = s.ini.read_string("Project", "MakeInfo");
  huge = v == "HUGE";
  std::string block;
  if (v.empty() || huge) return std::string();
  bool end = true;
  for (const std::string& t : fields(v, '|')) {
    if (t == "NOEND") {
      end = false;
      continue;
    }
    block += t;
    block += '\0';
  }
  if (end) block += '\0';
  return block;
}

// The log's first line is written when the library loads.
__attribute__((constructor)) void on_load() { state(); }

}  // namespace

#define FAKE_API extern "C" __attribute__((visibility("default")))
using W = intptr_t;

FAKE_API int32_t VIDA_VIPConnect(W cls, W flag) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_VIPConnect \"%s\" 0x%" PRIXPTR, cls ? reinterpret_cast<const char*>(cls) : "", flag);
  state().connected = true;
  return 1;
}

FAKE_API int32_t VIDA_VIPDisconnect(W flag) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_VIPDisconnect 0x%" PRIXPTR, flag);
  state().connected = false;
  return 1;
}

FAKE_API W VIDA_GetVIPItemInfo() {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVIPItemInfo");
  return 1;
}

FAKE_API int32_t VIDA_GetVIPPortData(W item, W text, W direction, W width) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVIPPortData 0x%" PRIXPTR, item);
  const std::string v = state().ini.read_string("Ports", item_key(item));
  if (v.empty()) return 0;
  const std::vector<std::string> f = fields(v);
  if (f.size() < 3) return 0;
  std::snprintf(reinterpret_cast<char*>(text), 256, "%s", f[0].c_str());
  *reinterpret_cast<uint16_t*>(direction) = static_cast<uint16_t>(num(f[1]));
  *reinterpret_cast<uint16_t*>(width) = static_cast<uint16_t>(num(f[2]));
  return 1;
}

FAKE_API int32_t VIDA_IsVIPConnected() {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_IsVIPConnected");
  return state().connected ? 1 : 0;
}

FAKE_API int32_t VIDA_VIPReset() {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_VIPReset");
  return 1;
}

FAKE_API int32_t VIDA_SetVIPValue(W text, W count16, W value, W count32) {
  std::lock_guard<std::mutex> l(g_mutex);
  uint32_t v = 0;
  if (value) std::memcpy(&v, reinterpret_cast<const void*>(value), count32 >= 4 || count32 <= 0 ? 4 : static_cast<size_t>(count32));
  log("VIDA_SetVIPValue \"%s\" 0x%" PRIXPTR " 0x%X 0x%" PRIXPTR, text ? reinterpret_cast<const char*>(text) : "",
      count16 & 0xFFFF, v, count32);
  return 1;
}

FAKE_API int32_t VIDA_GetVIPValueSize(W item, W size) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVIPValueSize 0x%" PRIXPTR, item);
  if (size) *reinterpret_cast<uint32_t*>(size) = 4;
  return 1;
}

FAKE_API int32_t VIDA_GetVIPValue(W item, W buffer) {
  State& s = state();
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVIPValue 0x%" PRIXPTR, item);
  const uint32_t v = hex(s.ini.read_string("Values", item_key(item), "0"));
  if (buffer) std::memcpy(reinterpret_cast<void*>(buffer), &v, 4);
  return 1;
}

FAKE_API int32_t VIDA_SetToolTimerMax(W n) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_SetToolTimerMax 0x%" PRIXPTR, n);
  return 1;
}

FAKE_API int32_t VIDA_GetVIPIntInfo(W number) {
  State& s = state();
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVIPIntInfo");
  const std::string v = s.ini.read_string("Int", "Number");
  if (v.empty()) return 0;
  *reinterpret_cast<uint32_t*>(number) = num(v);
  return 1;
}

FAKE_API int32_t VIDA_GetTimerInfo(W id, W a, W b, W timeout) {
  State& s = state();
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetTimerInfo 0x%" PRIXPTR, id);
  const std::string v = s.ini.read_string("Timer", "Id" + std::to_string(id));
  if (v.empty()) return 0;
  const std::vector<std::string> f = fields(v);
  if (f.size() < 4) return 0;
  *reinterpret_cast<uint32_t*>(a) = num(f[0]);
  *reinterpret_cast<uint32_t*>(b) = num(f[1]);
  *reinterpret_cast<uint64_t*>(timeout) = (uint64_t{num(f[3])} << 32) | num(f[2]);
  return 1;
}

FAKE_API int32_t VIDA_SetTimeOut(W id) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_SetTimeOut 0x%" PRIXPTR, id);
  return 1;
}

FAKE_API int32_t VIDA_SetNowToolTime(W flag, W cycles) {
  std::lock_guard<std::mutex> l(g_mutex);
  const uint64_t c = cycles ? *reinterpret_cast<const uint64_t*>(cycles) : 0;
  log("VIDA_SetNowToolTime 0x%" PRIXPTR " 0x%" PRIX64, flag, c);
  return 1;
}

FAKE_API int32_t VIDA_GetIFSupportVersion(W version, W second, W third) {
  State& s = state();
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetIFSupportVersion");
  const std::string v = s.ini.read_string("Support", "Version");
  if (v.empty()) return 0;
  *reinterpret_cast<uint16_t*>(version) = static_cast<uint16_t>(num(v));
  if (second) *reinterpret_cast<uint16_t*>(second) = 0;
  if (third) *reinterpret_cast<uint16_t*>(third) = 0;
  return 1;
}

FAKE_API int32_t VIDA_SetIFToolSupport(W bits) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_SetIFToolSupport 0x%" PRIXPTR, bits);
  return 1;
}

FAKE_API int32_t VIDA_SetMemValue(W a, W b, W c) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_SetMemValue 0x%" PRIXPTR " 0x%" PRIXPTR " 0x%" PRIXPTR, a, b, c);
  return 0;
}

FAKE_API int32_t VIDA_GetMemValue(W a, W b, W c) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetMemValue 0x%" PRIXPTR " 0x%" PRIXPTR " 0x%" PRIXPTR, a, b, c);
  return 0;
}

FAKE_API int32_t VIDA_GetMemDataInfo(W address, W unit, W count) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetMemDataInfo 0x%" PRIXPTR, address);
  const std::vector<std::string> f = mem_entry(address);
  if (f.size() < 2) return 0;
  *reinterpret_cast<uint32_t*>(unit) = num(f[0]);
  *reinterpret_cast<uint16_t*>(count) = static_cast<uint16_t>(num(f[1]));
  return 1;
}

FAKE_API int32_t VIDA_GetMemAry(W address, W unit, W count, W buffer) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetMemAry 0x%" PRIXPTR " 0x%" PRIXPTR " 0x%" PRIXPTR, address, unit, count);
  const std::vector<std::string> f = mem_entry(address);
  if (f.size() < 2 || unit <= 0 || unit > 4) return 0;
  auto* b = reinterpret_cast<uint8_t*>(buffer);
  for (intptr_t i = 0; i < count && static_cast<size_t>(i) + 2 < f.size(); ++i) {
    const uint32_t v = hex(f[static_cast<size_t>(i) + 2]);
    std::memcpy(b + i * unit, &v, static_cast<size_t>(unit));
  }
  return 1;
}

FAKE_API int32_t VIDA_SetMemAry(W address, W unit, W count, W buffer) {
  std::lock_guard<std::mutex> l(g_mutex);
  std::string words;
  const auto* b = reinterpret_cast<const uint8_t*>(buffer);
  for (intptr_t i = 0; b && unit > 0 && unit <= 4 && i < count; ++i) {
    char w[16];
    std::snprintf(w, sizeof w, " 0x%X", element(b + i * unit, static_cast<uint32_t>(unit)));
    words += w;
  }
  log("VIDA_SetMemAry 0x%" PRIXPTR " 0x%" PRIXPTR " 0x%" PRIXPTR "%s", address, unit, count, words.c_str());
  return 1;
}

FAKE_API int32_t VIDA_GetVeltrixNewProject(W path, W word, W flag) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixNewProject");
  if (word) *reinterpret_cast<int32_t*>(word) = 0;
  return project_path("New", path, flag);
}

FAKE_API int32_t VIDA_GetVeltrixProjectUpdate(W path, W word, W flag) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixProjectUpdate");
  if (word) *reinterpret_cast<int32_t*>(word) = 0;
  return project_path("Update", path, flag);
}

FAKE_API int32_t VIDA_GetVeltrixMakeInfoSize(W size) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixMakeInfoSize");
  bool huge = false;
  const std::string b = make_info_block(huge);
  *reinterpret_cast<uint32_t*>(size) = huge ? (2u << 20) : static_cast<uint32_t>(b.size());
  return 1;
}

FAKE_API int32_t VIDA_GetVeltrixMakeInfo(W buffer) {
  State& s = state();
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixMakeInfo");
  bool huge = false;
  const std::string b = make_info_block(huge);
  ++s.make_info_calls;
  if (huge) return 0;
  std::memcpy(reinterpret_cast<void*>(buffer), b.data(), b.size());
  return 1;
}

FAKE_API int32_t VIDA_GetVeltrixConfigFile(W path) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixConfigFile");
  return project_path("Config", path, 0);
}

FAKE_API int32_t VIDA_SetVeltrixConfigFile(W path) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_SetVeltrixConfigFile \"%s\"", path ? reinterpret_cast<const char*>(path) : "");
  return 1;
}

FAKE_API int32_t VIDA_GetVeltrixWorkSpaceNew(W path) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixWorkSpaceNew");
  return project_path("Workspace", path, 0);
}

FAKE_API int32_t VIDA_GetVeltrixWorkSpaceUpdate(W path) {
  std::lock_guard<std::mutex> l(g_mutex);
  log("VIDA_GetVeltrixWorkSpaceUpdate");
  return project_path("Workspace", path, 0);
}

FAKE_API int32_t VIDA_SetVeltrixWorkSpaceInfo(W list) {
  std::lock_guard<std::mutex> l(g_mutex);
  std::string texts;
  for (const char* p = reinterpret_cast<const char*>(list); p && *p; p += std::strlen(p) + 1) texts += " \"" + std::string(p) + "\"";
  log("VIDA_SetVeltrixWorkSpaceInfo%s", texts.c_str());
  return 1;
}
