// The main object's message map in the IDE: a kzui::CommandMap of the 187
// command handlers, the two bar toggles and the twelve update ranges, the
// flag register notification, the debug tool bar (2011) and the flag bar
// (2188); OnCmdMsg routes the host's command messages into it. The update
// handlers apply the rules of cmdstate.cpp to the command-UI object, the
// debugger's popups and the item texts (with their key texts).
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>
#include <cstring>
#include <memory>

#include "../core/exports/src/module_state.h"
#include "cmdstate.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/module_wrap.h"
#include "kzdbgmod/command_table.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "../core/exports/src/core_ops.h"
#include "kzdbg/engine.h"
#include "kzsys/text.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "kzui/strings.h"

namespace dbgmod {

QString UpdateMenuItemKeyText(uint32_t id, const QString& text);
void EnsureDebugBars();

namespace {

constexpr uint32_t kToolBarId = 2011, kFlagBarId = 2188;

QString utf8(const char* text) { return QString::fromUtf8(text); }
QString moduleText(uint32_t id) {
  std::string out;
  const std::string t = ModuleText(id);
  return QString::fromStdString(kzsys::sjis_to_utf8(t, out) ? out : t);
}

kzui::MainFrame* frame() { return QApplication::instance() ? kzui::main_frame() : nullptr; }
QToolBar* bar(uint32_t id) {
  kzui::MainFrame* f = frame();
  return f ? f->toolbar(id) : nullptr;
}

// Our own 16 x 15 button images: a small glyph per command.
QPixmap buttonImage(uint32_t id) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor ink(0, 0, 128), red(192, 0, 0), green(0, 128, 0);
  auto arrow = [&](int x, QColor c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPoint tri[3] = {QPoint(x, 3), QPoint(x, 11), QPoint(x + 5, 7)};
    p.drawPolygon(tri, 3);
  };
  auto lines = [&](int n) {
    p.setPen(ink);
    for (int i = 0; i < n; ++i) p.drawLine(2, 3 + 3 * i, 13, 3 + 3 * i);
  };
  switch (id) {
    case 35550: arrow(5, green); break;
    case 35552: arrow(2, green); p.setPen(ink); p.drawLine(10, 3, 10, 12); p.drawLine(10, 12, 13, 12); break;
    case 35554: arrow(2, green); p.setPen(ink); p.drawArc(7, 2, 7, 8, 0, 180 * 16); break;
    case 35556: arrow(8, green); p.setPen(ink); p.drawLine(3, 12, 3, 3); p.drawLine(3, 3, 7, 3); break;
    case 35558: arrow(2, green); p.setPen(ink); p.drawLine(11, 2, 11, 12); p.drawLine(9, 2, 13, 2); p.drawLine(9, 12, 13, 12); break;
    case 35571: p.setPen(QPen(red, 2)); p.drawArc(3, 2, 10, 10, 60 * 16, 300 * 16); break;
    case 35570: p.fillRect(4, 3, 8, 8, red); break;
    case 35567: p.setPen(Qt::NoPen); p.setBrush(red); p.drawEllipse(3, 2, 10, 10); break;
    case 35581: p.setPen(QPen(red, 2)); p.setBrush(Qt::NoBrush); p.drawEllipse(3, 2, 10, 10); break;
    case 35410: p.setPen(ink); p.drawRect(2, 2, 11, 10); p.drawText(QRect(2, 2, 12, 11), Qt::AlignCenter, "R"); break;
    case 35436: p.setPen(ink); p.drawRect(2, 2, 11, 10); p.drawText(QRect(2, 2, 12, 11), Qt::AlignCenter, "W"); break;
    case 35421: p.setPen(ink); p.drawRect(2, 2, 11, 10); lines(3); break;
    case 35401: lines(4); arrow(1, green); break;
    default: p.setPen(ink); p.drawRect(2, 2, 11, 10); break;
  }
  return pm;
}

// The popup at the customize position of the category, or null. A
// maximised child window adds no entry in front of the host's menus (its
// buttons sit in the menu bar's corner), so the position needs no offset:
// one added would reach the next menu (the Project menu's Configuration
// greyed, the View menu's Watch never enabled).
QMenu* categoryPopup(int category) {
  kzui::MainFrame* f = frame();
  CDebCore* core = Core();
  if (!f || !core) return nullptr;
  const int pos = core->customizePositions[category];
  if (pos < 0) return nullptr;
  const QList<QAction*> tops = f->menuBar()->actions();
  return pos < tops.size() ? tops[pos]->menu() : nullptr;
}

void applyPopup(const PopupChange& c) {
  QMenu* menu = categoryPopup(c.category);
  if (!menu) return;
  const QList<QAction*> items = menu->actions();
  if (c.position < items.size()) items[c.position]->setEnabled(c.enabled);
}

// The item's own text (up to its first tab): the menu's, else the table's.
QString itemText(uint32_t id) {
  if (kzui::MainFrame* f = frame())
    for (QAction* a : f->commands().actions(id))
      if (qobject_cast<QMenu*>(a->parent()) && !a->text().isEmpty()) {
        const QString t = a->text();
        return t.left(t.indexOf('\t') < 0 ? t.size() : t.indexOf('\t'));
      }
  for (uint32_t menu : {2012u, 2013u, 2014u, 2015u})
    for (const DebMenuRow& r : DebMenuRows(menu))
      if (r.id == id) return utf8(State().english ? r.en : r.ja);
  return QString();
}

bool barVisible(uint32_t id) {
  QToolBar* b = bar(id);
  return b && b->isVisible();
}

void onUpdate(kzui::CmdUI& ui) {
  const uint32_t id = ui.id();
  UpdateInputs in;
  if (UpdateHandlerOf(id) == UpdateHandler::Bar) {
    in.barVisible[0] = barVisible(kToolBarId);
    in.barVisible[1] = barVisible(kFlagBarId);
    const UpdateResult r = UpdateCommand(id, in);
    if (r.checked >= 0) ui.set_check(r.checked);
    return;
  }
  ExportGuard guard;
  in = CollectUpdateInputs();
  const UpdateResult r = UpdateCommand(id, in);
  if (r.clearErrors) ErrorClear();
  for (const PopupChange& c : r.popups) applyPopup(c);
  if (r.enabled >= 0) ui.enable(r.enabled != 0);
  if (r.checked >= 0) ui.set_check(r.checked);
  // A changed text reaches its menu through the action: the menu bar is
  // not repainted on every pass (with a maximised window the bar holds the
  // window's controls, laid out again by each repaint). A toolbar pass
  // shows no text: its key text is not looked up.
  if (r.refreshText && ui.text_wanted()) {
    const QString base = r.text ? moduleText(uint32_t(r.text)) : itemText(id);
    if (!base.isEmpty()) ui.set_text(UpdateMenuItemKeyText(id, base));
  }
}

std::unique_ptr<kzui::CommandMap> g_map;

// The module's place in the framework's resource chain: the status-bar
// prompts of its commands (the first line of their texts, in the language
// InitDLL chose) for the frame's look-up, as the module has no prompt entry.
QString commandPrompt(uint32_t id) {
  if (id < 35200 || id > 35810) return QString();
  QString text = QString::fromStdString(ModuleTableText(id));
  text.replace(QLatin1String("\\n"), QLatin1String("\n"));
  return text;
}
const kzui::ResourceChainEntry g_prompts(&commandPrompt);

}  // namespace

