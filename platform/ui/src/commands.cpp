// Command maps, the routing chain and the update-UI passes.
#include "kzui/commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionEvent>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <unordered_map>

#include "kzui/helpers.h"
#include "kzui/thread.h"
#include "handover.h"

namespace kzui {

namespace {
constexpr const char* kIdProperty = "kzCommandId";
}  // namespace

namespace {

// The binder's context object, which owns its connections, also watches
// its toolbar buttons. A button refreshes itself whole from its action on
// every change of the action; during an update pass the changes are held
// back and each button changed is refreshed once at the end, so that an
// action whose state and check both change costs one refresh.
class BinderContext : public QObject {
 public:
  void watch(QToolButton* button) { button->installEventFilter(this); }
  void begin() { ++depth_; }
  void end() {
    if (--depth_ > 0) return;
    auto held = std::move(held_);
    held_.clear();
    seen_.clear();
    for (const QPointer<QToolButton>& b : held) {
      if (!b || !b->defaultAction()) continue;
      QActionEvent e(QEvent::ActionChanged, b->defaultAction());
      QCoreApplication::sendEvent(b, &e);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    detail::taken_over(event);  // a worker's wake-up is read here before its receiver has it
    if (depth_ == 0 || event->type() != QEvent::ActionChanged) return false;
    auto* button = static_cast<QToolButton*>(watched);
    if (static_cast<QActionEvent*>(event)->action() != button->defaultAction()) return false;
    // A button made during the pass at the address of one deleted in it
    // is held as a button of its own.
    const auto [it, added] = seen_.emplace(button, held_.size());
    if (added || !held_[it->second]) {
      it->second = held_.size();
      held_.emplace_back(button);
    }
    return true;
  }

 private:
  int depth_ = 0;
  std::vector<QPointer<QToolButton>> held_;
  std::unordered_map<QObject*, size_t> seen_;  // index in held_
};

// Whether an event may change a command's state: input (a mouse move only
// while a button is held, a drag), focus, a window activated, shown, hidden
// or closed, an application timer (a QTimer or a single shot, not a
// widget's own such as a caret's blink), a queued call, a socket's activity
// or an event type of the program's own (the worker threads' wake-ups).
// Paints, layouts, hovers, animations and the action changes an update
// pass makes itself are not.
bool may_change_commands(const QObject* receiver, const QEvent* e) {
  switch (e->type()) {
    case QEvent::Drop:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::SockAct:
    case QEvent::SockClose:
      return true;
    case QEvent::MetaCall:
      // An animation's frames are drawing only.
      return !receiver->inherits("QAnimationTimer") && !receiver->inherits("QUnifiedTimer");
    case QEvent::MouseMove:
      return static_cast<const QMouseEvent*>(e)->buttons() != Qt::NoButton;
    case QEvent::Timer:
      return qobject_cast<const QTimer*>(receiver) || receiver->inherits("QSingleShotTimer");
    default:
      return is_input_event(e->type()) || (e->type() >= QEvent::User && e->type() <= QEvent::MaxUser);
  }
}

// Watches the application's events for the idle pass: the first event that
// may change a command's state starts the pass's single-shot timer. Events
// delivered during the pass are its own.
class IdleWatch : public QObject {
 public:
  explicit IdleWatch(std::function<void(const QObject*, const QEvent*)> noted) : noted_(std::move(noted)) {}
  void set_timer(QTimer* timer) { timer_ = timer; }
  void begin() { ++depth_; }
  void end() { --depth_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    detail::taken_over(event);  // a worker's wake-up is read here before its receiver has it
    if (depth_ == 0 && watched != timer_ && may_change_commands(watched, event)) noted_(watched, event);
    return false;
  }

