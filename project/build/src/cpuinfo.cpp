// The target definition file reader and the chip's key and models.
#include "kzbld/cpuinfo.h"

#include <sys/stat.h>

#include <cstdlib>

#include "kzbld/texts.h"
#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzsettings/ini.h"

namespace kzbld {
namespace {

// Blanks and tabs next to ",", "/" and "." removed.
std::string squeeze(const std::string& v) {
  auto sep = [](char c) { return c == ',' || c == '/' || c == '.'; };
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (blank(v[i])) {
      size_t j = i;
      while (j < v.size() && blank(v[j])) ++j;
      const bool before_sep = j < v.size() && sep(v[j]);
      // Leading blanks count as following a separator: " A , B C" becomes "A,B C", the blank
      // inside the last name staying.
      const bool after_sep = out.empty() ? true : sep(out.back());
      if (before_sep || after_sep) {
        i = j - 1;
        continue;
      }
    }
    out += v[i];
  }
  return out;
}

// Splits off the next token up to one of delims.
struct Tokens {
  std::string text;
  size_t pos = 0;
  // A position equal to the length still counts, so a trailing comma yields one more, empty token;
  // next() moves past the length after the last one.
  bool more() const { return pos <= text.size(); }
  // With delims "" nothing is found and the whole rest is returned, commas included.
  std::string next(const char* delims = ",") {
    if (pos > text.size()) return {};
    size_t e = text.find_first_of(delims, pos);
    if (e == std::string::npos) e = text.size();
    std::string t = text.substr(pos, e - pos);
    pos = e + 1;
    return t;
  }
};

// Empty pieces are kept ("a//b" gives three), but an empty text gives no pieces at all.
std::vector<std::string> split(const std::string& t, char d) {
  std::vector<std::string> out;
  if (t.empty()) return out;
  size_t i = 0;
  while (i <= t.size()) {
    size_t e = t.find(d, i);
    if (e == std::string::npos) e = t.size();
    out.push_back(t.substr(i, e - i));
    i = e + 1;
  }
  return out;
}

// The whole text must be a number; v may be overwritten even when the result is false.
bool decimal(const std::string& t, long& v) {
  if (t.empty()) return false;
  char* end;
  v = std::strtol(t.c_str(), &end, 10);
  return !*end;
}

// Empty is accepted and stored as -1, meaning no value; "1F" and "0x1F" both give 31.
bool hex_or_empty(const std::string& t, int32_t& v) {
  if (t.empty()) {
    v = -1;
    return true;
  }
  char* end;
  v = static_cast<int32_t>(std::strtoul(t.c_str(), &end, 16));
  return !*end;
}

bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// Chip information item n: the configuration's stored record, else the
// chip's line of its CPU information file.
std::string item(kzprj::CPrjConfig* c, int n) {
  if (!c || n < 0) return {};
  kzprj::ChipInfoList loaded;
  const kzprj::ChipInfoList* list = &c->GetChipInfoList();
  // A stored list wins over the work list, and the file is read only when both are empty. loaded
  // is declared outside so that list can still point to it at the return.
  if (list->empty()) list = &c->GetWorkChipInfoList();
  if (list->empty() && kzprj::CPrjConfigSettings::LoadChipInfo(loaded, c->GetCsvFile(1), c->GetCpuName()))
    list = &loaded;
  return static_cast<size_t>(n) < list->size() ? (*list)[static_cast<size_t>(n)].text : std::string();
}

}  // namespace

