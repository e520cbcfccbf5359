// C entry of the module for the IDE's test probe over the load-module page
// of the workspace bar: one action, its output lines or an error text.
#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "kzdbg/deb_core.h"
#include "kzdbgui/window_probe.h"
#include "kzdbgui/wspage.h"
#include "../../core/exports/src/module_state.h"

namespace {

void wsCopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::string wsUnquote(const std::string& s) {
  return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
}

// dump | select N | expand N | collapse N | command ID | find "TEXT" [back] [case]
std::string wsAct(CDebLoadModulePage* page, const std::string& action, bool* ok) {
  *ok = true;
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  if (verb == "dump") {
    return DebProbeLines(page->DumpLines());
  }
  if (verb == "select" || verb == "expand" || verb == "collapse") {
    long n = -1;
    if (!(in >> n) || n < 0) return *ok = false, "wspage " + verb + " N";
    const auto items = page->VisibleItems();
    if (size_t(n) >= items.size()) return *ok = false, "no item " + std::to_string(n);
    QTreeWidgetItem* item = items[size_t(n)];
    if (verb == "select") {
      // As the user's click: the page's window is active and the tree has
      // the keyboard focus (a window system activates asynchronously).
      QTreeWidget* tree = page->Tree();
      tree->setCurrentItem(item);
      tree->window()->activateWindow();
      for (int i = 0; i < 100 && !tree->hasFocus(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        tree->setFocus(Qt::MouseFocusReason);
      }
    } else {
      item->setExpanded(verb == "expand");
    }
    return std::string();
  }
  if (verb == "command") {
    std::string id;
    in >> id;
    const uint32_t n = uint32_t(std::strtoul(id.c_str(), nullptr, 0));
    if (!n || !page->OnCommand(n)) return *ok = false, "the page has no command " + id;
    return std::string();
  }
  if (verb == "find") {
    std::string rest;
    std::getline(in, rest);
    const size_t open = rest.find('"'), close = rest.rfind('"');
    if (open == std::string::npos || close <= open) return *ok = false, "wspage find \"TEXT\" [back] [case]";
    const std::string text = wsUnquote(rest.substr(open, close - open + 1));
    std::istringstream flags(rest.substr(close + 1));
    bool back = false, matchCase = false;
    for (std::string f; flags >> f;) {
      if (f == "back") back = true;
      else if (f == "case") matchCase = true;
      else return *ok = false, "wspage find \"TEXT\" [back] [case]";
    }
    return "found " + std::to_string(page->Find(text, !back, matchCase)) + "\n";
  }
  *ok = false;
  return "wspage dump|select N|expand N|collapse N|command ID|find \"TEXT\" [back] [case]";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t DebWsPageAction(const char* action, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CDebCore* core = GetDebCore();
  auto* page = core ? dynamic_cast<CDebLoadModulePage*>(core->debTreePage.Page(0)) : nullptr;
  if (!page || !page->Tree()) {
    wsCopyOut("no workspace page", out, size);
    return -1;
  }
  bool ok = true;
  const std::string text = wsAct(page, action ? action : "", &ok);
  wsCopyOut(text, out, size);
  return ok ? 0 : -1;
}

// 1 from a run's start until the module answered its end (the windows show
// the stop), for the probe's wait.
extern "C" __attribute__((visibility("default"))) int32_t DebRunPending() {
  CDebCore* core = GetDebCore();
  return core && (core->IsExecuting() || core->GetExecutingFlag()) ? 1 : 0;
}
