// The window classes of the kinds whose windows are built: each kind's
// template is made with them.
#include <map>

#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/cmdsend.h"
#include "kzdbgui/covwnd.h"
#include "kzdbgui/pfmwnd.h"
#include "kzdbgui/regwnd.h"
#include "kzdbgui/rchkwnd.h"
#include "kzdbgui/rmemwnd.h"
#include "kzdbgui/terminal.h"
#include "kzdbgui/trcwnd.h"
#include "kzdbgui/var_windows.h"
#include "kzdbgui/wnd_template.h"

namespace {

// Keeps one table from window kind to the classes its windows are built from. The table fills
// itself on first use, so no start-up order is needed, and a later registration replaces the entry
// of its kind.
std::map<uint32_t, DebWndClasses>& registry() {
  static std::map<uint32_t, DebWndClasses> r = [] {
    std::map<uint32_t, DebWndClasses> m;
    m[kCmdWndKind] = CmdWndClasses();
    m[kTermWndKind] = TermWndClasses();
    for (uint32_t kind : kWchWndKinds) m[kind] = WchWndClasses(kind);
    m[kLclWndKind] = LclWndClasses();
    m[kSymWndKind] = SymWndClasses();
    m[kRegWndKind] = RegWndClasses();
    m[kTrcWndKind] = TrcWndClasses();
    m[kCovWndKind] = CovWndClasses();
    m[kRMemWndKind] = RMemWndClasses();
    m[kPfmWndKind] = PfmWndClasses();
    m[kSeqWndKind] = SeqWndClasses();
    m[kRChkWndKind] = RChkWndClasses();
    return m;
  }();
  return r;
}

}  // namespace

// Gives null for a kind without an entry. The pointer stays valid as kinds are added, since map
// nodes do not move, but registering the same kind again changes what it points to.
const DebWndClasses* DebWndClassesOf(uint32_t kind) {
  auto it = registry().find(kind);
  return it == registry().end() ? nullptr : &it->second;
}

void RegisterDebWndClasses(uint32_t kind, DebWndClasses classes) { registry()[kind] = std::move(classes); }
