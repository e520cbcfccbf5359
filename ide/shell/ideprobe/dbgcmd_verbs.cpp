// ideprobe's verbs of the debugger's commands in the host: dbgcmd ID
// (the module's OnCmdMsg with a command: "dbgcmd ID 1|0"), dbgmenu
// view|viewbar|setup|addin (what the module put into that host popup),
// dbgop NAME [flags=F] [text="T"] [w2=N] [w3=N] [addr=A] [end=A] [w8=N]
// [w9=N] (a command operation with that record: "dbgop NAME R errors
// C,C..."; the pending codes are cleared) and watchlist N (a saved watch
// list: "watch N COUNT", then "| ENTRY"), dbgbar 2011|2188 (the bar's buttons).
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kzdbgmod/commands.h"
#include "kzshell/frame.h"
#include "kzui/commands.h"
#include "probe.h"

namespace ideprobe {
namespace {

bool integer(const std::string& text, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end) return false;
  *out = v;
  return true;
}

bool verb_dbgcmd(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long id = 0;
  if (w.size() != 2 || !integer(w[1], &id)) return error = "dbgcmd ID", false;
  p.ensure_started();
  auto onCmdMsg = debugger_entry<int32_t (*)(uint32_t, int32_t, void*, void*)>(p, "OnCmdMsg");
  if (!onCmdMsg) return error = "no debugger module", false;
  const int32_t r = onCmdMsg(uint32_t(id), kzui::kCnCommand, nullptr, nullptr);
  p.drain(200);
  p.out("dbgcmd " + w[1] + " " + (r ? "1" : "0"));
  return true;
}

bool inRange(uint32_t id) { return id >= 35200 && id <= 35810; }

// The first popup of the menu bar (or a submenu of one) holding the id.
QMenu* popupWith(QMenuBar* bar, uint32_t id, bool submenus) {
  for (QAction* top : bar->actions()) {
    QMenu* m = top->menu();
    if (!m) continue;
    for (QAction* a : m->actions()) {
      if (!submenus && kzui::command_id(a) == id) return m;
      if (a->menu())
        for (QAction* s : a->menu()->actions())
          if (kzui::command_id(s) == id) return submenus ? a->menu() : m;
    }
  }
  return nullptr;
}

bool fromModule(QAction* a) {
  if (inRange(kzui::command_id(a))) return true;
  if (a->menu())
    for (QAction* s : a->menu()->actions())
      if (inRange(kzui::command_id(s))) return true;
  return false;
}

void listItems(Probe& p, kzshell::ShellFrame* f, QMenu* menu, const std::string& prefix, int from, int to) {
  f->commands().update_menu(menu);
  const QList<QAction*> items = menu->actions();
  for (int i = from; i <= to && i < items.size(); ++i) {
    QAction* a = items[i];
    const std::string pos = prefix + std::to_string(i - from);
    if (a->isSeparator()) {
      p.out("separator " + pos);
    } else if (a->menu()) {
      p.out("popup " + pos + " " + Probe::quote(a->text().toStdString(), false));
      listItems(p, f, a->menu(), pos + ".", 0, int(a->menu()->actions().size()) - 1);
    } else {
      p.out("item " + pos + " " + std::to_string(kzui::command_id(a)) + " " +
            Probe::quote(a->text().toStdString(), false) + " enabled " + (a->isEnabled() ? "1" : "0") +
            " checked " + (a->isChecked() ? "1" : "0"));
    }
  }
}

bool verb_dbgmenu(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() != 2) return error = "dbgmenu view|viewbar|setup|addin", false;
  p.ensure_started();
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return error = "no main window", false;
  const std::string& which = w[1];
  QMenu* menu = nullptr;
  if (which == "view") menu = popupWith(f->menuBar(), 35400, false);
  else if (which == "setup") menu = popupWith(f->menuBar(), 35700, false);
  else if (which == "viewbar") menu = popupWith(f->menuBar(), 35493, true);
  else if (which == "addin") menu = popupWith(f->menuBar(), 35572, false);
  else return error = "dbgmenu view|viewbar|setup|addin", false;
  if (!menu) return error = "no debugger items in that popup", false;
  const QList<QAction*> items = menu->actions();
  int first = -1, last = -1;
  for (int i = 0; i < items.size(); ++i)
    if (fromModule(items[i])) {
      if (first < 0) first = i;
      last = i;
    }
  // The separator the module put after its items (View and Setup).
  if ((which == "view" || which == "setup") && last + 1 < items.size() && items[last + 1]->isSeparator()) ++last;
  if (which == "addin") first = 0, last = int(items.size()) - 1;
  listItems(p, f, menu, "", first, last);
  return true;
}

