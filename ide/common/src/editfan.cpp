// The edit-command fan-outs: each walks the module slots twice, first
// asking only the module whose window has the focus (onlyIfFocused 1),
// then every module (0); the first module that answers 1 ends both walks.
// Also the host's registry root.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bars/dockprj.h"
#include "cmnmod.h"
#include "editor/find.h"
#include "entries.h"
#include "kzsettings/profile.h"
#include "kzsys/module.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"

namespace kzcmn {
namespace {

template <class F, class Call>
bool two_passes(const char* name, Call call) {
  const ModuleSlotTable& t = module().table;
  for (int32_t pass = 1; pass >= 0; --pass)
    for (int32_t i = 0; i < t.count && i < 256; ++i)
      if (kzshell::ModuleRef m = t.modules[i])
        if (void* p = m->symbol(name))
          if (call(reinterpret_cast<F>(p), pass, m) == 1) return true;
  return false;
}

void* symbol_of(kzshell::ModuleRef m, const char* name) { return m ? m->symbol(name) : nullptr; }

}  // namespace
}  // namespace kzcmn

using namespace kzcmn;

CMN_API int32_t YciCmnEditBookMarkSet(int32_t do_it) {
  return two_passes<int32_t (*)(int32_t, int32_t)>(
             "EditBookMarkSet", [&](auto f, int32_t pass, kzshell::ModuleRef) { return f(pass, do_it); })
             ? 1
             : 0;
}
CMN_API int32_t YciCmnEditBookMarkCurNext(int32_t direction, int32_t do_it) {
  return two_passes<int32_t (*)(int32_t, int32_t, int32_t)>(
             "EditBookMarkCurNext",
             [&](auto f, int32_t pass, kzshell::ModuleRef) { return f(pass, direction, do_it); })
             ? 1
             : 0;
}
CMN_API int32_t YciCmnEditBookMarkNext(int32_t direction, int32_t do_it) {
  return two_passes<int32_t (*)(int32_t, int32_t, int32_t)>(
             "EditBookMarkNext", [&](auto f, int32_t pass, kzshell::ModuleRef) { return f(pass, direction, do_it); })
             ? 1
             : 0;
}
CMN_API int32_t YciCmnEditBookMarkCurAllClear(int32_t do_it) {
  return two_passes<int32_t (*)(int32_t, int32_t)>(
             "EditBookMarkCurAllClear", [&](auto f, int32_t pass, kzshell::ModuleRef) { return f(pass, do_it); })
             ? 1
             : 0;
}

// Find text: from the find tool (fromDialog) the text is the find box's
// and the module gets the find settings first; a found text joins the
// find history.
CMN_API int32_t YciCmnEditFindText(int32_t direction, int32_t from_dialog) {
  int32_t down = 1, start = 0, word = 0, match_case = 0, reg = 0, ambig = 0;
  std::string text;
  if (from_dialog) {
    if (CDockPrj* d = dock_manager()) text = d->GetFindString();
    find_dialog_settings(&down, &start, &word, &match_case, &reg, &ambig);
    start = 0;
  }
  if (direction != -1) down = direction != 0 ? 1 : 0;
  const bool found = two_passes<int32_t (*)(const char*, int32_t, int32_t, int32_t)>(
      "EditFindText", [&](auto f, int32_t pass, kzshell::ModuleRef m) {
        if (from_dialog) {
          using Set = void (*)(int32_t);
          const std::pair<const char*, int32_t> settings[] = {
              {"SetFindStartPos", start}, {"SetFindWord", word}, {"SetFindReg", reg}, {"SetFindAmbig", ambig}};
          for (const auto& [name, value] : settings)
            if (void* p = symbol_of(m, name)) reinterpret_cast<Set>(p)(value);
        }
        return f(text.c_str(), pass, down, match_case);
      });
  if (!found) return 0;
  if (from_dialog && !text.empty())
    if (const kzshell::FrameEntryTable* t = frame_table())
      if (t->YciFrmAddFindHistoryString) t->YciFrmAddFindHistoryString(text.c_str());
  return 1;
}

// "Software\" and the host's registry key, with "\" and its profile name
// unless omitProfile; cut to size - 1. The result is the host's version.
CMN_API int32_t YciCmnGetVeltrixRootRegistry(char* buffer, int32_t size, int32_t omit_profile) {
  std::string key = profile().root_key();
  if (omit_profile) {
    const size_t bs = key.rfind('\\');
    if (bs != std::string::npos) key.erase(bs);
  }
  if (buffer && size > 0) {
    const size_t n = std::min(key.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, key.data(), n);
    buffer[n] = 0;
  }
  kzsys::VersionInfo host;
  if (!kzsys::read_version_info(kzsys::program_path(), host) || !host.present) return 0;
  return static_cast<int32_t>(host.file_version[0] << 16 | (host.file_version[1] & 0xFFFF));
}
