/*
 * Maps a tool number from 0 to 5 to that tool's option object, its default switches and, where it
 * has one, the program to run. The three lookups share one numbering, and a number outside it
 * gives null or empty text. Program lookups read PATH through the host and keep their results in a
 * short-lived cache per thread. The library folder is derived from the host's tool root, and the
 * default CPU information path is built on that folder.
 */
#include "kzopt/family.h"

#include "kzopt/asm.h"
#include "kzopt/cnv.h"
#include "kzopt/cpl.h"
#include "kzopt/dbg.h"
#include "kzopt/host.h"
#include "kzopt/lib.h"
#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzsys/clock.h"
#include "kzsys/drives.h"

#include <vector>

namespace kzopt {

std::unique_ptr<CTolOpt> KzFamily::CreateToolOption(int tool) {
  switch (tool) {
    case 0: return std::make_unique<KzCplOpt>();
    case 1: return std::make_unique<KzAsmOpt>();
    case 2: return std::make_unique<KzLnkOpt>();
    case 3: return std::make_unique<CTolOptLib>();
    case 4: return std::make_unique<CTolOptCnv>();
    case 5: return std::make_unique<CTolOptDbg>();
    default: return nullptr;
  }
}

std::string KzFamily::GetDefaultOptionText(int tool) {
  static const char* const k[] = {
      "-O 0 -K LONGADDRESS -w 1 -g -Xdof -K NOUNROLL -K NOSCHEDULE -K A1 -K SARG",
      "-O 0 -linf ON -lsrc ON -lsec ON -lcros OFF -linc ON -lexp OBJ -pl 0 -pw 100 -tab 8 -w 2 -g -Xdof",
      "-AL 0 -m -pl 0 -pw 132 -na -Xals -w 1 -g -Xdof",
      "-dt s,d,r,a -pl 0 -pw 132 -g -Xdof",
      "-Xdof",
      "",
  };
  return tool >= 0 && tool <= 5 ? k[tool] : "";
}

namespace {
// A found program stays known for a second, so that a build forming many
// command lines does not search the PATH for each. Each thread keeps its
// own answers, by the program's name in the static tables (a handful).
struct FoundProgram {
  // Compared as a pointer, not as text, so it must point to a string that outlives the thread's
  // cache.
  const char* name;
  uint64_t when;
  std::string path, found;
};
}  // namespace

std::string KzFamily::GetToolExecutablePath(int tool, int converter_kind) {
  static const char* const kNames[] = {"ccdrive", "objasm", "objlink", "objlib"};
  const char* name = tool >= 0 && tool <= 3 ? kNames[tool] : tool == 4 ? CTolOptCnv::ProgramOfKind(converter_kind) : "";
  if (!*name) return {};
  const std::string path = host().env_value("PATH");
  const uint64_t now = kzsys::monotonic_ms();
  thread_local std::vector<FoundProgram> known;
  FoundProgram* entry = nullptr;
  for (FoundProgram& k : known)
    if (k.name == name) entry = &k;
  // A changed PATH makes the entry stale at once, even within the 1000 ms.
  if (entry && now - entry->when < 1000 && entry->path == path) return entry->found;
  std::string found = name;
  if (FindFileInPathLists(found, {path})) {
    const std::string native = kzsys::to_native(found);
    if (!native.empty()) found = native;
  } else {
    found = name;
  }
  // Quotes keep a path with a space in it one word on a command line. The cache holds the quoted
  // form, so a hit needs no further work.
  if (found.find(' ') != std::string::npos) found = "\"" + found + "\"";
  if (!entry) entry = &known.emplace_back(FoundProgram{name, 0, {}, {}});
  *entry = {name, now, path, found};
  return found;
}

std::string KzFamily::GetFamilyLibDir() {
  std::string root = kzsys::from_native(host().tool_root());
  AppendBackslash(root);
  return root + "lib\\" + kFamilyCode + "\\";
}

bool KzFamily::IsCpuSeries(const std::string& series) { return series == "KZ" || series == "KZ80"; }

std::string KzFamily::DefaultCpuInfoFile() { return GetFamilyLibDir() + kFamilyCode + ".csv"; }

}  // namespace kzopt