QString UpdateMenuItemKeyText(uint32_t id, const QString& text) {
  QString base = text.left(text.indexOf('\t') < 0 ? text.size() : text.indexOf('\t'));
  char key[260] = "";
  if (CmnWrap().YciFrmGetDefineKeyString(id, key) && key[0]) {
    std::string out;
    base += "\t" + QString::fromStdString(kzsys::sjis_to_utf8(key, out) ? out : std::string(key));
  }
  return base;
}

int GetMenuItemText(QMenu* menu, uint32_t item, QString* text, bool byPosition) {
  text->clear();
  if (!menu) return 0;
  QAction* found = nullptr;
  const QList<QAction*> items = menu->actions();
  if (byPosition) {
    if (item < uint32_t(items.size())) found = items[int(item)];
  } else {
    for (QAction* a : items)
      if (kzui::command_id(a) == item) found = a;
  }
  if (!found || found->text().isEmpty()) return 0;
  *text = found->text();
  return int(text->size());
}

bool OnToggleBar(uint32_t id) {
  if (id != 35493 && id != 35494) return false;
  QToolBar* b = bar(id == 35493 ? kToolBarId : kFlagBarId);
  if (!b) EnsureDebugBars(), b = bar(id == 35493 ? kToolBarId : kFlagBarId);
  if (b) b->setVisible(!b->isVisible());
  return true;
}

