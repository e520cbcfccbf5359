// ideprobe's verbs of the debugger's analysis windows, through the entry
// points of the module in the Debugger slot:
//   anacaps ID...    per id "caps ID 0xWORD enabled 0|1"
//   anatrace [:2]    the trace window's pane: its state line, then its rows
//   anaflags         the seven flag words, then "pon M volt H L"
//   anaopen ID       the settings sheet or dialog of command ID (35444, 35459,
//                    35600, 35473, 35474, 35601; 0x100c the performance window's
//                    settings) as the command opens it; then "open ID R"
//   anaform KIND STEP[; STEP...]  the dialog steps on the form view of the open
//                    window of KIND (0x100c), after "form KIND"; the one step
//                    popup lists the window's pop-up menu ("item ID "TEXT" enabled|greyed")
//   anaview KIND[:2]  the coverage (0x100b), real-time memory (0x100f) or RAM
//                    checker (0x1014) pane: its state line, then its rows
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_anacaps(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "anacaps ID...", false;
  p.ensure_started();
  p.drain();
  auto caps = debugger_entry<int32_t (*)(const char*, char*, int32_t)>(p, "DebAnaCaps");
  if (!caps) return error = "no debugger module", false;
  std::string ids;
  for (size_t i = 1; i < w.size(); ++i) ids += w[i] + " ";
  std::string buffer(1 << 16, '\0');
  caps(ids.c_str(), buffer.data(), int32_t(buffer.size()));
  out_lines(p, buffer.c_str());
  return true;
}

bool verb_anatrace(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() > 2 || (w.size() == 2 && w[1] != ":2")) return error = "anatrace [:2]", false;
  p.ensure_started();
  p.drain();
  auto trace = debugger_entry<int32_t (*)(int32_t, char*, int32_t)>(p, "DebAnaTrace");
  if (!trace) return error = "no debugger module", false;
  std::string buffer(1 << 20, '\0');
  if (trace(w.size() == 2 ? 1 : 0, buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
  out_lines(p, buffer.c_str());
  return true;
}

bool verb_anaflags(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 1) return error = "anaflags", false;
  p.ensure_started();
  p.drain();
  auto flags = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebAnaFlags");
  if (!flags) return error = "no debugger module", false;
  std::string buffer(4096, '\0');
  flags(buffer.data(), int32_t(buffer.size()));
  out_lines(p, buffer.c_str());
  return true;
}

bool verb_anaopen(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long id = 0;
  if (w.size() != 2 || !parse_int(w[1], id)) return error = "anaopen ID", false;
  p.ensure_started();
  p.drain();
  auto open = debugger_entry<int32_t (*)(uint32_t)>(p, "DebAnaDialogOpen");
  if (!open) return error = "no debugger module", false;
  const int32_t r = open(uint32_t(id));
  p.drain();
  p.out("open " + w[1] + " " + std::to_string(r));
  return true;
}

bool verb_anaform(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long kind = 0;
  if (w.size() < 3 || !parse_int(w[1], kind)) return error = "anaform KIND STEP[; STEP...]", false;
  p.ensure_started();
  p.drain();
  auto form = debugger_entry<QWidget* (*)(uint32_t)>(p, "DebAnaFormView");
  if (!form) return error = "no debugger module", false;
  QWidget* view = form(uint32_t(kind));
  if (!view) return error = "no window " + w[1], false;
  p.out("form " + w[1]);
  if (w.size() == 3 && w[2] == "popup") {
    auto popup = debugger_entry<int32_t (*)(uint32_t, char*, int32_t)>(p, "DebAnaFormPopup");
    if (!popup) return error = "no debugger module", false;
    std::string buffer(8192, '\0');
    popup(uint32_t(kind), buffer.data(), int32_t(buffer.size()));
    out_lines(p, buffer.c_str());
    return true;
  }
  std::string steps;
  for (size_t i = 2; i < w.size(); ++i) steps += (i > 2 ? " " : "") + w[i];
  run_debug_form_steps(p, view, steps);
  p.drain();
  return true;
}

bool verb_anaview(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 2) return error = "anaview KIND[:2]", false;
  std::string target = w[1];
  int32_t pane = 0;
  if (target.size() > 2 && target.compare(target.size() - 2, 2, ":2") == 0) pane = 1, target.resize(target.size() - 2);
  long long kind = 0;
  if (!parse_int(target, kind)) return error = "anaview KIND[:2]", false;
  p.ensure_started();
  p.drain();
  auto view = debugger_entry<int32_t (*)(uint32_t, int32_t, char*, int32_t)>(p, "DebAnaView");
  if (!view) return error = "no debugger module", false;
  std::string buffer(1 << 20, '\0');
  if (view(uint32_t(kind), pane, buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
  out_lines(p, buffer.c_str());
  return true;
}

}  // namespace

void add_analysis_verbs() {
  Probe::add_verb("anaview", verb_anaview);
  Probe::add_verb("anaform", verb_anaform);
  Probe::add_verb("anaopen", verb_anaopen);
  Probe::add_verb("anacaps", verb_anacaps);
  Probe::add_verb("anatrace", verb_anatrace);
  Probe::add_verb("anaflags", verb_anaflags);
}

}  // namespace ideprobe
