// ideprobe's verbs and dialog steps of the debugger module's own dialogs:
//   modal                          (the next modal dialog the module runs takes
//                                   the steps queued by the dialog verb; a
//                                   property sheet first prints sheet "CAPTION"
//                                   and page IDD "TAB" per page)
//   srcbench steps N | find "TEXT" (the source windows' benchmark entries)
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/sheet.h"
#include "probe.h"

namespace ideprobe {
namespace {

std::string stepText(const std::vector<std::string>& step, size_t from) {
  std::string all;
  for (size_t i = from; i < step.size(); ++i) all += (i > from ? " " : "") + step[i];
  if (all.size() >= 2 && all.front() == '"' && all.back() == '"') all = all.substr(1, all.size() - 2);
  return all;
}

bool stepNumber(const std::string& w, long long& out) {
  char* end = nullptr;
  out = std::strtoll(w.c_str(), &end, 0);
  return !w.empty() && end && *end == 0;
}

void describeSheet(Probe& p, QDialog* d) {
  auto* sheet = dynamic_cast<kzui::PropertySheet*>(d);
  if (!sheet) return;
  p.out("sheet " + Probe::quote(sheet->windowTitle().toStdString(), false));
  for (int i = 0; i < sheet->page_count(); ++i)
    p.out("page " + std::to_string(kzui::control_id(sheet->page(i))) + " " +
          Probe::quote(sheet->page(i)->title().toStdString(), false));
}

bool verb_modal(Probe& p, const std::vector<std::string>& w, std::string& e) {
  if (w.size() != 1) return e = "modal", false;
  kzui::push_modal_hook([&p](QDialog* d) {
    describeSheet(p, d);
    int id = kzui::control_id(d);
    if (auto* sheet = dynamic_cast<kzui::PropertySheet*>(d); sheet && sheet->page_count())
      id = kzui::control_id(sheet->page(0));
    run_queued_dialog_steps(p, d, id);
  });
  return true;
}

// srcbench steps N | srcbench find "TEXT": the source windows' benchmark
// entries of the module.
bool verb_srcbench(Probe& p, const std::vector<std::string>& w, std::string& e) {
  const char* usage = "srcbench steps N | srcbench find \"TEXT\"";
  if (w.size() < 3) return e = usage, false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  if (!m) return e = "no debugger module", false;
  char buffer[256] = "";
  int32_t r = -1;
  long long n = 0;
  if (w[1] == "steps" && w.size() == 3 && stepNumber(w[2], n)) {
    auto run = m->function<int32_t (*)(int32_t, char*, int32_t)>("DebSrcWinBenchSteps");
    if (run) r = run(int32_t(n), buffer, sizeof buffer);
  } else if (w[1] == "find") {
    auto run = m->function<int32_t (*)(const char*, char*, int32_t)>("DebSrcWinBenchFind");
    if (run) r = run(stepText(w, 2).c_str(), buffer, sizeof buffer);
  } else {
    return e = usage, false;
  }
  if (r != 0) return e = buffer[0] ? buffer : "no benchmark entry", false;
  p.out(buffer);
  return true;
}

}  // namespace

void add_posdlg_verbs() {
  Probe::add_verb("modal", verb_modal);
  Probe::add_verb("srcbench", verb_srcbench);
}

}  // namespace ideprobe
