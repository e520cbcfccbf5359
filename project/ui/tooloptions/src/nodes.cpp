// The snapshot: nodes of every project, configuration and member, the
// configuration combo's entries, the targets and their kinds, the images
// and the page set a kind mask shows.
#include <algorithm>

#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzsys/text.h"
#include "kztolopt/settings.h"

namespace kztolopt {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

namespace {
// Stands in for an empty configuration name. Build stores names through key_of and the lookups
// pass theirs through it too, so an empty name finds the node stored as "(null)".
const char kNull[] = "(null)";
std::string key_of(const std::string& name) { return name.empty() ? kNull : name; }
// The order of a sorted combo box: letters without regard to case.
bool less_no_case(const std::string& a, const std::string& b) {
  // Only A to Z are folded. Taking the byte as unsigned puts double-byte text after ASCII; a
  // signed char would put it before.
  auto low = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return low(x) < low(y); });
}
}  // namespace

Host::~Host() = default;

// The id is ignored here and the fallback is converted from UTF-8 to Shift-JIS. If the conversion
// fails, the text is returned unconverted rather than empty.
std::string Host::Text(uint32_t, const std::string& fallback) {
  std::string out;
  return kzsys::utf8_to_sjis(fallback, out) ? out : fallback;
}

// Indexed by page number: page 2 gives tool 0 and page 7 gives tool 5. The first two pages and any
// number out of range give -1, meaning no tool.
int ToolOfPage(int page) {
  static const int kTools[kPageCount] = {-1, -1, 0, 1, 2, 3, 4, 5};
  return page >= 0 && page < kPageCount ? kTools[page] : -1;
}

// A state outside 0 to 3 is drawn as state 0. Kinds 3, 4 and 5 have a separate image only for
// state 2, and kinds 8 and 17 ignore the state. Any image added here needs a case in
// GetTargetKind, which maps images back: kind 1 in state 2 gives 28, and 28 gives kKindC.
int GetMemberImage(int kind, int state) {
  if (state < 0 || state > 3) state = 0;
  static const int kC[4] = {3, 11, 28, 29}, kCpp[4] = {14, 15, 30, 31}, kAsm[4] = {4, 12, 32, 33},
                   kObj[4] = {8, 8, 35, 8}, kRel[4] = {9, 9, 36, 9}, kLib[4] = {7, 7, 34, 7};
  switch (kind) {
    case 1: return kC[state];
    case 14: return kCpp[state];
    case 2: return kAsm[state];
    case 3: return kObj[state];
    case 4: return kRel[state];
    case 5: return kLib[state];
    case 8: return 6;
    case 17: return 1;
    default: return -1;
  }
}

// Several images share one kind, so the state is lost on the way back. An unknown image, including
// the -1 of GetMemberImage, gives 0 and adds nothing to a kind mask.
uint32_t GetTargetKind(int image) {
  switch (image) {
    case 0: return kKindProject;
    case 1: case 2: return kKindFolder;
    case 3: case 11: case 28: case 29: return kKindC;
    case 14: case 15: case 30: case 31: return kKindCpp;
    case 4: case 12: case 32: case 33: return kKindAsm;
    case 8: case 35: return kKindObject;
    case 7: case 34: return kKindLibrary;
    case 9: case 36: return kKindRelocatable;
    case 6: return kKindMember8;
    default: return 0;
  }
}

std::vector<int> PagesForMask(uint32_t mask) {
  // Equality, not a bit test: all the pages appear only when projects alone are selected.
  if (mask == kKindProject)
    return {kPageGeneral, kPageMcu, kPageCompiler, kPageAssembler, kPageLinker, kPageLibrarian, kPageConverter,
            kPageDebug};
  // Members of kind 8 count as the load branches count them.
  if ((mask & ~(kKindProject | kKindC | kKindCpp | kKindMember8)) == 0) return {kPageGeneral, kPageCompiler};
  // Both tests ask whether any bit lies outside the permitted set. A project with C members gets
  // the compiler page, but C and assembler members together fail both tests and get the general
  // page only. An empty mask passes the first test and so shows the compiler page.
  if ((mask & ~(kKindProject | kKindAsm | kKindMember8)) == 0) return {kPageGeneral, kPageAssembler};
  return {kPageGeneral};
}

// The pointer leads into the entries vector and holds only while that vector is not changed. Names
// are compared with case, unlike the combo entries.
SettingMemberConfig* SettingMember::Find(const std::string& name) {
  const std::string k = key_of(name);
  for (auto& [n, e] : entries)
    if (n == k) return &e;
  return nullptr;
}

SettingsModel::SettingsModel(kzprj::CPrjWorkspace* workspace, Host& host, ProjectCalls& calls)
    : ws_(workspace), host_(host), calls_(calls) {}

SettingsModel::~SettingsModel() { CloseWork(); }

// The index holds plain pointers to nodes owned by projects_. A project that Build did not meet
// gives null, which FindSettingConfig accepts.
SettingProject* SettingsModel::FindProject(CPrjProject* p) {
  auto it = project_index_.find(p);
  return it == project_index_.end() ? nullptr : it->second;
}

