// boardprog's command line, definition tables and known load files.
#include "kzboardprog/form_data.h"

#include <cstdlib>

#include "kzboardprog/load_engine.h"
#include "kzsettings/ini.h"
#include "kztargetdef/targetdef.h"
#include "kztgtboot/records.h"

namespace kzboardprog {
namespace {

std::vector<std::string> Split(const std::string& s, char c) { return kztgtboot::SplitFields(s, c); }

// Padded on the left with '0' to n characters, the last n kept.
std::string LastDigits(std::string text, size_t n) {
  if (text.size() < n) text.insert(0, n - text.size(), '0');
  return text.substr(text.size() - n);
}

}  // namespace

CommandLine ParseCommandLine(const std::string& text) {
  CommandLine c;
  if (text.rfind("-x", 0) == 0) {
    const std::string rest = text.substr(2);
    const size_t eq = rest.find('=');
    if (eq == std::string::npos) {
      c.startFile = rest;
      return c;
    }
    const size_t space = rest.find(' ', eq);
    c.writeAddress = LastDigits(rest.substr(0, eq), 8);
    c.writeValue = LastDigits(rest.substr(eq + 1, space == std::string::npos ? std::string::npos : space - eq - 1), 2);
    c.writeRequested = true;
    if (space != std::string::npos) c.startFile = rest.substr(space + 1);
    return c;
  }
  if (text.rfind("-@P0", 0) == 0) return c.protocol = 0, c;
  if (text.rfind("-@P1", 0) == 0) return c.protocol = 1, c;
  if (text.rfind("-@USB", 0) == 0) return c;
  if (text.rfind("-t", 0) == 0) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return c;
    const size_t space = text.find(' ', eq);
    const std::string value = text.substr(eq + 1, space == std::string::npos ? std::string::npos : space - eq - 1);
    c.timeoutGiven = true;
    c.timeoutMs = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
    return c;
  }
  c.startFile = text;
  return c;
}

int IceKindOfName(const std::string& n) {
  if (n == "QE7210" || n == "QE7210B") return 0;
  if (n == "QE7310") return 1;
  if (n == "QE7320") return 2;
  if (n == "QE7250-01") return 3;
  if (n == "QE7250-05") return 4;
  if (n == "QE7330") return 5;
  return -1;
}

bool DefinitionTables::complete() const {
  size_t files = 0, combinations = 0;
  for (const FamilyTable& f : families) files += f.files.size(), combinations += f.combinations.size();
  return !ices.empty() && files && combinations;
}

DefinitionTables ReadDefinitionTables(const std::string& root) {
  DefinitionTables t;
  const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
  for (const char* code : {"352", "733", "604", "817"}) {
    FamilyTable family;
    family.code = code;
    kzsettings::IniFile file;
    if (file.load(base + code + "/Pd" + code + ".def")) {
      char buffer[255];
      auto read = [&](const char* section, const std::string& key) {
        return std::string(buffer, file.read_string(section, key, "", buffer, sizeof buffer));
      };
      for (int i = 0;; ++i) {
        const std::string v = read("DbgList", "Debugger" + std::to_string(i));
        if (v.empty()) break;
        const auto f = Split(v, ',');
        if (f.size() < 3 || f[0] != "0" || t.ices.size() >= 10) continue;
        bool listed = false;
        for (const auto& e : t.ices) listed = listed || e.name == f[1];
        if (listed) continue;
        std::string rates = f[2];
        if (rates.rfind("RS/", 0) == 0) rates = rates.substr(3);
        t.ices.push_back({f[1], rates, IceKindOfName(f[1])});
      }
      for (int i = 0; family.files.size() < 32; ++i) {
        const std::string v = read("MONNameList", "MON" + std::to_string(i));
        if (v.empty()) break;
        const size_t first = v.find(','), second = first == std::string::npos ? first : v.find(',', first + 1);
        if (second == std::string::npos) continue;
        family.files.push_back({v.substr(0, first), v.substr(second + 1)});
      }
      for (int i = 0; family.combinations.size() < 32; ++i) {
        const std::string v = read("MONList", "COMBINATION" + std::to_string(i));
        if (v.empty()) break;
        auto f = Split(v, ',');
        f.resize(std::max<size_t>(f.size(), 4));
        family.combinations.push_back({f[0], f[2], f[3]});
      }
    }
    t.families.push_back(family);
  }
  t.missing = kztargetdef::MissingDefinitionFile(base, {"352", "733", "604", "817"});
  return t;
}

