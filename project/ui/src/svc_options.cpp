// Single tool options of the current configuration, the tool environment
// and the macros: every setter prepares the option object of its scope,
// changes one item, applies it back and tells the others when asked. The
// linker's are kzopt::LinkerExports over the model's store.
#include <cstring>
#include <memory>

#include "kzbld/settings.h"
#include "kzopt/cpl.h"
#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzprj/kinds.h"
#include "kzprj/object.h"
#include "svc_common.h"

namespace kzprjmod {
void LinkOptions() {}

namespace svc {
namespace {

using kzprj::CPrjConfig;
using kzprj::CPrjFileItem;
using kzprj::CPrjProject;

// The current configuration's project-wide linker object.
class ModelLinkerStore : public kzopt::LinkerOptionStore {
 public:
  // Returns null without a current configuration or a workspace, and also when the prepared object
  // is not a linker one.
  std::unique_ptr<kzopt::CTolOptLnk> Fetch() override {
    CPrjConfig* c = CC();
    if (!c || !Ws()) return nullptr;
    std::unique_ptr<kzopt::CTolOpt> o = c->PrepareToolOption(2, nullptr, 1);
    // The type is tested while o still owns the object, so a wrong type is freed on return. Only
    // after that does release() hand it over, and the caller owns the result.
    if (!dynamic_cast<kzopt::CTolOptLnk*>(o.get())) return nullptr;
    return std::unique_ptr<kzopt::CTolOptLnk>(static_cast<kzopt::CTolOptLnk*>(o.release()));
  }
  // Without a current configuration the changed options are dropped silently.
  void Apply(kzopt::CTolOptLnk& options, int notify) override {
    if (CPrjConfig* c = CC()) ApplyOption(c, options, nullptr, 2, notify);
  }
};

// Both objects are built on the first call and live until the program ends, so all linker setters
// below work through one LinkerExports. The store has to be declared first because exports is
// constructed from it.
kzopt::LinkerExports& linker() {
  static ModelLinkerStore store;
  static kzopt::LinkerExports exports(store);
  return exports;
}

// Tool 0 takes C and C++ members, tool 1 assembler members. Any other tool suits no member, so it
// can only be used with an empty path.
bool suits(int tool, int kind) {
  if (tool == 0) return kind == kzprj::kKindC || kind == kzprj::kKindCpp;
  if (tool == 1) return kind == kzprj::kKindAsm;
  return false;
}

// The member of a compiler or include setter: true with member null for
// the common options (an empty path), true with the member when it suits
// the tool and has its own options in CC; false: no change.
bool setter_member(const char* path, int tool, CPrjConfig* c, CPrjFileItem*& member) {
  member = nullptr;
  if (!path || !*path) return true;
  CPrjProject* p = ProjectOf(c);
  member = FindByExpandedPath(p, path);
  // The order matters: a path that matches nothing leaves member null and stops the test before it
  // is dereferenced. On false, member may still point to an unsuitable file, so callers must go by
  // the result and not by the pointer.
  return member && suits(tool, member->GetFileKind()) && member->GetMemberToolOption(c->GetConfigIndex());
}

// Runs one change on the options of a scope: the member is chosen, its option object prepared,
// changed as a T and applied back. Any failed step returns before ApplyOption, so nothing is
// stored and nobody is notified.
template <class T, class F>
void edit(const char* path, int tool, int notify, F&& change) {
  CPrjConfig* c = CC();
  if (!c || !Ws()) return;
  CPrjFileItem* member = nullptr;
  if (!setter_member(path, tool, c, member)) return;
  std::unique_ptr<kzopt::CTolOpt> o = c->PrepareToolOption(tool, member, 1);
  auto* typed = dynamic_cast<T*>(o.get());
  if (!typed) return;
  change(*typed);
  ApplyOption(c, *typed, member, tool, notify);
}

// Takes a tab-separated list. With "inc", a tab and "lib", mode 1 makes two SetIncludeAt calls,
// while mode 2 hands both over as one list. An empty text changes nothing, even in mode 2.
void include_paths(const char* path, int tool, const char* dirs, int notify, int mode) {
  if (!dirs || !*dirs || (tool != 0 && tool != 1) || (mode != 1 && mode != 2)) return;
  std::vector<std::string> list;
  kzopt::SplitTokens(dirs, "\t", list);
  edit<kzopt::CTolOpt>(path, tool, notify, [&](kzopt::CTolOpt& o) {
    if (mode == 2) o.SetIncludeList(list);
    else
      for (const std::string& d : list) o.SetIncludeAt(-1, d);
  });
}

// The option object of a getter: the member's (of the right kind) or the
// project's.
std::unique_ptr<kzopt::CTolOpt> getter_object(const char* path, int tool, CPrjConfig*& c, CPrjFileItem*& member) {
  // Both outputs are set before the first return, which lets callers pass uninitialised pointers.
  c = CC();
  member = nullptr;
  if (!c || !Ws()) return nullptr;
  if (path && *path) {
    member = FindByExpandedPath(ProjectOf(c), path);
    // Unlike the setters, this does not ask whether the member has options of its own; the right
    // file kind is enough.
    if (!member || !suits(tool, member->GetFileKind())) return nullptr;
  }
  return c->PrepareToolOption(tool, member, 1);
}

}  // namespace
}  // namespace svc
}  // namespace kzprjmod

