// ideprobe's verbs of the debugger's cell-buffer windows, through the entry
// points of the module in the Debugger slot:
//   view KIND[:NAME][:2] ACTION...   (dump, size, press/release/click/dblclick/rclick,
//                                     key, type "TEXT", scroll, bars, focus, goto HEX,
//                                     move X Y, drop TEXT)
//   srcwin state
//   srcwin find "TEXT" [back] [case]
// KIND is written 0x2000; a window that is not open fails the verb.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

bool verb_view(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 3) return error = "view KIND[:NAME] ACTION", false;
  p.ensure_started();
  p.drain();
  auto act = debugger_entry<int32_t (*)(uint32_t, const char*, int32_t, const char*, char*, int32_t)>(p, "DebViewAction");
  if (!act) return error = "no debugger module", false;
  // KIND[:NAME][:2]
  std::string target = w[1], name;
  int32_t pane = 0;
  if (target.size() > 2 && target.compare(target.size() - 2, 2, ":2") == 0) {
    pane = 1;
    target.resize(target.size() - 2);
  }
  const size_t colon = target.find(':');
  if (colon != std::string::npos) {
    name = strip_quotes(target.substr(colon + 1));
    target.resize(colon);
  }
  const uint32_t kind = uint32_t(std::strtoul(target.c_str(), nullptr, 0));
  std::string action;
  for (size_t i = 2; i < w.size(); ++i) action += (i > 2 ? " " : "") + w[i];
  std::string buffer(1 << 20, '\0');
  const int32_t r = act(kind, name.empty() ? nullptr : name.c_str(), pane, action.c_str(), buffer.data(),
                        int32_t(buffer.size()));
  p.drain();
  if (r != 0) return error = buffer.c_str(), false;
  out_lines(p, buffer.c_str());
  return true;
}

bool verb_srcwin(Probe& p, const std::vector<std::string>& w, std::string& error) {
  p.ensure_started();
  p.drain();
  if (w.size() >= 3 && w[1] == "find") {
    auto find = debugger_entry<int32_t (*)(const char*, int32_t, int32_t, char*, int32_t)>(p, "DebSrcWinFind");
    if (!find) return error = "no debugger module", false;
    bool back = false, matchCase = false;
    for (size_t i = 3; i < w.size(); ++i) {
      if (w[i] == "back") back = true;
      else if (w[i] == "case") matchCase = true;
      else return error = "srcwin find \"TEXT\" [back] [case]", false;
    }
    std::string buffer(4096, '\0');
    const std::string text = strip_quotes(w[2]);
    if (find(text.c_str(), back, matchCase, buffer.data(), int32_t(buffer.size())) != 0)
      return error = buffer.c_str(), false;
    p.drain();
    p.out(buffer.c_str());
    return true;
  }
  if (w.size() != 2 || w[1] != "state") return error = "srcwin state|find \"TEXT\" [back] [case]", false;
  auto state = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebSrcWinState");
  if (!state) return error = "no debugger module", false;
  std::string buffer(4096, '\0');
  state(buffer.data(), int32_t(buffer.size()));
  p.out(buffer.c_str());
  return true;
}

}  // namespace

void add_view_verbs() {
  Probe::add_verb("view", verb_view);
  Probe::add_verb("srcwin", verb_srcwin);
}

}  // namespace ideprobe
