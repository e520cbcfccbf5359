// Numeric command ids on menu items and toolbar buttons, routed through a
// chain of command targets (the first that takes a command has handled it),
// and the update-UI passes that set enable, check and text before a menu
// opens and, for the toolbars, while the event loop idles after something
// that may have changed a command's state.
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QObject;
class QToolBar;

namespace kzui {

// Notification codes of on_cmd_msg.
inline constexpr int32_t kCnCommand = 0;
inline constexpr int32_t kCnUpdateCommandUi = -1;

// The state an update handler gives a command.
class CmdUI {
 public:
  explicit CmdUI(uint32_t id, bool text_wanted = true) : id_(id), text_wanted_(text_wanted) {}
  uint32_t id() const { return id_; }
  // Whether the pass shows a text (a menu item): a toolbar pass takes
  // only enable and check, so an update may spare making the text.
  bool text_wanted() const { return text_wanted_; }
  void enable(bool on = true) { enabled_ = on; }
  // 0 unchecked, 1 checked, 2 indeterminate.
  void set_check(int state = 1) { check_ = state; }
  void set_text(const QString& text) { text_ = text; }

  bool enabled() const { return enabled_; }
  int check() const { return check_; }
  const std::optional<QString>& text() const { return text_; }

 private:
  uint32_t id_;
  bool text_wanted_;
  bool enabled_ = true;
  int check_ = 0;
  std::optional<QString> text_;
};

// Set by a target asked whether it would handle a command (probe only).
struct HandlerInfo {
  bool found = false;
};

// Something that takes commands. on_cmd_msg(id, code, extra, info):
// code kCnCommand runs the command (with info non-null it only answers
// whether it would); code kCnUpdateCommandUi fills the CmdUI that extra
// points to. Returns true when it took the message.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual bool on_cmd_msg(uint32_t id, int32_t code, void* extra, HandlerInfo* info) = 0;
};

// A command map: handlers and update handlers by id or id range.
class CommandMap : public CommandTarget {
 public:
  void on(uint32_t id, std::function<void()> handler);
  void on_range(uint32_t first, uint32_t last, std::function<void(uint32_t)> handler);
  void on_update(uint32_t id, std::function<void(CmdUI&)> update);
  void on_update_range(uint32_t first, uint32_t last, std::function<void(CmdUI&)> update);
  bool on_cmd_msg(uint32_t id, int32_t code, void* extra, HandlerInfo* info) override;

 private:
  struct Range {
    uint32_t first, last;
    std::function<void(uint32_t)> handler;
    std::function<void(CmdUI&)> update;
  };
  std::unordered_map<uint32_t, std::function<void()>> handlers_;
  std::unordered_map<uint32_t, std::function<void(CmdUI&)>> updates_;
  std::vector<Range> ranges_;
};

// The routing chain: targets asked in order, the first taker wins.
class CommandRouter : public CommandTarget {
 public:
  void append(CommandTarget* target);
  void prepend(CommandTarget* target);
  void remove(CommandTarget* target);
  bool on_cmd_msg(uint32_t id, int32_t code, void* extra, HandlerInfo* info) override;

  // Runs command id; false when no target took it.
  bool execute(uint32_t id);
  // The update state of id: from the first target that takes the update;
  // when none does, enabled exactly when some target handles the command
  // (with the automatic disabling off a menu's item is enabled all the
  // same; the toolbars' pass is not affected).
  // text_wanted false tells the updates that no text is shown.
  CmdUI query(uint32_t id, bool text_wanted = true);

  // The automatic disabling of menu items whose command no target handles
  // (on by default); a window may switch it off while its menu is open.
  void set_auto_disable(bool on) { auto_disable_ = on; }
  bool auto_disable() const { return auto_disable_; }

 private:
  std::vector<CommandTarget*> chain_;
  bool auto_disable_ = true;
};

// Switches a router's automatic disabling off for its lifetime and puts
// the earlier setting back.
class AutoDisableOff {
 public:
  explicit AutoDisableOff(CommandRouter& router) : router_(router), was_(router.auto_disable()) {
    router_.set_auto_disable(false);
  }
  ~AutoDisableOff() { router_.set_auto_disable(was_); }
  AutoDisableOff(const AutoDisableOff&) = delete;
  AutoDisableOff& operator=(const AutoDisableOff&) = delete;

 private:
  CommandRouter& router_;
  bool was_;
};

// The command id an action carries (0 when none).
uint32_t command_id(const QAction* action);

// Actions that carry command ids, on menus and toolbars, bound to a router:
// a triggered action runs its command; update() passes apply the router's
// answers to every action of an id (menu items take enable, check and text,
// toolbar buttons enable and check).
class CommandBinder {
 public:
  explicit CommandBinder(CommandRouter& router);
  ~CommandBinder();
  CommandBinder(const CommandBinder&) = delete;
  CommandBinder& operator=(const CommandBinder&) = delete;

  // A menu item with a command id; its menu is updated before it opens.
  QAction* add_menu_item(QMenu* menu, uint32_t id, const QString& text);
  // A toolbar button with a command id; toolbars are updated on the idle pass.
  QAction* add_tool_button(QToolBar* bar, uint32_t id, const QString& tip);
  // Binds an action made elsewhere; menu items take the text of updates.
  void bind(QAction* action, uint32_t id, bool menu_item);
  // Connects a menu so that it is updated before it opens.
  void watch_menu(QMenu* menu);

  // Update passes: one menu, every toolbar button, everything.
  void update_menu(QMenu* menu);
  void update_toolbars();
  void update_all();
  // Runs update_toolbars while the event loop idles after something that
  // may have changed a command's state: input, focus, a window activated,
  // shown or hidden, a command run, an application timer, a queued call or
  // posted event of the program's own, a socket's activity. The pass comes
  // interval_ms after the first of them, so a burst costs one pass; while
  // nothing happens no pass runs and no timer wakes the program.
  void start_idle_updates(QObject* owner, int interval_ms = 200);
  // Whether an idle pass is due, and the idle passes run so far.
  bool idle_update_due() const;
  uint64_t idle_passes() const { return idle_passes_; }
  // What made the due pass due ("event TYPE CLASS [NAME]", or "command" for
  // a command run or the start), for the probes; "" when none is due.
  std::string idle_cause() const;

  // Hovered actions report the prompt of their command (first line of its
  // string) to this sink; the frame shows it in status pane 0.
  void set_prompt_sink(std::function<void(uint32_t id)> sink) { prompt_ = std::move(sink); }

  std::vector<QAction*> actions(uint32_t id) const;
  CommandRouter& router() { return router_; }

 private:
  struct Bound {
    QAction* action;
    bool menu_item;
  };
  void apply(const CmdUI& ui, const Bound& bound);
  void forget(QAction* action);
  CommandRouter& router_;
  std::map<uint32_t, std::vector<Bound>> bound_;
  std::vector<uint32_t> toolbar_ids_;
  bool toolbar_ids_dirty_ = true;
  std::function<void(uint32_t)> prompt_;
  void note_change();
  QPointer<QTimer> idle_;  // single shot, made with its owner and deleted with it
  std::unique_ptr<QObject> watch_;  // the application's event filter for it
  uint64_t idle_passes_ = 0;
  std::string idle_cause_;
  std::unique_ptr<QObject> context_;  // owns the connections of the binder
};

}  // namespace kzui
