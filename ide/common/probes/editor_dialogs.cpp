// The editor dialogs for test drivers: the answers queued by dialog id for
// the next modal dialog of that id ("modal ID STEP..."), the log of the
// dialogs' search calls ("lastfind") and the steps run on a modeless one
// ("dialog ID [show] STEP..."). The answers and the log reach the product
// through its dialog watch, installed when this module is loaded.
#include "probes/editor_dialogs.h"

#include <QDialog>

#include <cstdio>
#include <deque>
#include <map>

#include "editor/exports.h"
#include "editor/find.h"
#include "editor/store.h"
#include "kzui/dialog.h"
#include "probes/dialog_steps.h"

namespace kzcmn {

namespace {

std::map<std::string, std::deque<std::vector<std::string>>>& modal_answers() {
  static std::map<std::string, std::deque<std::vector<std::string>>> m;
  return m;
}

std::vector<std::string>& search_calls() {
  static std::vector<std::string> calls;
  return calls;
}

// A queued answer of the dialog's id runs its steps once the dialog is up;
// a dialog with none is left to the driver's other answers.
void answer_modal(QDialog*, const std::string& id) {
  auto& q = modal_answers()[id];
  if (q.empty()) return;
  std::vector<std::string> steps = std::move(q.front());
  q.pop_front();
  kzui::push_modal_hook([steps](QDialog* dlg) {
    std::string out, error;
    if (!run_dialog_steps(dlg, steps, 0, out, error)) out += "! " + error + "\n";
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    if (dlg->isVisible()) dlg->done(kzui::kIdCancel);
  });
}

void log_search_call(const char* call, int32_t result) {
  search_calls().push_back(std::string(call) + " " + std::to_string(result));
}

const bool watching = [] {
  EditorDialogWatch w;
  w.before_modal = &answer_modal;
  w.search_call = &log_search_call;
  set_editor_dialog_watch(w);
  return true;
}();

}  // namespace

bool editor_dialog_request(const std::vector<std::string>& w, std::string& out, std::string& error) {
  (void)watching;
  if (w.size() < 2 && !(w.size() == 1 && w[0] == "lastfind"))
    return error = "editor dialog|modal ID STEP...", false;
  if (w[0] == "modal") {
    modal_answers()[w[1]].push_back(std::vector<std::string>(w.begin() + 2, w.end()));
    return true;
  }
  if (w[0] == "lastfind") {
    for (const std::string& c : search_calls()) out += "call " + c + "\n";
    search_calls().clear();
    return true;
  }
  if (w[0] != "dialog") return false;
  QDialog* d = nullptr;
  const bool show = w.size() > 2 && w[2] == "show";
  if (w[1] == "4307") {
    if (CYiiEdDataBase* s = editor_store()) {
      if (show) show_bookmark_dialog();
      s->ensure_bookmark_dialog();
      d = s->bookmarkDialog();
    }
  } else if (w[1] == "4308") {
    if (show) show_find_dialog();
    d = find_dialog();
  } else if (w[1] == "4310") {
    if (show) YciCmnYiiEdFindFile();
    d = find_files_dialog();
  }
  if (!d) return error = "no dialog " + w[1], false;
  return run_dialog_steps(d, w, show ? 3 : 2, out, error);
}

}  // namespace kzcmn
