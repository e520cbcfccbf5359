// The add-in frame that the IDE add-ins share: the module state switch
// (the add-in's string table around its exports, the host's around calls
// into other modules), the hidden command window (an invisible child of
// the main frame, id 10000) whose command map answers OnCmdMsg, the menu
// that SetCustomizeMenu appends to a top-level popup, and the trace
// channel to a same-user endpoint of class "__YiDmpWin".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzipc/bus.h"
#include "kzui/commands.h"
#include "kzui/strings.h"

class QMenu;
class QWidget;

namespace kzaddin {

// A module's two string tables, loaded from the tool root's lib/strings
// (a table that cannot be read stays empty).
kzui::ModuleStrings loaded_strings(const std::string& module);

// Entered by every export: the add-in's table becomes current; the table
// that was current (the host's) is what HostScope gives back to calls out.
class ModuleScope {
 public:
  explicit ModuleScope(const kzui::ModuleStrings& strings);
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  const kzui::StringTable* host_before_;
  const kzui::StringTable* outer_;
  kzui::ResourceScope scope_;
};

// Around a call into cmnmod, prjmod or dbgmod: the host's table.
class HostScope {
 public:
  HostScope();
  ~HostScope();
  HostScope(const HostScope&) = delete;
  HostScope& operator=(const HostScope&) = delete;

 private:
  std::optional<kzui::ResourceScope> scope_;
};

// One line of a menu resource: depth (0 the popup itself), command id, text.
// A line with id 0 and a text opens a popup; with no text it is a separator.
struct MenuLine {
  int depth;
  uint32_t id;
  const char* text;
};

class AddinWindow {
 public:
  static constexpr int kChildId = 10000;
  AddinWindow();
  ~AddinWindow();
  AddinWindow(const AddinWindow&) = delete;
  AddinWindow& operator=(const AddinWindow&) = delete;

  // The invisible child of the main frame; false without a main frame.
  bool create();
  QWidget* widget() const;
  kzui::CommandMap& commands() { return commands_; }
  // The export's routing: update (extra a CmdUI), a probe (info) or the
  // command itself; nonzero when the map took it.
  int32_t on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info);

  // Appends the first popup of lines (its items under its own title) to
  // top-level popup `position` of the main frame's menu bar; a separator
  // goes in front on the first call only. False without a main frame or
  // without that popup.
  bool customise_menu(int position, const std::vector<MenuLine>& lines);
  int menu_calls() const { return menu_calls_; }

 private:
  kzui::CommandMap commands_;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int menu_calls_ = 0;
};

// The trace channel: lines go to the first same-user endpoint of class
// "__YiDmpWin" found by find(), only while enabled.
class TraceChannel {
 public:
  static constexpr const char* kClass = "__YiDmpWin";
  void find(kzipc::Bus& bus, bool enabled);
  bool active() const { return endpoint_.has_value(); }
  void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  kzipc::Bus* bus_ = nullptr;
  std::optional<kzipc::Endpoint> endpoint_;
};

}  // namespace kzaddin