using namespace kzprjmod::svc;

PRJ_SVC void YciManDLLSetITRONOption(const char* path, int32_t on, int32_t notify) {
  edit<kzopt::CTolOptCpl>(path, 0, notify, [&](kzopt::CTolOptCpl& o) { o.kerniva = on ? "KERNIVA" : ""; });
}

PRJ_SVC void YciManDLLSetMemoryModel(const char* path, int32_t model, int32_t notify) {
  static const char* const kModels[] = {"SMALL", "MEDIUM", "COMPACT", "LARGE"};
  edit<kzopt::CTolOptCpl>(path, 0, notify, [&](kzopt::CTolOptCpl& o) {
    // Model 2 stores "COMPACT". A number outside 0 to 3 leaves the model as it was, but edit still
    // applies the object and passes notify on.
    if (model >= 0 && model <= 3) o.model = kModels[model];
  });
}

PRJ_SVC void YciManDLLSetIncludeOption(const char* path, int32_t tool, const char* dirs, int32_t notify) {
  include_paths(path, tool, dirs, notify, 1);
}

PRJ_SVC void YciManDLLSetIncludePath(const char* path, int32_t tool, const char* dirs, int32_t notify, int32_t mode) {
  include_paths(path, tool, dirs, notify, mode);
}

PRJ_SVC void YciManDLLSetSectionAreaOption(const char* address, const char* sections, int32_t notify) {
  if (address && sections) linker().SetSectionAreaOption(address, sections, notify);
}

PRJ_SVC void YciManDLLDelSectionAreaOption(const char* sections, int32_t notify) {
  if (sections) linker().DelSectionAreaOption(sections, notify);
}

namespace {
kzopt::LinkerArea area_of(const kzprjmod::AreaRecord* r, int rom) {
  // A null field becomes an empty text, since a std::string must not be built from a null pointer.
  auto t = [](const char* s) { return std::string(s ? s : ""); };
  return {t(r->name), t(r->start), t(r->end), rom};
}
}  // namespace

PRJ_SVC void YciManDLLSetRomAreaOption(const kzprjmod::AreaRecord* area, int32_t notify) {
  if (area) linker().SetRomAreaOption(area_of(area, 1), notify);
}

PRJ_SVC void YciManDLLSetRamAreaOption(const kzprjmod::AreaRecord* area, int32_t notify) {
  if (area) linker().SetRamAreaOption(area_of(area, 0), notify);
}

PRJ_SVC void YciManDLLSetMaplistOption(int32_t on, int32_t notify) { linker().SetMaplistOption(on, notify); }

PRJ_SVC void YciManDLLSetEntryPointOption(const char* text, int32_t notify) {
  // A null text is passed on as an empty one, whereas the section setters ignore a null.
  linker().SetEntryPointOption(text ? text : "", notify);
}