void EnsureDebugBars() {
  kzui::MainFrame* f = frame();
  if (!f || f->toolbar(kToolBarId)) return;
  QToolBar* tools = f->add_toolbar(kToolBarId, State().english ? "Debug" : QString::fromUtf8("ﾃﾞﾊﾞｯｸﾞ"));
  tools->setIconSize(QSize(16, 15));
  for (const DebBarRow& r : DebBarRows(kToolBarId)) {
    if (r.id == 0) {
      tools->addSeparator();
      continue;
    }
    QString tip;
    for (const DebStringRow& s : DebCommandStrings())
      if (s.id == r.id) {
        const QString t = utf8(State().english ? s.en : s.ja);
        tip = t.mid(t.indexOf('\n') + 1);
      }
    QAction* a = f->commands().add_tool_button(tools, r.id, tip);
    a->setIcon(QIcon(buttonImage(r.id)));
  }
  QToolBar* flags = f->add_toolbar(kFlagBarId, State().english ? "Flags" : QString::fromUtf8("ﾌﾗｸﾞ"));
  for (const DebBarRow& r : DebBarRows(kFlagBarId)) {
    QAction* a = f->commands().add_tool_button(flags, r.id, utf8(r.label));
    a->setText(utf8(r.label));
    a->setCheckable(true);
  }
  // The bars' buttons follow the command state while the IDE idles.
  f->commands().start_idle_updates(tools, 200);
}

kzui::CommandMap& DebugCommandMap() {
  if (g_map) return *g_map;
  g_map = std::make_unique<kzui::CommandMap>();
  for (const MapEntry& e : MessageMap()) {
    switch (e.kind) {
      case MapEntryKind::Command: {
        const DebCommandRow* row = DebCommandFind(e.first);
        g_map->on(e.first, [row] { DebCommandHandle(*row); });
        break;
      }
      case MapEntryKind::BarToggle:
        g_map->on(e.first, [id = e.first] { OnToggleBar(id); });
        break;
      case MapEntryKind::Notification:
        break;
      case MapEntryKind::Update:
        g_map->on_update_range(e.first, e.last, onUpdate);
        break;
    }
  }
  return *g_map;
}

// The flag register choice: the analysis windows' operation (nothing),
// then the pending errors. The flag bar has no control of this id.
void OnFlagRegisterChange() {
  ExportGuard guard;
  ErrorsShow();
}

}  // namespace dbgmod

// The framework's routing: commands (code 0), the update pass (-1) and
// control notifications (code 1, the flag register choice).
extern "C" int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  if (code == 1) {
    if (id != 35499) return 0;
    if (!info) dbgmod::OnFlagRegisterChange();
    return 1;
  }
  if (code == kzui::kCnUpdateCommandUi && !extra) return 0;
  // A command goes to the focused workspace page first.
  if (code == kzui::kCnCommand && !info) {
    CDebCore* core = GetDebCore();
    if (core && core->debTreePage.OnCommand(id)) return 1;
  }
  return dbgmod::DebugCommandMap().on_cmd_msg(id, code, extra, static_cast<kzui::HandlerInfo*>(info)) ? 1 : 0;
}
