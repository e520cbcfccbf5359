// kzsettings_bench: the measuring half of bench/settings/run.
//   kzsettings_bench ini-make FILE LINES        writes the INI file both sides read
//   kzsettings_bench ini FILE LOOKUPS           load time and lookups per second
//   kzsettings_bench reg FOLDER KEYS READS WRITES
//                                               registry reads and atomic writes per second
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzsettings/ini.h"
#include "kzsettings/registry.h"
#include "kzsys/files.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Shared by ini_make, which writes the keys, and ini, which rebuilds their names. A file made with
// a smaller count would fail the lookups' check.
constexpr int kKeysPerSection = 20;

// Sections "Section0000".. of kKeysPerSection keys "Key00".., a comment and
// a blank line each: 23 lines a section.
int ini_make(const std::string& path, int lines) {
  std::string text;
  // Integer division drops the remainder: 1000 lines give 43 sections, which is 989 lines.
  const int sections = lines / (kKeysPerSection + 3);
  for (int s = 0; s < sections; ++s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "; section %d\r\n[Section%04d]\r\n", s, s);
    text += buf;
    for (int k = 0; k < kKeysPerSection; ++k) {
      std::snprintf(buf, sizeof buf, "Key%02d = value %d of section %d\r\n", k, k, s);
      text += buf;
    }
    text += "\r\n";
  }
  if (!kzsys::write_file_atomic(path, text)) return 1;
  std::printf("%d sections\n", sections);
  return 0;
}

int ini(const std::string& path, long lookups) {
  // Load: the best of several.
  double best = 1e9;
  kzsettings::IniFile f;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = Clock::now();
    if (!f.load(path)) return 1;
    best = std::min(best, seconds_since(t0));
  }
  const int sections = static_cast<int>(f.sections().size());
  // The names are formatted before the clock starts, so the loop times the lookups and not
  // snprintf. They must follow ini_make's patterns exactly.
  std::vector<std::pair<std::string, std::string>> names;
  for (int s = 0; s < sections; ++s)
    for (int k = 0; k < kKeysPerSection; ++k) {
      char sec[32], key[16];
      std::snprintf(sec, sizeof sec, "Section%04d", s);
      std::snprintf(key, sizeof key, "Key%02d", k);
      names.emplace_back(sec, key);
    }
  size_t found = 0, pos = 0;
  const auto t0 = Clock::now();
  for (long i = 0; i < lookups; ++i) {
    // Strides through the names instead of walking them in file order. With 860 names the step is
    // 7919 % 860 = 179, giving 179, 358, 537, 716, 35 and so on; 179 and 860 share no factor, so
    // every name comes up before one repeats.
    pos = (pos + 7919) % names.size();
    std::string_view v;
    found += f.find(names[pos].first, names[pos].second, v);
  }
  const double secs = seconds_since(t0);
  // A single miss voids the run, so a rate is printed just when every lookup found its key.
  if (found != static_cast<size_t>(lookups)) return 1;
  std::printf("load %.3f ms, %.0f lookups/s\n", best * 1000, lookups / secs);
  return 0;
}

// A tree of KEYS keys Software\Bench\Gnnn\Knnn with two values each, written
// straight in the registry's file form.
int reg(const std::string& folder, int keys, long reads, long writes) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::string text = "; kzsuite registry HKEY_CURRENT_USER\n";
  std::vector<std::string> paths;
  for (int i = 0; i < keys; ++i) {
    char key[64];
    // A hundred keys share a group: key 1234 becomes G012\K034.
    std::snprintf(key, sizeof key, "Software\\Bench\\G%03d\\K%03d", i / 100, i % 100);
    paths.emplace_back(key);
    // The last digit i % 10 completes seven zeros to the eight digits of the dword, so key 1234
    // gets 00000004.
    text += "[" + paths.back() + "]\n\"PathName\"=sz:\"/opt/kv/bin/m" + std::to_string(i) + ".so\"\n\"Flags\"=dword:0000000" +
            std::to_string(i % 10) + "\n";
  }
  // The file must be in place before the Registry below reads from the folder. Its name is that of
  // the root key the reads and writes use.
  if (!kzsys::write_file_atomic(folder + "/HKEY_CURRENT_USER", text, true, 0600)) return 1;
  kzsettings::Registry r(folder);
  kzsettings::Value v;
  auto t0 = Clock::now();
  // Timed apart from the later reads, so that work done on first use does not lower their rate.
  // The clock starts after the Registry is constructed, so the constructor's own cost is left out.
  if (r.get(kzsettings::Root::current_user, paths[0], "PathName", v) != kzsettings::Status::ok) {
    std::fprintf(stderr, "%s\n", r.error().c_str());
    return 1;
  }
  const double load = seconds_since(t0);
  size_t pos = 0, ok = 0;
  t0 = Clock::now();
  for (long i = 0; i < reads; ++i) {
    pos = (pos + 7919) % paths.size();
    // Even rounds ask for "pathname" although the file says "PathName", so the check below also
    // relies on value names matching without regard to case. Odd rounds read the dword.
    ok += r.get(kzsettings::Root::current_user, paths[pos], i & 1 ? "Flags" : "pathname", v) == kzsettings::Status::ok;
  }
  const double read_secs = seconds_since(t0);
  if (ok != static_cast<size_t>(reads)) return 1;
  t0 = Clock::now();
  // pos carries on from the reads. Each round stores its own number, so successive writes carry
  // different values, and the first failed set ends the run without printing any figures.
  for (long i = 0; i < writes; ++i) {
    pos = (pos + 7919) % paths.size();
    if (r.set(kzsettings::Root::current_user, paths[pos], "Flags", kzsettings::Value::dword(static_cast<uint32_t>(i))) !=
        kzsettings::Status::ok)
      return 1;
  }
  const double write_secs = seconds_since(t0);
  // The byte count is that of the text first written, before the timed writes changed any Flags.
  std::printf("%d keys (%zu bytes): first read %.1f ms, %.0f reads/s, %.0f atomic writes/s\n", keys, text.size(),
              load * 1000, reads / read_secs, writes / write_secs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name, so the sizes tested below count the mode word and its arguments.
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "ini-make") return ini_make(a[1], std::atoi(a[2].c_str()));
  if (a.size() == 3 && a[0] == "ini") return ini(a[1], std::atol(a[2].c_str()));
  if (a.size() == 5 && a[0] == "reg")
    return reg(a[1], std::atoi(a[2].c_str()), std::atol(a[3].c_str()), std::atol(a[4].c_str()));
  std::fprintf(stderr, "kzsettings_bench: bad use\n");
  // Exit code 2 marks a wrong command line, while 1 from the modes marks a run that failed.
  return 2;
}