SettingMember* SettingsModel::FindMember(CPrjFileItem* m) {
  auto it = members_.find(m);
  return it == members_.end() ? nullptr : it->second.get();
}

SettingConfig* SettingsModel::FindSettingConfig(SettingProject* node, const std::string& name) {
  if (!node) return nullptr;
  const std::string k = key_of(name);
  for (auto& [n, c] : node->configs)
    if (n == k) return c.get();
  return nullptr;
}

bool SettingsModel::Build() {
  if (!ws_) return false;
  combo_.clear();
  std::vector<CPrjProject*> all;
  // Combo entries by name, sorted as a sorted combo sorts (no case).
  auto entry_of = [this](const std::string& name) -> ComboEntry& {
    // Names that differ only in case share one entry, under the spelling met first. The returned
    // reference is used before the next insertion, which could move the entries.
    for (ComboEntry& e : combo_)
      if (kzopt::EqualNoCase(e.text, name)) return e;
    auto at = std::find_if(combo_.begin(), combo_.end(), [&](const ComboEntry& e) {
      return less_no_case(name, e.text);
    });
    return *combo_.insert(at, ComboEntry{name, {}});
  };
  for (int i = 0; i < ws_->GetProjectCount(); ++i) {
    CPrjProject* p = ws_->GetProjectAt(i);
    if (!p) continue;
    all.push_back(p);
    auto pn = std::make_unique<SettingProject>();
    pn->project = p;
    pn->projectType = p->GetProjectType();
    for (auto pos = p->GetFirstConfigPosition(); pos;) {
      CPrjConfig* c = CPrjProject::GetNextConfig(pos);
      if (!c) continue;
      const std::string name = key_of(c->GetConfigName(1));
      ComboEntry& e = entry_of(name);
      // A project can reach the same entry twice through two names that differ only in case, so it
      // is added just once.
      if (std::find(e.projects.begin(), e.projects.end(), p) == e.projects.end()) e.projects.push_back(p);
      auto node = std::make_unique<SettingConfig>();
      node->config = c;
      GeneralSettings& g = node->general;
      g.targetName = c->GetReferencedFileName();
      g.targetDir = c->GetReferencedFileDir(0);
      g.objectDir = c->GetObjDirPath(0);
      g.listDir = c->GetLstDirPath(0);
      g.configDir = c->GetConfigDirPath(0);
      g.converter = c->GetConvert();
      g.callInterface = c->GetAbi();
      McuSettings& m = node->mcu;
      m.cpuName = c->GetCpuName();
      // The working chip and run information start from the committed ones.
      kzprjmod::ApplyToConfig(nullptr, c);
      c->SetCpuRunInfoEdit(c->GetCpuRunInfo());
      m.busMode = c->GetBusMode();
      m.busWidth = c->GetBusWidth();
      m.modePin = c->GetModePin();
      m.csvFile = c->GetCsvFile(1);
      static const int kOrder[6] = {1, 0, 4, 5, 3, 2};
      for (int tool : kOrder) {
        node->options.objects[tool] = c->PrepareToolOption(tool, nullptr, 1);
        // The option gets the address of this node's callInterface. The node lives on the heap, so
        // that address stays good when the unique_ptr is moved into configs below. Tools 4 and 5
        // are not given it.
        if (node->options.objects[tool] && tool != 4 && tool != 5)
          node->options.objects[tool]->SetAbiRef(&node->general.callInterface);
      }
      DebugSettings& d = node->debug;
      d.alias = c->GetAliasFile();
      if (CPrjFileItem* cur = c->GetCurrentSupfile()) d.current = cur->GetItemFullPath();
      for (auto q = c->GetFirstSupFilePosition(); q;)
        if (CPrjFileItem* s = c->GetNextSupFile(q)) d.registered.push_back(s->GetItemFullPath());
      pn->configs.emplace_back(name, std::move(node));
    }
    SettingProject* raw = pn.get();
    project_index_[p] = raw;
    projects_.push_back(std::move(pn));
    static const int kKinds[6] = {1, 14, 2, 3, 4, 5};
    for (int kind : kKinds) {
      for (auto pos = p->GetMemberListOfKind(kind); pos;) {
        CPrjFileItem* m = p->GetNextMemberOfKind(pos, kind);
        if (!m) continue;
        auto mn = std::make_unique<SettingMember>();
        mn->member = m;
        mn->project = p;
        // Kinds 1 and 14 use tool 0 and kind 2 uses tool 1. The others have no tool, so their
        // entries carry the build flag but no option.
        const int tool = kind == 2 ? 1 : (kind == 1 || kind == 14) ? 0 : -1;
        // Every member gets an entry for each configuration of its project, whether or not it has
        // options of its own.
        for (auto& [name, node] : raw->configs) {
          CPrjConfig* c = node->config;
          SettingMemberConfig e;
          e.config = c;
          e.build = m->IsLinkedIn(c->GetConfigIndex()) ? 1 : 0;
          if (tool >= 0) {
            // A member with its own data gets an option object held by the entry. Otherwise option
            // points to the configuration's object, which all such members share. ownOptions tells
            // the two cases apart.
            if (c->FindToolOptionData(m, tool)) {
              e.ownOptions = 1;
              e.owned = c->PrepareToolOption(tool, m, 1);
              if (e.owned) e.owned->SetAbiRef(&node->general.callInterface);
              e.option = e.owned.get();
            } else {
              e.option = node->Object(tool);
            }
          }
          mn->entries.emplace_back(name, std::move(e));
        }
        members_[m] = std::move(mn);
      }
    }
  }
  // Counted before the extra entries are appended. Two names give three entries in all, three
  // names give five; AllIndex and MultipleIndex work from these totals.
  const size_t names = combo_.size();
  if (names >= 2) combo_.push_back({host_.Text(8609, "すべての構成"), all});
  if (names >= 3) combo_.push_back({host_.Text(8610, "複数の構成") + "...", {}});
  return true;
}

