// ideprobe's verb of the debugger's variable windows (watch, locals and
// symbol), through the module's entry DebVarTreeAction:
//   vartree KIND dump|select N|expand N|collapse N|key SEQ|drop "TEXT"|label N|command ID
// (command ID: a pop-up command of the window on its selected item)
// N is the N-th visible item (0-based, in dump order); an N past the last
// item, or a window that is not open, fails the line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_vartree(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 3) return error = "vartree KIND dump|select N|expand N|collapse N|key SEQ|drop \"TEXT\"|label N|command ID", false;
  p.ensure_started();
  p.drain();
  const kzsys::ModuleHandle* m = p.app().slot(6);
  auto act = m ? m->function<int32_t (*)(uint32_t, const char*, char*, int32_t)>("DebVarTreeAction") : nullptr;
  if (!act) return error = "no debugger module", false;
  const uint32_t kind = uint32_t(std::strtoul(w[1].c_str(), nullptr, 0));
  std::string action;
  for (size_t i = 2; i < w.size(); ++i) action += (i > 2 ? " " : "") + w[i];
  std::string buffer(1 << 20, '\0');
  const int32_t r = act(kind, action.c_str(), buffer.data(), int32_t(buffer.size()));
  p.drain();
  if (r != 0) return error = buffer.c_str(), false;
  const std::string text = buffer.c_str();
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    p.out(text.substr(at, end - at));
    at = end + 1;
  }
  return true;
}

}  // namespace

void add_vartree_verbs() { Probe::add_verb("vartree", verb_vartree); }

}  // namespace ideprobe