 private:
  std::function<void(const QObject*, const QEvent*)> noted_;
  QPointer<QTimer> timer_;
  int depth_ = 0;
};

// An update pass holds the refreshes of the buttons back until it ends.
class PassScope {
 public:
  explicit PassScope(QObject* context) : context_(static_cast<BinderContext*>(context)) { context_->begin(); }
  ~PassScope() { context_->end(); }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  BinderContext* context_;
};

// A button outside any group looks through every button of its parent each
// time it is unchecked (the exclusive check Qt makes for grouped buttons);
// a group of its own, not exclusive, answers that at once and changes
// nothing else. The toolbar's buttons then cost an unchecked state what a
// checked one costs.
void watch_buttons(QAction* action, QObject* context) {
  for (QObject* o : action->associatedObjects()) {
    auto* bar = qobject_cast<QToolBar*>(o);
    if (!bar) continue;
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!button) continue;
    if (!button->property("kzWatched").toBool()) {
      button->setProperty("kzWatched", true);
      static_cast<BinderContext*>(context)->watch(button);
    }
    if (button->group() || button->autoExclusive()) continue;
    auto* group = new QButtonGroup(button);
    group->setExclusive(false);
    group->addButton(button);
  }
}

}  // namespace

void CommandMap::on(uint32_t id, std::function<void()> handler) { handlers_[id] = std::move(handler); }

void CommandMap::on_range(uint32_t first, uint32_t last, std::function<void(uint32_t)> handler) {
  ranges_.push_back({first, last, std::move(handler), nullptr});
}

void CommandMap::on_update(uint32_t id, std::function<void(CmdUI&)> update) { updates_[id] = std::move(update); }

void CommandMap::on_update_range(uint32_t first, uint32_t last, std::function<void(CmdUI&)> update) {
  ranges_.push_back({first, last, nullptr, std::move(update)});
}

bool CommandMap::on_cmd_msg(uint32_t id, int32_t code, void* extra, HandlerInfo* info) {
  if (code == kCnCommand) {
    const auto it = handlers_.find(id);
    const std::function<void()>* one = it != handlers_.end() ? &it->second : nullptr;
    const Range* range = nullptr;
    if (one == nullptr)
      for (const Range& r : ranges_)
        if (r.handler && id >= r.first && id <= r.last) {
          range = &r;
          break;
        }
    if (one == nullptr && range == nullptr) return false;
    if (info) {
      info->found = true;
      return true;
    }
    if (one)
      (*one)();
    else
      range->handler(id);
    return true;
  }
  if (code == kCnUpdateCommandUi) {
    auto* ui = static_cast<CmdUI*>(extra);
    if (const auto it = updates_.find(id); it != updates_.end()) {
      if (ui) it->second(*ui);
      return true;
    }
    for (const Range& r : ranges_)
      if (r.update && id >= r.first && id <= r.last) {
        if (ui) r.update(*ui);
        return true;
      }
  }
  return false;
}

void CommandRouter::append(CommandTarget* target) { chain_.push_back(target); }
void CommandRouter::prepend(CommandTarget* target) { chain_.insert(chain_.begin(), target); }
void CommandRouter::remove(CommandTarget* target) {
  chain_.erase(std::remove(chain_.begin(), chain_.end(), target), chain_.end());
}

bool CommandRouter::on_cmd_msg(uint32_t id, int32_t code, void* extra, HandlerInfo* info) {
  // A copy: a handler may change the chain (a view closing itself). A
  // short chain is copied onto the stack, spared an allocation per query.
  constexpr size_t kShort = 16;
  if (chain_.size() <= kShort) {
    CommandTarget* chain[kShort];
    const size_t n = chain_.size();
    std::copy(chain_.begin(), chain_.end(), chain);
    for (size_t i = 0; i < n; ++i)
      if (chain[i]->on_cmd_msg(id, code, extra, info)) return true;
    return false;
  }
  const auto chain = chain_;
  for (CommandTarget* t : chain)
    if (t->on_cmd_msg(id, code, extra, info)) return true;
  return false;
}

bool CommandRouter::execute(uint32_t id) {
  KZUI_ASSERT_UI_THREAD();
  return on_cmd_msg(id, kCnCommand, nullptr, nullptr);
}

CmdUI CommandRouter::query(uint32_t id, bool text_wanted) {
  CmdUI ui(id, text_wanted);
  // The toolbars' pass (no text) disables such a command always.
  if (!on_cmd_msg(id, kCnUpdateCommandUi, &ui, nullptr) && (auto_disable_ || !text_wanted)) {
    HandlerInfo info;
    on_cmd_msg(id, kCnCommand, nullptr, &info);
    ui.enable(info.found);
  }
  return ui;
}

uint32_t command_id(const QAction* action) {
  return action ? action->property(kIdProperty).toUInt() : 0;
}

CommandBinder::CommandBinder(CommandRouter& router) : router_(router), context_(std::make_unique<BinderContext>()) {}

CommandBinder::~CommandBinder() = default;

void CommandBinder::bind(QAction* action, uint32_t id, bool menu_item) {
  KZUI_ASSERT_UI_THREAD();
  action->setProperty(kIdProperty, id);
  bound_[id].push_back({action, menu_item});
  if (!menu_item) {
    toolbar_ids_dirty_ = true;
    watch_buttons(action, context_.get());
  }
  QObject::connect(action, &QAction::triggered, context_.get(), [this, id] {
    note_change();
    router_.execute(id);
  });
  QObject::connect(action, &QAction::hovered, context_.get(), [this, id] {
    if (prompt_) prompt_(id);
  });
  QObject::connect(action, &QObject::destroyed, context_.get(), [this, action] { forget(action); });
}

QAction* CommandBinder::add_menu_item(QMenu* menu, uint32_t id, const QString& text) {
  QAction* a = menu->addAction(text);
  bind(a, id, true);
  watch_menu(menu);
  return a;
}

QAction* CommandBinder::add_tool_button(QToolBar* bar, uint32_t id, const QString& tip) {
  QAction* a = bar->addAction(tip);
  a->setToolTip(tip);
  bind(a, id, false);
  return a;
}

void CommandBinder::watch_menu(QMenu* menu) {
  if (menu->property("kzWatched").toBool()) return;
  menu->setProperty("kzWatched", true);
  QObject::connect(menu, &QMenu::aboutToShow, context_.get(), [this, menu] { update_menu(menu); });
}

void CommandBinder::apply(const CmdUI& ui, const Bound& b) {
  QAction* a = b.action;
  if (a->isEnabled() != ui.enabled()) a->setEnabled(ui.enabled());
  const bool checkable = ui.check() != 0;
  if (checkable && !a->isCheckable()) a->setCheckable(true);
  if (a->isCheckable() && a->isChecked() != checkable) a->setChecked(checkable);
  if (b.menu_item && ui.text() && a->text() != *ui.text()) a->setText(*ui.text());
}

void CommandBinder::update_menu(QMenu* menu) {
  KZUI_ASSERT_UI_THREAD();
  const PassScope pass(context_.get());
  for (QAction* a : menu->actions()) {
    const uint32_t id = command_id(a);
    if (id == 0) continue;
    const CmdUI ui = router_.query(id);
    for (const Bound& b : bound_[id])
      if (b.action == a) apply(ui, b);
  }
}

void CommandBinder::update_toolbars() {
  KZUI_ASSERT_UI_THREAD();
  const PassScope pass(context_.get());
  if (toolbar_ids_dirty_) {
    toolbar_ids_.clear();
    for (const auto& [id, list] : bound_)
      if (std::any_of(list.begin(), list.end(), [](const Bound& b) { return !b.menu_item; }))
        toolbar_ids_.push_back(id);
    toolbar_ids_dirty_ = false;
  }
  for (const uint32_t id : toolbar_ids_) {
    const CmdUI ui = router_.query(id, false);
    for (const Bound& b : bound_[id])
      if (!b.menu_item) apply(ui, b);
  }
}

void CommandBinder::update_all() {
  KZUI_ASSERT_UI_THREAD();
  const PassScope pass(context_.get());
  for (const auto& [id, list] : bound_) {
    const CmdUI ui = router_.query(id);
    for (const Bound& b : list) apply(ui, b);
  }
}

void CommandBinder::start_idle_updates(QObject* owner, int interval_ms) {
  KZUI_ASSERT_UI_THREAD();
  if (!idle_) {
    idle_ = new QTimer(owner);
    idle_->setSingleShot(true);
    if (!watch_) {
      watch_ = std::make_unique<IdleWatch>([this](const QObject* receiver, const QEvent* e) {
        if (idle_ && !idle_->isActive())
          idle_cause_ = "event " + std::to_string(int(e->type())) + " " + receiver->metaObject()->className() +
                        (receiver->objectName().isEmpty() ? "" : " " + receiver->objectName().toStdString());
        note_change();
      });
      qApp->installEventFilter(watch_.get());
    }
    static_cast<IdleWatch*>(watch_.get())->set_timer(idle_);
    QObject::connect(idle_, &QTimer::timeout, context_.get(), [this] {
      auto* watch = static_cast<IdleWatch*>(watch_.get());
      idle_cause_.clear();
      watch->begin();
      update_toolbars();
      watch->end();
      ++idle_passes_;
    });
  }
  idle_->setInterval(interval_ms);
  // The state of the start itself is shown at the first idle.
  note_change();
}

void CommandBinder::note_change() {
  if (idle_ && !idle_->isActive()) {
    if (idle_cause_.empty()) idle_cause_ = "command";
    idle_->start();
  }
}

std::string CommandBinder::idle_cause() const { return idle_update_due() ? idle_cause_ : std::string(); }

bool CommandBinder::idle_update_due() const { return idle_ && idle_->isActive(); }

std::vector<QAction*> CommandBinder::actions(uint32_t id) const {
  std::vector<QAction*> out;
  if (const auto it = bound_.find(id); it != bound_.end())
    for (const Bound& b : it->second) out.push_back(b.action);
  return out;
}

void CommandBinder::forget(QAction* action) {
  for (auto it = bound_.begin(); it != bound_.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Bound& b) { return b.action == action; }),
               list.end());
    it = list.empty() ? bound_.erase(it) : std::next(it);
  }
  toolbar_ids_dirty_ = true;
}

}  // namespace kzui
