// ideprobe's verb of the debugger's object window, through the probe entry
// of the module in the Debugger slot (fails when the window is not open):
//   rtos dump                  "kind N "TEXT"", "heading "H0" ...", then
//                              "row R "C0" ..." [" selected"] per row
//   rtos kinds                 the selector, "item N "TEXT"" [" selected"]
//   rtos kind N                the kind chosen as a user does
//   rtos select R              row R selected
//   rtos dblclick R|below|above  a double click on row R, under the last
//                              row or above the first (on the header); a
//                              dialog it opens runs the queued debdialog steps
//   rtos menu                  the pop-up after an update pass: "popup",
//                              "item ID "TEXT" enabled|greyed [checked]",
//                              "separator", two blanks a level
//   rtos command ID            the menu command as chosen ("greyed" and
//                              nothing when it is disabled)
//   rtos reads                 "reads NAME=N ...": the kernel reads the
//                              window made since the last "rtos reads"
#include <cstdint>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_rtos(Probe& p, const std::vector<std::string>& w, std::string& error) {
  const char* usage = "rtos dump|kinds|kind N|select R|dblclick R|below|above|menu|command ID|reads";
  if (w.size() < 2 || w.size() > 3) return error = usage, false;
  p.ensure_started();
  p.drain();
  auto rtos = debugger_entry<int32_t (*)(const char*, char*, int32_t)>(p, "DebRtos");
  if (!rtos) return error = "no debugger module", false;
  const std::string request = w[1] + (w.size() == 3 ? " " + w[2] : std::string());
  std::string buffer(1 << 20, '\0');
  if (rtos(request.c_str(), buffer.data(), int32_t(buffer.size())) != 0) return error = buffer.c_str(), false;
  p.drain();
  out_lines(p, buffer.c_str());
  return true;
}

}  // namespace

void add_rtos_verbs() { Probe::add_verb("rtos", verb_rtos); }

}  // namespace ideprobe