// With three names the five entries put "all" at index 3 and "multiple" at 4. A total of three
// means two names followed by "all" at 2. With fewer there is no such entry, and -1 never equals a
// valid index.
int SettingsModel::AllIndex() const {
  const int n = static_cast<int>(combo_.size());
  if (n >= 4) return n - 2;
  if (n == 3) return 2;
  return -1;
}

int SettingsModel::MultipleIndex() const {
  const int n = static_cast<int>(combo_.size());
  return n >= 4 ? n - 1 : -1;
}

bool SettingsModel::ChooseEntry(int index, const std::vector<std::string>* chosen) {
  if (index < 0 || index >= static_cast<int>(combo_.size())) return false;
  const bool multiple = index == MultipleIndex();
  // Choosing the same entry again changes nothing and returns false, except for the multiple
  // entry, whose chosen names may differ each time.
  if (index == last_entry_ && !multiple) return false;
  if (index == AllIndex()) {
    shown_.clear();
    for (int i = 0; i < index; ++i) shown_.push_back(combo_[static_cast<size_t>(i)].text);
    shown_projects_ = combo_[static_cast<size_t>(index)].projects;
  } else if (multiple) {
    // Refused before anything is touched, so the previous choice stays in force.
    if (!chosen || chosen->empty()) return false;
    shown_.clear();
    ComboEntry& own = combo_[static_cast<size_t>(index)];
    own.projects.clear();
    // The bound leaves out the "all" entry just before this one: with index 4, i runs from 0 to 2.
    // Names must match exactly, and one that matches no entry adds nothing. The shown names follow
    // the order of the chosen list, and a project found under several names is taken once.
    for (const std::string& name : *chosen)
      for (int i = 0; i + 1 < index; ++i) {
        const ComboEntry& e = combo_[static_cast<size_t>(i)];
        if (e.text != name) continue;
        shown_.push_back(name);
        for (CPrjProject* p : e.projects)
          if (std::find(own.projects.begin(), own.projects.end(), p) == own.projects.end()) own.projects.push_back(p);
      }
    shown_projects_ = own.projects;
  } else {
    shown_ = {combo_[static_cast<size_t>(index)].text};
    shown_projects_ = combo_[static_cast<size_t>(index)].projects;
  }
  // Reached only by an accepted choice. The shown flag is then worked out again for every project,
  // which also clears it on those left out.
  last_entry_ = index;
  for (auto& pn : projects_)
    pn->shown = std::find(shown_projects_.begin(), shown_projects_.end(), pn->project) != shown_projects_.end();
  return true;
}

// Finds the first entry that begins with the name, ignoring case. "Debug" finds "Debug" before
// "DebugRom" because the shorter text sorts first, and "Deb" would find it too. No match gives 0,
// the same as a match on the first entry.
int SettingsModel::EntryForName(const std::string& name) const {
  const std::string k = key_of(name);
  for (size_t i = 0; i < combo_.size(); ++i)
    if (combo_[i].text.size() >= k.size() && kzopt::EqualNoCase(combo_[i].text.substr(0, k.size()), k))
      return static_cast<int>(i);
  return 0;
}

void SettingsModel::SetTargets(std::vector<Target> targets) { targets_ = std::move(targets); }

uint32_t SettingsModel::GetTargetKindMask(uint32_t stop) const {
  uint32_t mask = 0;
  // Folders are not among the counted kinds, so a selected folder does not affect which pages are
  // shown.
  const uint32_t counted = kKindProject | kKindC | kKindCpp | kKindAsm | kKindObject | kKindLibrary |
                           kKindRelocatable | kKindMember8;
  for (const Target& t : targets_) {
    mask |= t.kind & counted;
    // Ends the scan once every bit of stop has been seen, so kinds of later targets may be missing
    // from the result. A stop of 0 scans all targets.
    if (stop && (mask & stop) == stop) break;
  }
  return mask;
}

}  // namespace kztolopt