std::vector<KnownLoadFile> BuildKnownFiles(const DefinitionTables& t) {
  std::vector<KnownLoadFile> known;
  auto table = [&](const std::string& code) -> const FamilyTable* {
    for (const FamilyTable& f : t.families)
      if (f.code == code) return &f;
    return nullptr;
  };
  auto fileOf = [&](const std::string& ice, const std::string& key) {
    std::vector<std::string> codes;
    if (ice == "QE7250-01" || ice == "QE7250-05") codes = {"733"};
    else if (ice == "QE7310" || ice == "QE7320") codes = {"604"};
    else if (ice == "QE7210" || ice == "QE7210B") codes = {"352", "733"};
    else codes = {"817"};
    for (const std::string& c : codes)
      if (const FamilyTable* f = table(c))
        for (const MonitorFileEntry& m : f->files)
          if (m.key == key) return m.file;
    return std::string();
  };
  int images = 0, bases = 0;
  auto restart = [&](const std::string& ice) {
    if (!known.empty() && known.back().ice != ice) images = bases = 0;
  };
  for (const FamilyTable& f : t.families) {
    for (const CombinationEntry& c : f.combinations) {
      if (c.ice.empty()) break;
      const auto imageItems = Split(c.images, '/');
      for (size_t pos = 0; pos < imageItems.size() && known.size() < 35; ++pos) {
        const std::string& item = imageItems[pos];
        if (item.empty()) continue;
        bool listed = false;
        for (const auto& k : known) listed = listed || (k.ice == c.ice && k.key == item && k.port == int(pos));
        if (listed) continue;
        restart(c.ice);
        known.push_back({c.ice, item, fileOf(c.ice, item), images++, int(pos)});
      }
      const auto baseItems = Split(c.bases, '/');
      for (size_t pos = 0; pos < baseItems.size() && known.size() < 35; ++pos) {
        const std::string& item = baseItems[pos];
        if (item.empty() || pos < 2) continue;
        bool listed = false;
        for (const auto& k : known) listed = listed || (k.ice == c.ice && k.key == item);
        if (listed) continue;
        restart(c.ice);
        known.push_back({c.ice, item, fileOf(c.ice, item), bases++, 0});
      }
    }
  }
  return known;
}

std::vector<std::string> DetailHeadings(int fileKind) {
  if (fileKind == 2) return {"Area", "Port", "Config", "File"};
  return {"Type", "Area", "ID", "Ver"};
}

std::vector<DetailRow> DetailRows(int fileKind, const std::string& ice, const Registration& r) {
  std::vector<DetailRow> rows;
  if (ice != "QE7320" && ice != "QE7250-01" && ice != "QE7250-05") return rows;
  char b[32];
  if (fileKind == 2) {
    for (const FpgaAreaEntry& a : r.areas)
      rows.push_back({std::to_string(a.area), std::to_string(a.port), a.valid ? "1" : "0", a.file});
    return rows;
  }
  auto id = [&](int v) {
    std::snprintf(b, sizeof b, "%04x", unsigned(v) & 0xFFFF);
    return std::string(b);
  };
  auto version = [&](int ma, int mi, int lv) {
    std::snprintf(b, sizeof b, "%02d.%02d.%02d", ma, mi, lv);
    return std::string(b);
  };
  rows.push_back({"LDR", "---", id(r.loader.id), version(r.loader.major, r.loader.minor, r.loader.level)});
  rows.push_back({"CMN", "---", id(r.common.id), version(r.common.major, r.common.minor, r.common.level)});
  for (const RegisteredMonitor& m : r.monitors)
    rows.push_back({"MON", std::to_string(m.area), id(m.id), version(m.major, m.minor, m.level)});
  if (ice == "QE7250-05") rows.push_back({"SUB", "---", id(r.sub.id), version(r.sub.major, r.sub.minor, r.sub.level)});
  return rows;
}

DetailMenuState DetailMenu(int fileKind, const DetailRow* selected) {
  DetailMenuState m;
  m.erase = selected != nullptr;
  if (fileKind == 2) {
    m.changeMonitor = false;
    m.configuration = selected != nullptr;
  } else {
    m.changeMonitor = selected && !selected->empty() && (*selected)[0] == "MON";
    m.configuration = false;
  }
  return m;
}

}  // namespace kzboardprog
