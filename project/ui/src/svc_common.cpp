// The shared pieces of the service exports.
#include "svc_common.h"

#include <cstring>
#include <memory>

#include "kzbld/build.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/message.h"
#include "kzprj/object.h"
#include "kzprjmod/engine_seams.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzprjmod {

// Gives the export files their common ground: one shared build engine, a set of optional hooks,
// path conversion, text copies into caller buffers, message boxes and the applying of tool
// options. Callers start from CC or CP, bring a path into stored form, expand it and look the
// member up by it. The engine and the hooks live in function statics, so every caller sees the
// same objects.
void LinkMembers();
void LinkOptions();
void LinkRuns();
void LinkChip();
void LinkMenu();

// LinkChip and LinkMembers have empty bodies; calling them refers to their files, so the linker
// keeps those object files and the exports in them even when nothing else names them.
void LinkServices() {
  LinkMembers();
  LinkOptions();
  LinkRuns();
  LinkChip();
  LinkMenu();
}

// One instance, created on the first call and returned by reference. Hooks may be unset, so they
// are tested before each use here.
ServiceSeams& Seams() {
  static ServiceSeams s;
  return s;
}

// Null without manager settings. Any call made while no operation runs replaces the engine and
// destroys the previous one, so a returned pointer must not be kept from one run to the next.
// During a run, calls return the same engine as long as the settings object stays the same.
kzbld::BuildEngine* Engine() {
  static kzbld::CManSetting* for_settings = nullptr;
  static std::unique_ptr<kzbld::BuildEngine> engine;
  kzbld::CManSetting* s = ManagerSettings();
  if (!s) return nullptr;
  // A fresh engine for every run: what it remembers of a run (the projects
  // whose steps were allowed or refused, by address) never outlives it.
  if (s != for_settings || !engine || CManagerModule::instance().execution().GetExecutionKind() == 0) {
    engine = std::make_unique<kzbld::BuildEngine>(*s, CManagerModule::instance().execution());
    for_settings = s;
    if (Seams().step_trust) engine->SetStepTrust(Seams().step_trust(s->profile()));
    ConfigureEngine(*engine);
  }
  return engine.get();
}

namespace svc {

kzprj::CPrjConfig* CC() {
  kzprj::CPrjWorkspace* w = Ws();
  return w ? w->GetConfigAt() : nullptr;
}

// The cast gives null when the configuration's context is not a CPrjProject, so callers have to
// test the result.
kzprj::CPrjProject* ProjectOf(kzprj::CPrjConfig* c) { return c ? dynamic_cast<kzprj::CPrjProject*>(c->GetProject()) : nullptr; }

kzprj::CPrjProject* CP() { return ProjectOf(CC()); }

std::string Stored(const std::string& path) {
  // Only a text starting with "/" is converted; "C:\src\a.c" or a relative "src\a.c" is returned
  // as it is.
  if (path.empty() || path[0] != '/') return path;
  const std::string w = kzsys::from_native(path);
  return w.empty() ? path : w;
}

std::string Native(const std::string& win) {
  const std::string n = kzsys::to_native(win);
  return n.empty() ? win : n;
}

std::string ExpandedPath(const std::string& text, kzprj::CPrjProject* p) {
  std::string t = Stored(text), expanded;
  if (p) {
    kzprj::ExpandModelMacros(t, expanded, p->GetActiveConfig());
    // An empty expansion is ignored and the unexpanded text goes on to the resolving step.
    if (!expanded.empty()) t = expanded;
  }
  std::string full;
  if (p && kzopt::ResolveFullPath(t, full, p->GetProjectDirText())) return full;
  return t;
}

kzprj::CPrjFileItem* FindByExpandedPath(kzprj::CPrjProject* p, const std::string& text) {
  if (!p || text.empty()) return nullptr;
  return p->FindMemberByPath(ExpandedPath(text, p));
}

int ModuleMessage(uint32_t id, const std::string& fallback, const std::string& after, int style) {
  std::string t;
  // The module's text is UTF-8 and is converted to Shift-JIS for the box; if that fails, the
  // fallback is used unconverted. The text in after is appended as given.
  if (!kzsys::utf8_to_sjis(ModuleText(id, fallback), t)) t = fallback;
  return kzprj::ManMessageBoxText(id, t + after, style);
}

// Returns the full length even when nothing was copied, so a caller can tell that the buffer was
// too small: 10 bytes with size 8 leave it empty and return 10, and size 11 is enough.
int32_t CopyFormN(const std::string& text, char* buf, int32_t size) {
  if (buf && size > 0) buf[0] = '\0';
  const auto n = static_cast<int32_t>(text.size());
  if (buf && n > 0 && n < size) std::memcpy(buf, text.c_str(), text.size() + 1);
  return n;
}

int32_t CopyFormW(const std::string& text, char* buf) {
  if (!buf) return 0;
  buf[0] = '\0';
  if (text.empty()) return 0;
  // No size is passed, so buf must have room for 2,048 bytes. A text of 3,000 bytes is cut to
  // 2,047 and still returns 1.
  const size_t n = std::min<size_t>(text.size(), 2047);
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return 1;
}

void ApplyOption(kzprj::CPrjConfig* c, kzopt::CTolOpt& object, kzprj::CPrjFileItem* member, int tool, int notify) {
  // The model takes the option first, so the hook and the notification already find the new state.
  c->ApplyToolOption(&object, member, tool);
  if (Seams().applied) Seams().applied(tool, member, object);
  if (notify)
    if (kzprj::ProjectContext* p = c->GetProject()) p->NotifyManagerInfo(3, c);
}

}  // namespace svc
}  // namespace kzprjmod

namespace kzprjmod::svc {
int Message(uint32_t id, const std::string& fallback, const std::string& after, int style) {
  if (!kzprj::MessageText(static_cast<int>(id)).empty()) return kzprj::ManMessageBox(id, "", after, 0, style);
  return ModuleMessage(id, fallback, after, style);
}
}  // namespace kzprjmod::svc
