// ideprobe's verbs of the add-ins:
//   addin state MODULE ITEM          the module's report lines (the report
//                                    registry of the framework)
//   addin notify SLOT KIND none|FIELD=V...
//                                    UpdateDebuggerInfo of the slot's module
//                                    with no record or a zeroed 324-byte one
//                                    (fields op, mask, text, line, address,
//                                    number, kind, event): "notified KIND"
//   addin call SLOT NAME             an export without arguments or result
//                                    (SetCustomizeMenu, OnClose): "called NAME"
//   addin peer READY PROGRAM ARG...  starts a program beside the IDE (not
//                                    paired to it) and waits until it has
//                                    made the file READY: "peer started"
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QEventLoop>
#include <QTimer>

#include "kzdbgmod/exports.h"
#include "kzsys/process.h"
#include "kzui/reports.h"
#include "probe.h"

namespace ideprobe {
namespace {

bool verb_addin(Probe& p, const std::vector<std::string>& w, std::string& error) {
  p.ensure_started();
  if (w.size() == 4 && w[1] == "state") {
    std::vector<std::string> lines;
    if (!kzui::module_report(w[2], w[3], lines)) return error = "addin state: " + w[2] + " has no item " + w[3], false;
    for (const std::string& l : lines) p.out(l);
    return true;
  }
  if (w.size() >= 5 && w[1] == "notify") {
    const int slot = std::atoi(w[2].c_str());
    const int32_t kind = static_cast<int32_t>(std::strtol(w[3].c_str(), nullptr, 0));
    auto f = reinterpret_cast<void (*)(int32_t, const void*)>(p.app().export_of(slot, "UpdateDebuggerInfo"));
    if (!f) return error = "addin notify: slot " + w[2] + " has no UpdateDebuggerInfo", false;
    YiDebBreakInfo r;
    std::memset(&r, 0, sizeof r);
    const bool none = w[4] == "none";
    for (size_t i = 4; !none && i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      if (eq == std::string::npos) return error = "addin notify: FIELD=V expected, not " + w[i], false;
      const std::string name = w[i].substr(0, eq), v = w[i].substr(eq + 1);
      const uint32_t n = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 0));
      if (name == "op") r.notify = static_cast<int32_t>(n);
      else if (name == "mask") r.flags = n;
      else if (name == "text") std::snprintf(r.text, sizeof r.text, "%s", v.c_str());
      else if (name == "line") r.line = static_cast<int32_t>(n);
      else if (name == "address") r.address = n;
      else if (name == "number") r.number = n;
      else if (name == "kind") r.itemClass = n;
      else if (name == "event") r.execAccess = n;
      else return error = "addin notify: unknown field " + name, false;
    }
    f(kind, none ? nullptr : &r);
    p.out("notified " + w[3]);
    return true;
  }
  if (w.size() == 4 && w[1] == "call") {
    auto f = reinterpret_cast<void (*)()>(p.app().export_of(std::atoi(w[2].c_str()), w[3].c_str()));
    if (!f) return error = "addin call: slot " + w[2] + " has no " + w[3], false;
    f();
    p.out("called " + w[3]);
    return true;
  }
  if (w.size() >= 4 && w[1] == "peer") {
    const std::string ready = w[2];
    const std::vector<std::string> argv(w.begin() + 3, w.end());
    pid_t pid = 0;
    if (!kzsys::spawn_process(argv, {}, pid)) return error = "addin peer: cannot start " + argv[0], false;
    kzsys::release_process(pid);
    // The loop runs meanwhile: the peer may talk to the IDE as it starts.
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (std::filesystem::exists(ready)) loop.quit();
    });
    look.start(10);
    // A peer that never gets ready fails the step instead of holding it.
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] {
      late = true;
      loop.quit();
    });
    limit.start(20000);
    if (!std::filesystem::exists(ready)) loop.exec();
    if (late) return error = "addin peer: " + ready + " was not made", false;
    p.out("peer started");
    return true;
  }
  return error = "addin state MODULE ITEM | addin notify SLOT KIND none|FIELD=V... | addin call SLOT NAME | addin peer READY PROGRAM ARG...", false;
}

}  // namespace

void add_addin_verbs() { Probe::add_verb("addin", verb_addin); }

}  // namespace ideprobe
