// A project member's path split into kind, file name and base name.
#include <set>

#include "kzanalyser/model.h"
#include "kzanalyser/paths.h"

namespace kzanalyser {

int SourceKindFromExtension(std::string_view path) {
  static const struct {
    const char* ext;
    int kind;
  } kinds[] = {{"cpp", 0}, {"cxx", 0}, {"cc", 0}, {"ipp", 0}, {"c", 1},   {"i", 1},   {"h", 2},
               {"hpp", 2}, {"stk", 3}, {"anp", 4}, {"cpj", 4}, {"prj", 4}};
  std::string ext = GetFileExtension(path);
  for (const auto& k : kinds)
    if (EqualNoCaseMb(ext, k.ext)) return k.kind;
  return 5;
}

CSourcePathInfo::CSourcePathInfo(std::string path, int k)
    : kind(k), full_path(std::move(path)), file_name(GetFileNameFromPath(full_path)),
      base_name(RemoveExtension(file_name)) {
  if (kind == -1) kind = SourceKindFromExtension(full_path);
}

std::vector<const CSourcePathInfo*> CollectFunctionSourceFiles(AnalysisModel& model,
                                                               const std::vector<CSourcePathInfo>& members,
                                                               const std::vector<IncludeRecord>& includes,
                                                               AnaFunction* start, bool follow) {
  std::vector<const CSourcePathInfo*> out;
  std::vector<std::string> member_paths;
  for (const CSourcePathInfo& m : members) member_paths.push_back(m.full_path);
  auto add = [&](const AnaFunction& f) {
    if (!(f.flags & AnaFunction::kDefined) || f.is_mangled || !f.file || !f.file->is_cpp) return;
    std::string path(f.source_name);
    NormalizePath(path);
    int at = FindPathInList(member_paths, path, false);
    if (at < 0) return;
    const CSourcePathInfo* m = &members[static_cast<size_t>(at)];
    if (m->kind == 2) {
      const CSourcePathInfo* src = nullptr;
      for (const IncludeRecord& r : includes) {
        bool names = false;
        for (const std::string& inc : r.includes) names = names || EqualNoCaseMb(inc, m->full_path);
        if (!names) continue;
        int s = FindPathInList(member_paths, r.source, false);
        if (s >= 0) src = &members[static_cast<size_t>(s)];
        break;
      }
      if (!src) return;
      m = src;
    }
    for (const CSourcePathInfo* o : out)
      if (EqualNoCaseMb(o->full_path, m->full_path)) return;
    out.push_back(m);
  };
  if (start == nullptr) {
    for (auto& f : model.functions()) add(*f);
    return out;
  }
  add(*start);
  if (!follow) return out;
  std::set<AnaFunction*> seen{start};
  std::vector<AnaFunction*> work{start};
  while (!work.empty()) {
    AnaFunction* f = work.back();
    work.pop_back();
    for (AnaFunction* c : f->callees) {
      if (!seen.insert(c).second || model.IsInCallCycle(*c)) continue;
      add(*c);
      work.push_back(c);
    }
  }
  return out;
}

}  // namespace kzanalyser