// Fills info table by table and returns 0, or -1 after a message with info left empty. The monitor
// names must be read before the combinations, which look them up by number. A malformed kind name
// or debugger entry rejects the whole file, while a malformed library, monitor or combination is
// just skipped.
int ReadCpuInfoFile(const std::string& chip_key, const std::string& path, const std::string& debugger_dir,
                    CpuDebugInfo& info, const std::string& looked_for) {
  info.clear();
  if (path.empty() || !exists(path)) {
    // looked_for serves only the message, when no path could be determined.
    const std::string where = path.empty() ? looked_for : path;
    kzprj::ManMessageBoxText(msg::kDefMissing, Text(msg::kDefMissing) + (where.empty() ? "" : "\r\n" + kzprj::MessagePath(where)),
                             kzprj::kMbOk);
    return -1;
  }
  auto get = [&](const char* section, const std::string& key) {
    // An overlong path reads as if every key were missing, so the version check below fails.
    if (path.size() >= 260) return std::string();
    std::string v = kzsettings::get_private_profile_string(section, key, "", path);
    if (v.size() > 2047) v.resize(2047);
    return squeeze(v);
  };
  auto fail = [&]() {
    info.clear();
    kzprj::ManMessageBoxText(msg::kDefVersion, Text(msg::kDefVersion) + "\r\n" + path, kzprj::kMbOk);
    return -1;
  };
  const std::vector<std::string> version = split(get("Ver", "Version"), '.');
  if (version.size() < 4) return fail();
  long vn[4];
  for (int i = 0; i < 4; ++i)
    if (!decimal(version[static_cast<size_t>(i)], vn[i])) return fail();
  if (vn[0] < 2) return fail();
  // The keys must be numbered without gaps, since the first missing or empty one ends the table.
  // The other tables are read the same way.
  for (int i = 0;; ++i) {
    const std::string v = get("DbgNameList", "DBG" + std::to_string(i));
    if (v.empty()) break;
    Tokens t{v};
    long k;
    // The declarators are evaluated in order, so kind takes the first token and name all the rest:
    // "3,AB,C" gives 3 and "AB,C".
    const std::string kind = t.next(), name = t.next("");
    if (!decimal(kind, k) || k < 0 || k > 32 || name.empty()) return fail();
    info.kindNames.emplace_back(static_cast<uint32_t>(k), name);
  }
  for (int i = 0; i < 32; ++i) {
    const std::string v = get("DbgList", "Debugger" + std::to_string(i));
    if (v.empty()) break;
    Tokens t{v};
    DebuggerEntry d;
    long k;
    if (!decimal(t.next(), k) || k < 0 || k > 32) return fail();
    d.kind = static_cast<uint32_t>(k);
    d.variant = t.next();
    if (d.variant.empty()) d.variant = "Normal";
    // Stopping at "/" as well lets "RS/9600/19200" and "RS,9600/19200" give the same device and
    // rates.
    d.device = t.next("/,");
    d.comm = d.device == "LAN" ? 1 : d.device == "USB" ? 2 : 0;
    if (d.device == "RS" || d.device == "USB") {
      // The list follows the device, after its "/" or as the next token.
      const std::string list = t.next();
      const std::vector<std::string> items = split(list, '/');
      if (d.device == "RS") d.rates = items;
      else if (!items.empty()) d.productId = std::atoi(items.back().c_str());
    }
    // The remaining tokens are flags, flag j setting bit j. At least one is required and none may
    // be empty, so a trailing comma rejects the file.
    int j = 0;
    bool any = false;
    while (t.more()) {
      const std::string f = t.next();
      if (f.empty()) return fail();
      any = true;
      const long fv = std::strtol(f.c_str(), nullptr, 10);
      // The limit keeps the shift within the positive range of int.
      if (fv != 0 && j < 31) d.features |= 1 << j;
      if (j == 3) d.protocol = static_cast<int32_t>(fv);
      ++j;
    }
    if (!any) return fail();
    // Keeps bits 0, 1, 2 and 4; the fourth flag is kept as the protocol number instead. Flags
    // "1,0,1,2" first give 13, then 5 here, with protocol 2.
    d.features &= 0x17;
    info.debuggers.push_back(d);
  }
  // Target libraries: the three lists share 32 places.
  const struct {
    const char* prefix;
    int kind;
  } lists[] = {{"SIM", 1}, {"EML", 0}, {"MON", 2}};
  for (const auto& l : lists) {
    // Fixed before each list starts: after 10 accepted SIM entries only EML0 to EML21 are tried,
    // so the total cannot pass 32.
    const int limit = 32 - static_cast<int>(info.libraries.size());
    for (int i = 0; i < limit; ++i) {
      const std::string v = get("VCPUList", l.prefix + std::to_string(i));
      if (v.empty()) break;
      Tokens t{v};
      TargetLibraryEntry e;
      e.kind = l.kind;
      e.file = t.next();
      e.variant = t.next();
      if (e.variant.empty()) e.variant = "Normal";
      e.chips = split(t.next(""), '/');
      // The folder and file name are simply joined, so debugger_dir must end with a slash. An
      // entry whose file is absent is left out without a message.
      if (e.file.empty() || e.chips.empty() || !exists(debugger_dir + e.file)) continue;
      bool named = false;
      // The chip must match exactly here, while the combinations below accept a partial match.
      for (const std::string& c : e.chips) named |= c == chip_key;
      if (named) info.libraries.push_back(e);
    }
  }
  for (int i = 0; info.monitors.size() < 32; ++i) {
    const std::string v = get("MONNameList", "MON" + std::to_string(i));
    if (v.empty()) break;
    Tokens t{v};
    MonitorNameEntry m;
    long n;
    const std::string num = t.next(), val = t.next(), name = t.next("");
    if (!decimal(num, n) || n < 0 || n > 32 || !hex_or_empty(val, m.value) || name.empty()) continue;
    m.number = static_cast<uint32_t>(n);
    m.name = name;
    info.monitors.push_back(m);
  }
  // When a number occurs twice the first entry wins.
  auto monitor = [&](long n, MonitorNameEntry& out) {
    for (const auto& m : info.monitors)
      if (m.number == static_cast<uint32_t>(n)) {
        out = m;
        return true;
      }
    return false;
  };
  // Index of the slot and name pair in a table shared by all combinations and parts; a new pair is
  // appended, and -1 is returned once 32 are held.
  auto position = [&](int pos, const std::string& name) {
    for (size_t i = 0; i < info.positions.size(); ++i)
      if (info.positions[i].first == pos && info.positions[i].second == name) return static_cast<int>(i);
    if (info.positions.size() >= 32) return -1;
    info.positions.emplace_back(pos, name);
    return static_cast<int>(info.positions.size() - 1);
  };
  // Lists A and B of a combination or a part; false when B names an
  // unknown monitor.
  auto lists_ab = [&](Tokens& t, std::vector<MonitorNameEntry>& a, std::vector<MonitorNameEntry>& b, bool part) {
    // An unknown monitor in list A keeps its place as a default entry, so later ones do not shift;
    // at most four are taken.
    for (const std::string& n : split(t.next(), '/')) {
      if (a.size() >= 4) break;
      long v;
      MonitorNameEntry m;
      if (decimal(n, v) && monitor(v, m)) a.push_back(m);
      else a.push_back(MonitorNameEntry{});
    }
    int slot = 0;
    for (const std::string& n : split(t.next(), '/')) {
      if (b.size() >= 6) break;
      long v;
      MonitorNameEntry m;
      if (!decimal(n, v) || !monitor(v, m)) return false;
      // Called for combinations too, because it registers the pair even though they store the
      // plain slot. If a combination registers X at slot 0 as the first pair, a part with Y at
      // slot 0 gets index 1.
      const int index = position(slot, m.name);
      m.value = part ? index : slot;
      b.push_back(m);
      ++slot;
    }
    return true;
  };
  for (int i = 0; i < 32; ++i) {
    const std::string v = get("MONList", "COMBINATION" + std::to_string(i));
    if (v.empty()) break;
    Tokens t{v};
    MonitorCombination c;
    c.name = t.next();
    if (c.name.empty() || !hex_or_empty(t.next(), c.value)) continue;
    if (!lists_ab(t, c.a, c.b, false) || c.a.empty()) continue;
    long cond = 0;
    // The result is ignored on purpose of the default: an empty condition leaves cond at 0.
    decimal(t.next(), cond);
    c.condition = static_cast<int32_t>(cond);
    c.chips = split(t.next(""), '/');
    bool named = false;
    // It is enough that a listed chip contains the key. The empty key is excluded because find
    // would match it everywhere.
    for (const std::string& k : c.chips) named |= !chip_key.empty() && k.find(chip_key) != std::string::npos;
    if (!named) continue;
    // Parts count from 1, as in "COMBINATION0_1". One with an unknown list B monitor is skipped
    // and the next is still read.
    for (int j = 1;; ++j) {
      const std::string pv = get("MONList", "COMBINATION" + std::to_string(i) + "_" + std::to_string(j));
      if (pv.empty()) break;
      Tokens pt{pv};
      MonitorPart part;
      if (!lists_ab(pt, part.a, part.b, true)) continue;
      part.text1 = pt.next();
      part.text2 = pt.next("");
      c.parts.push_back(part);
    }
    info.combinations.push_back(c);
  }
  // Only these two tables are mandatory; the others may end up empty.
  if (info.kindNames.empty() || info.debuggers.empty()) return fail();
  return 0;
}

