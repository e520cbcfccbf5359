// The probe's entry over the object window: its list, selector and menu as
// text, a kind chosen, a row selected or double clicked, a menu command as
// chosen, and the kernel reads the window made.
#include <QHeaderView>
#include <QTreeWidget>

#include <cstdlib>
#include <string>

#include "../../core/exports/src/module_state.h"
#include "kzdbgui/objwnd.h"
#include "view_probe.h"

#define DBG_PROBE extern "C" __attribute__((visibility("default")))

using dbgprobe::CopyOut;

// request: "dump", "kinds", "kind N", "select R", "dblclick R|below|above",
// "menu", "command ID", "reads", "widths"; 0 and the lines, or -1 and the reason.
DBG_PROBE int32_t DebRtos(const char* request, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  CObjView* v = OpenObjView();
  if (!v) return CopyOut("the object window is not open", out, size), -1;
  const std::string r = request ? request : "";
  const size_t blank = r.find(' ');
  const std::string verb = r.substr(0, blank), arg = blank == std::string::npos ? "" : r.substr(blank + 1);
  const long n = std::strtol(arg.c_str(), nullptr, 0);
  std::string text;
  if (verb == "dump") {
    text = v->DumpText();
  } else if (verb == "widths") {
    // Each column's width beside what its heading needs.
    for (int i = 0; i < v->m_list->columnCount(); ++i)
      text += "column " + std::to_string(i) + " width " + std::to_string(v->m_list->columnWidth(i)) + " needs " +
              std::to_string(v->m_list->header()->fontMetrics().horizontalAdvance(v->m_list->headerItem()->text(i))) +
              " \"" +
              v->m_list->headerItem()->text(i).toStdString() + "\"\n";
  } else if (verb == "kinds") {
    text = v->KindsText();
  } else if (verb == "kind" && !arg.empty()) {
    v->ChooseKind(int(n));
  } else if (verb == "select" && !arg.empty()) {
    if (n < 0 || n >= v->m_list->topLevelItemCount()) return CopyOut("no row " + arg, out, size), -1;
    v->m_list->setCurrentItem(v->m_list->topLevelItem(int(n)));
  } else if (verb == "dblclick" && !arg.empty()) {
    CObjListCtrl* l = v->m_list;
    QPoint at;
    if (arg == "below") {
      at = QPoint(5, l->viewport()->height() - 2);
    } else if (arg == "above") {
      at = QPoint(5, -4);  // on the header, above the first row
    } else {
      if (n < 0 || n >= l->topLevelItemCount()) return CopyOut("no row " + arg, out, size), -1;
      at = l->visualItemRect(l->topLevelItem(int(n))).center();
    }
    l->OnLButtonDblClk(at);
  } else if (verb == "menu") {
    text = v->MenuText();
  } else if (verb == "command" && !arg.empty()) {
    const uint32_t id = uint32_t(n);
    if (v->CommandEnabled(id) == 0) {
      text = "greyed\n";
    } else if (CCmnFrame* f = FrameOfView(v)) {
      f->OnCommand(id);
    }
  } else if (verb == "reads") {
    text = "reads";
    for (const auto& [name, count] : v->kernel.Take()) text += " " + name + "=" + std::to_string(count);
    text += "\n";
  } else {
    return CopyOut("rtos dump|kinds|kind N|select R|dblclick R|below|above|menu|command ID|reads", out, size), -1;
  }
  CopyOut(text, out, size);
  return 0;
}
