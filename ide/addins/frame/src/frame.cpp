// The add-in frame: module state scopes, the hidden command window, the
// menu insertion and the trace channel.
#include "kzaddin/frame.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>

#include <cstdarg>
#include <cstdio>

#include "kzui/dialog.h"
#include "kzui/frame.h"

namespace kzaddin {

namespace {
// The host's table while an export runs (exports nest: a call out may come
// back into the add-in).
thread_local const kzui::StringTable* t_host = nullptr;
}  // namespace

kzui::ModuleStrings loaded_strings(const std::string& module) {
  kzui::ModuleStrings m(module);
  std::string error;
  m.load(std::string(), &error);
  return m;
}

ModuleScope::ModuleScope(const kzui::ModuleStrings& strings)
    : host_before_(t_host), outer_(kzui::current_string_table()), scope_(strings.current()) {
  // What was current on entry is the caller's (the host's) state.
  t_host = outer_;
}

ModuleScope::~ModuleScope() { t_host = host_before_; }

HostScope::HostScope() {
  if (t_host) scope_.emplace(*t_host);
}
HostScope::~HostScope() = default;

struct AddinWindow::Impl {
  QPointer<QWidget> window;
  QPointer<QMenu> menu;  // the first popup of the menu, once made
};

AddinWindow::AddinWindow() : impl_(std::make_unique<Impl>()) {}
AddinWindow::~AddinWindow() { delete impl_->window.data(); }

bool AddinWindow::create() {
  kzui::MainFrame* frame;
  {
    HostScope host;
    frame = kzui::main_frame();
  }
  if (!frame) return false;
  auto* w = new QWidget(frame);
  w->setObjectName(QString::number(kChildId));
  kzui::set_control_id(w, kChildId);
  w->setGeometry(0, 0, 0, 0);
  w->hide();
  impl_->window = w;
  return true;
}

QWidget* AddinWindow::widget() const { return impl_->window.data(); }

int32_t AddinWindow::on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  return commands_.on_cmd_msg(id, code, extra, static_cast<kzui::HandlerInfo*>(info)) ? 1 : 0;
}

bool AddinWindow::customise_menu(int position, const std::vector<MenuLine>& lines) {
  kzui::MainFrame* frame;
  {
    HostScope host;
    frame = kzui::main_frame();
  }
  if (!frame || lines.empty()) return false;
  const QList<QAction*> tops = frame->menuBar()->actions();
  if (position >= tops.size() || !tops[position]->menu()) return false;
  QMenu* target = tops[position]->menu();
  if (menu_calls_++ == 0) target->addSeparator();
  // Depth 0 is the popup's own title; deeper lines nest under the last
  // popup of the depth above.
  QMenu* popup = target->addMenu(QString::fromUtf8(lines[0].text));
  frame->commands().watch_menu(popup);
  std::vector<QMenu*> at_depth{popup};
  for (size_t i = 1; i < lines.size(); ++i) {
    const MenuLine& l = lines[i];
    if (l.depth <= 0) break;  // a second top-level popup is never inserted
    if (static_cast<size_t>(l.depth) > at_depth.size()) continue;
    QMenu* parent = at_depth[static_cast<size_t>(l.depth) - 1];
    at_depth.resize(static_cast<size_t>(l.depth));
    if (l.id == 0 && l.text) {
      QMenu* m = parent->addMenu(QString::fromUtf8(l.text));
      frame->commands().watch_menu(m);
      at_depth.push_back(m);
    } else if (l.id == 0) {
      parent->addSeparator();
    } else {
      frame->commands().add_menu_item(parent, l.id, QString::fromUtf8(l.text));
    }
  }
  if (!impl_->menu) impl_->menu = popup;
  frame->menuBar()->update();
  return true;
}

void TraceChannel::find(kzipc::Bus& bus, bool enabled) {
  bus_ = &bus;
  endpoint_.reset();
  if (!enabled || !bus.usable()) return;
  std::vector<kzipc::Endpoint> found = bus.find(kClass);
  if (!found.empty()) endpoint_ = found.front();
}

void TraceChannel::line(const char* format, ...) {
  if (!endpoint_ || !bus_) return;
  char text[2048];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (n <= 0) return;
  bus_->send(*endpoint_, 0, std::string(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1));
}

}  // namespace kzaddin