// "ABC" with an empty item20 and item57 "2" gives "ABC0*2"; with item57 "1" or empty it gives
// "ABC0".
std::string GetCpuInfoKeyOf(const std::string& item1, const std::string& item20, const std::string& item57) {
  if (item1.empty()) return {};
  std::string key = item1 + (item20.empty() ? "0" : item20);
  if (std::atol(item57.c_str()) > 1) key += "*" + item57;
  return key;
}

std::string GetCpuInfoKey(kzprj::CPrjConfig* config) {
  return GetCpuInfoKeyOf(item(config, 1), item(config, 20), item(config, 57));
}

// "KZ" and "HLD8" must match whole for their models, while longer "KZ" names and those starting
// with "HLD16" match by prefix.
std::string EmulatorModelOf(const std::string& i1) {
  if (i1.compare(0, 2, "KZ") == 0) return i1.size() == 2 ? "QE7310" : "QE7330";
  if (i1.compare(0, 5, "HLD16") == 0 || i1 == "HLD8") return "QE7210";
  return {};
}

std::string GetEmulatorModel(kzprj::CPrjConfig* config) { return EmulatorModelOf(item(config, 1)); }

// Replaces field n, counted from 0, and adds missing fields as empty ones: "a,b,c" with n 1 and
// "X" gives "a,X,c", and "a" with n 3 gives "a,,,X,". A replaced last field is left with a comma
// behind it.
std::string SetCpuRunInfoItemText(const std::string& text, int n, const std::string& value) {
  std::string rest = text;
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  std::string head;
  for (int i = 0; i < n; ++i) {
    if (rest.empty()) {
      head += ",";
      continue;
    }
    const size_t c = rest.find(',');
    if (c == std::string::npos) {
      head += rest + ",";
      rest.clear();
    } else {
      head += rest.substr(0, c + 1);
      rest.erase(0, c + 1);
    }
  }
  head += value + ",";
  const size_t c = rest.find(',');
  return c == std::string::npos ? head : head + rest.substr(c + 1);
}