PRJ_SVC void YciManDLLTolSetAutoLocate(int32_t n, int32_t notify) { linker().SetAutoLocate(n, notify); }
PRJ_SVC void YciManDLLTolNewRegisterBank(int32_t n) { linker().NewRegisterBank(n); }
PRJ_SVC void YciManDLLTolSetRegisterBank(int32_t i, int32_t on) { linker().SetRegisterBank(i, on); }
PRJ_SVC void YciManDLLTolFreeRegisterBank(int32_t n, int32_t notify) { linker().FreeRegisterBank(n, notify); }

PRJ_SVC int32_t YciManDLLVqaCheckCrossFileOption(int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaSetCrossFileOption(int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaInitCrossFileOption(int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaSetTolUpdate(int32_t, int32_t) { return 0; }
PRJ_SVC int32_t YciManDLLVqaSetTolUpdateTime(int32_t, int32_t, int32_t) { return 0; }

// No size is passed, so the caller's buffer must hold 30000 bytes.
PRJ_SVC int32_t YciManDLLGetToolOption(const char* path, int32_t tool, int32_t form, char* buffer) {
  if (buffer) buffer[0] = '\0';
  kzprj::CPrjConfig* c;
  kzprj::CPrjFileItem* member;
  std::unique_ptr<kzopt::CTolOpt> o = getter_object(path, tool, c, member);
  if (!o || !buffer) return 0;
  std::string text = c->BuildOptionFileText(o.get(), member, form, 0, 0);
  // A text of 40000 bytes is cut to 29999; the copy below then moves 30000 with the terminator.
  if (text.size() > 29999) text.resize(29999);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 1;
}

PRJ_SVC int32_t YciManDLLGetToolData(const char* path, int32_t tool, char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  // With a path only tools 0 and 1 are accepted; with an empty path the number goes on to
  // PrepareToolOption unchecked.
  if (path && *path && tool != 0 && tool != 1) return 0;
  kzprj::CPrjConfig* c;
  kzprj::CPrjFileItem* member;
  std::unique_ptr<kzopt::CTolOpt> o = getter_object(path, tool, c, member);
  if (!o) return 0;
  return kzprjmod::CopyLPlus1(c->BuildOptionFileText(o.get(), member, 1, 0, 0), buffer, size, false);
}

PRJ_SVC int32_t YciManDLLGetEnv(const char* name, char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  const kzbld::CManEnvVar* v = s && name ? s->FindEnvVar(name) : nullptr;
  return v ? kzprjmod::CopyLPlus1(v->Value, buffer, size, false) : 0;
}

// The manager's list and what the children get change; the IDE's own
// environment never does.
PRJ_SVC void YciManDLLSetEnv(const char* name, const char* value) {
  kzbld::CManSetting* s = kzprjmod::ManagerSettings();
  if (!s || !name || !*name) return;
  kzprj::CPrjWorkspace* w = Ws();
  // SetEnvFromModule stands first so that the variable is set even with no workspace open; only
  // the rewriting of option files below needs one.
  if (!s->SetEnvFromModule(name, value ? value : "", w) || !w) return;
  for (int i = 0; i < w->GetProjectCount(); ++i) {
    kzprj::CPrjProject* p = w->GetProjectAt(i);
    // Covers every configuration of each project, not just the active ones.
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (kzprj::CPrjConfig* c = kzprj::CPrjProject::GetNextConfig(pos)) {
        c->SetOptionUpdateTime(0, 6, nullptr);
        c->WriteToolOptionFiles(0, 6, nullptr);
      }
  }
  kzprj::CPrjProject* ap = w->GetActiveProject();
  // Sent once, after all files are written, and with a null configuration when no project is
  // active.
  kzprj::NotifyManagerInfo(ap ? ap->GetActiveConfig() : nullptr, 2);
}

PRJ_SVC int32_t YciManDLLExpandMacro(const char* text, char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  kzprj::CPrjConfig* c = CC();
  // Macros are expanded against the current configuration; without one the result is 0 and the
  // buffer, if given a size, is already empty.
  if (!c || !text) return 0;
  std::string out;
  kzprj::ExpandModelMacros(text, out, c);
  return CopyFormN(out, buffer, size);
}
