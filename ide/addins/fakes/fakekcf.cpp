// A real-time OS configurator of our own for the "OsManager" slot
// (build/aids/fakekcf.so): the YciKcf exports of the bridge and of the
// project manager, answering from the INI
// file that KZ_FAKEKCF names and logging every call ("NAME ARG...", numbers
// as 0x hex, texts quoted) to the file that KZ_FAKEKCF_LOG names.
//   [Kcf] AddProjectType=0|1  File=NAME (no File: no configuration file)
//         IniToKcf=PATH  KcfToIni=PATH  Register=0|1
//         Config=NAME (the configuration file the project manager asks for)
// The project manager's further calls answer no options, empty command
// lines and no kernel headers.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzsettings/ini.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(1, 4, 0, 0, "1, 4, 0, 0", "fakekcf", "fakekcf", "Korvane", "(C) Korvane");

namespace {

kzsettings::IniFile& ini() {
  static kzsettings::IniFile* f = [] {
    auto* i = new kzsettings::IniFile;
    if (const char* p = std::getenv("KZ_FAKEKCF")) i->load(p);
    return i;
  }();
  return *f;
}

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...) {
  static FILE* out = [] {
    const char* p = std::getenv("KZ_FAKEKCF_LOG");
    return p ? std::fopen(p, "a") : nullptr;
  }();
  if (!out) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(out, format, ap);
  va_end(ap);
  std::fputc('\n', out);
  std::fflush(out);
}

void copy(const std::string& text, char* buffer, intptr_t size) {
  if (!buffer || size <= 0) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", text.c_str());
}

}  // namespace

#define FAKE_API extern "C" __attribute__((visibility("default")))
using W = intptr_t;

FAKE_API W YciKcfGetFirstFilename(W kind) {
  log("YciKcfGetFirstFilename 0x%" PRIXPTR, kind);
  return ini().read_string("Kcf", "File").empty() ? -1 : 0;
}

FAKE_API W YciKcfGetNextFilename(W kind, W position, W name, W size) {
  log("YciKcfGetNextFilename 0x%" PRIXPTR " 0x%" PRIXPTR, kind, size);
  const std::string f = ini().read_string("Kcf", "File");
  if (f.empty()) return 0;
  copy(f, reinterpret_cast<char*>(name), size);
  if (position) *reinterpret_cast<W*>(position) = 0;
  return 1;
}

FAKE_API int32_t YciKcfRegisterKcfFileToProject(W file) {
  log("YciKcfRegisterKcfFileToProject \"%s\"", file ? reinterpret_cast<const char*>(file) : "");
  return ini().read_int("Kcf", "Register", 1);
}

FAKE_API void YciKcfConvertIniToKcf(const char* file, char* result, W size) {
  log("YciKcfConvertIniToKcf \"%s\" 0x%" PRIXPTR, file ? file : "", size);
  copy(ini().read_string("Kcf", "IniToKcf"), result, size);
}

FAKE_API void YciKcfConvertKcfToIni(const char* file, char* result, W size) {
  log("YciKcfConvertKcfToIni \"%s\" 0x%" PRIXPTR, file ? file : "", size);
  copy(ini().read_string("Kcf", "KcfToIni"), result, size);
}

FAKE_API int32_t YciKcfAddProjectType(W value, W text, W size) {
  log("YciKcfAddProjectType 0x%" PRIXPTR, size);
  if (value) *reinterpret_cast<int32_t*>(value) = 0;
  copy("KERNIVA", reinterpret_cast<char*>(text), size);
  return ini().read_int("Kcf", "AddProjectType", 1);
}

// The project manager's names.
FAKE_API void YciKcfOpenKcfFile(const char* file) { log("YciKcfOpenKcfFile \"%s\"", file ? file : ""); }
FAKE_API int32_t YciKcfSetSelectConfigFile(const char* file) {
  log("YciKcfSetSelectConfigFile \"%s\"", file ? file : "");
  return 1;
}
FAKE_API int32_t YciKcfGetKernelOption(int32_t kind) {
  log("YciKcfGetKernelOption 0x%X", static_cast<unsigned>(kind));
  return 0;
}
FAKE_API void YciKcfInitCMObject() { log("YciKcfInitCMObject"); }
FAKE_API void YciKcfGetMakeHeaderCommandLine(char* a, int32_t na, char* b, int32_t nb, char* c, int32_t nc, int32_t) {
  log("YciKcfGetMakeHeaderCommandLine");
  copy("", a, na);
  copy("", b, nb);
  copy("", c, nc);
}
FAKE_API void YciKcfGetExecuteCommandLine(char* a, int32_t na, char* b, int32_t nb, char* c, int32_t nc, int32_t,
                                          int32_t) {
  log("YciKcfGetExecuteCommandLine");
  copy("", a, na);
  copy("", b, nb);
  copy("", c, nc);
}
FAKE_API int32_t YciKcfGetConfigFile(char* file, int32_t size) {
  log("YciKcfGetConfigFile 0x%X", static_cast<unsigned>(size));
  const std::string f = ini().read_string("Kcf", "Config");
  copy(f, file, size);
  return f.empty() ? 0 : 1;
}
FAKE_API void YciKcfOpenConfigPage(const char* file) { log("YciKcfOpenConfigPage \"%s\"", file ? file : ""); }
FAKE_API W YciKcfGetFirstKernelHeaderFilename() {
  log("YciKcfGetFirstKernelHeaderFilename");
  return 0;
}
FAKE_API int32_t YciKcfGetNextKernelHeaderFilename(W*, char*, int32_t, const char*) {
  log("YciKcfGetNextKernelHeaderFilename");
  return 0;
}
