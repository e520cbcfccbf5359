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
//   addin dialog STEP[; STEP...]     the next modal add-in dialog ("addin
//                                    dialog ID "TITLE""), debdialog's steps
//                                    and rows ID, checkrow ID N 0|1 (the
//                                    break sheet's list steps), dblclick ID N
//                                    (row N made current and double-clicked),
//                                    checked ID, key SEQ; left open: cancelled
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "kzdbgmod/exports.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzui/reports.h"
#include "probe.h"

namespace ideprobe {
namespace {

// dblclick ID N: row N of a list box or tree made current, then its
// double-click handlers run; false when the step names no list.
bool double_click_row(QDialog* d, const std::string& id, const std::string& row) {
  QWidget* c = kzui::find_control(d, std::atoi(id.c_str()));
  const int n = std::atoi(row.c_str());
  if (auto* box = qobject_cast<QListWidget*>(c); box && n >= 0 && n < box->count()) {
    box->setFocus();
    box->setCurrentRow(n);
    emit box->itemDoubleClicked(box->item(n));
    return true;
  }
  if (auto* tree = qobject_cast<QTreeWidget*>(c); tree && n >= 0 && n < tree->topLevelItemCount()) {
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(n));
    emit tree->itemDoubleClicked(tree->topLevelItem(n), 0);
    return true;
  }
  return false;
}

void run_addin_dialog(Probe& p, QDialog* d, const std::string& all) {
  p.out("addin dialog " + std::to_string(kzui::control_id(d)) + " " + Probe::quote(d->windowTitle().toStdString(), false));
  for (std::vector<std::string> step : step_list(all)) {
    if (!d->isVisible()) break;
    if (step[0] == "dblclick" && step.size() == 3) {
      if (!double_click_row(d, step[1], step[2])) p.out("! no row " + step[2] + " in " + step[1]);
      p.drain();
      continue;
    }
    if (step[0] == "rows") step[0] = "brkrows";
    else if (step[0] == "checkrow") step[0] = "brkcheck";
    std::string text;
    for (const std::string& word : step) text += (text.empty() ? "" : " ") + word;
    run_debug_dialog_steps(p, d, text);
  }
  if (d->isVisible()) d->done(kzui::kIdCancel);
}

bool verb_addin(Probe& p, const std::vector<std::string>& w, std::string& error) {
  p.ensure_started();
  if (w.size() >= 3 && w[1] == "dialog") {
    std::string all;
    for (size_t i = 2; i < w.size(); ++i) all += (i > 2 ? " " : "") + w[i];
    kzui::push_modal_hook([&p, all](QDialog* d) { run_addin_dialog(p, d, all); });
    return true;
  }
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
  return error = "addin state MODULE ITEM | addin notify SLOT KIND none|FIELD=V... | addin call SLOT NAME | addin peer READY PROGRAM ARG... | addin dialog STEP[; STEP...]", false;
}

}  // namespace

void add_addin_verbs() { Probe::add_verb("addin", verb_addin); }

}  // namespace ideprobe