std::string GetCpuRunInfoText(kzprj::CPrjConfig* config, int which) {
  if (!config) return {};
  return which == 0 ? config->GetCpuRunInfo() : config->GetCpuRunInfoEdit();
}

// Changes the edit copy only; the stored text and the project's modified mark wait for
// CommitCpuRunInfo.
int SetCpuRunInfoText(kzprj::CPrjConfig* config, const std::string& text) {
  if (!config) return 0;
  config->SetCpuRunInfoEdit(text);
  return 1;
}

void CommitCpuRunInfo(kzprj::CPrjConfig* config) {
  if (!config) return;
  config->SetCpuRunInfo(config->GetCpuRunInfoEdit());
  if (auto* p = config->GetProject()) p->SetProjectModified();
}

// Overwrites the edit copy with the stored text, so uncommitted changes are lost.
void LoadCpuRunInfo(kzprj::CPrjConfig* config) {
  if (config) config->SetCpuRunInfoEdit(config->GetCpuRunInfo());
}

std::string GetCpuRunField(int n, const std::string& line) {
  if (n < 0) return {};
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = line.find(',', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const size_t end = line.find(',', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

int GetCpuRunInfoItem(int n, std::string& dst, int which, kzprj::CPrjConfig* config) {
  const std::string text = GetCpuRunInfoText(config, which);
  if (text.empty()) return 0;
  const std::string f = GetCpuRunField(n, text);
  // An empty field and a missing one both give 0 and leave dst as it was.
  if (f.empty()) return 0;
  dst = f;
  return 1;
}

int SetCpuRunInfoItem(int n, const std::string& value, kzprj::CPrjConfig* config) {
  if (!config) return 0;
  return SetCpuRunInfoText(config, SetCpuRunInfoItemText(config->GetCpuRunInfoEdit(), n, value));
}

// An empty item gives 0 silently and a non-numeric one gives 0 after a message; number is set only
// on success.
int GetChipItemNumber(int& number, kzprj::CPrjConfig* config) {
  const std::string t = item(config, 50);
  if (t.empty()) return 0;
  long v;
  if (!decimal(t, v)) {
    kzprj::ManMessageBoxText(msg::kBadCpuInfo, Text(msg::kBadCpuInfo), kzprj::kMbOk);
    return 0;
  }
  number = static_cast<int>(v);
  return 1;
}

}  // namespace kzbld