bool verb_dbgop(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "dbgop NAME [flags=F] [text=\"T\"] [w2=N] [w3=N] [addr=A] [end=A] [w8=N] [w9=N]", false;
  p.ensure_started();
  using Op = int32_t (*)(const char*, const DebCmdRequest*, int32_t*, uint16_t*, int32_t);
  auto op = debugger_entry<Op>(p, "DbgProbeOperation");
  if (!op) return error = "no debugger module", false;
  DebCmdRequest r;
  std::string text;
  for (size_t i = 2; i < w.size(); ++i) {
    const size_t eq = w[i].find('=');
    if (eq == std::string::npos) return error = "bad field " + w[i], false;
    const std::string key = w[i].substr(0, eq), value = w[i].substr(eq + 1);
    if (key == "text") {
      text = value.size() >= 2 && value.front() == '"' && value.back() == '"' ? value.substr(1, value.size() - 2) : value;
      continue;
    }
    long long v = 0;
    if (!integer(value, &v)) return error = "bad number " + w[i], false;
    if (key == "flags") r.flags = uint32_t(v);
    else if (key == "w2") r.value = intptr_t(v);
    else if (key == "w3") r.second = intptr_t(v);
    else if (key == "addr") r.address.offset = uint32_t(v);
    else if (key == "end") r.rangeEnd = uint32_t(v);
    else if (key == "w8") r.number = int32_t(v);
    else if (key == "w9") r.switchWord = int32_t(v);
    else return error = "bad field " + w[i], false;
  }
  r.text = text.c_str();
  int32_t result = 0;
  uint16_t codes[32] = {};
  const int32_t n = op(w[1].c_str(), &r, &result, codes, 32);
  p.drain(200);
  if (n < 0) return error = "no operation " + w[1], false;
  std::string list;
  for (int32_t i = 0; i < n && i < 32; ++i) list += (i ? "," : "") + std::to_string(codes[i]);
  p.out("dbgop " + w[1] + " " + std::to_string(result) + " errors " + (list.empty() ? "-" : list));
  return true;
}

bool verb_watchlist(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long n = 0;
  if (w.size() != 2 || !integer(w[1], &n) || n < 1 || n > 4) return error = "watchlist N (1-4)", false;
  p.ensure_started();
  auto list = debugger_entry<int32_t (*)(int32_t, char*, int32_t)>(p, "DbgProbeWatchList");
  if (!list) return error = "no debugger module", false;
  std::string buffer(65536, '\0');
  const int32_t count = list(int32_t(n), buffer.data(), int32_t(buffer.size()));
  p.out("watch " + w[1] + " " + std::to_string(count));
  buffer.resize(std::strlen(buffer.c_str()));
  size_t at = 0;
  while (at < buffer.size()) {
    const size_t nl = buffer.find('\n', at);
    p.out("| " + buffer.substr(at, nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return true;
}

// "dbgbar 2011|2188 [asis]": the debugger bar's buttons after an update
// pass (asis: as they are, without one): "button ID enabled E checked C".
bool verb_dbgbar(Probe& p, const std::vector<std::string>& w, std::string& error) {
  long long id = 0;
  if (w.size() < 2 || w.size() > 3 || !integer(w[1], &id) || (w.size() == 3 && w[2] != "asis"))
    return error = "dbgbar 2011|2188 [asis]", false;
  p.ensure_started();
  kzshell::ShellFrame* f = p.app().frame();
  if (!f) return error = "no main window", false;
  QToolBar* bar = f->toolbar(uint32_t(id));
  if (!bar) return error = "no bar " + w[1], false;
  if (w.size() == 2) f->commands().update_toolbars();
  for (QAction* a : bar->actions()) {
    if (a->isSeparator()) continue;
    p.out("button " + std::to_string(kzui::command_id(a)) + " enabled " + (a->isEnabled() ? "1" : "0") +
          " checked " + (a->isChecked() ? "1" : "0"));
  }
  return true;
}

}  // namespace

void add_dbgcmd_verbs() {
  Probe::add_verb("dbgbar", verb_dbgbar);
  Probe::add_verb("dbgcmd", verb_dbgcmd);
  Probe::add_verb("dbgmenu", verb_dbgmenu);
  Probe::add_verb("dbgop", verb_dbgop);
  Probe::add_verb("watchlist", verb_watchlist);
}

}  // namespace ideprobe
