// The host window: main frame with an MDI area (tab mode), status panes by
// index, docks and toolbars with command-id buttons, and the bar layout kept
// in the profile as one binary value.
#pragma once

#include <QByteArray>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzui/commands.h"

class QDockWidget;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace kzsettings {
class Profile;
}

namespace kzui {

// Where the bar layout is kept (a binary value of the profile).
class BarStateStore {
 public:
  virtual ~BarStateStore() = default;
  // False when nothing was saved.
  virtual bool load(QByteArray& state) = 0;
  virtual bool save(const QByteArray& state) = 0;
};

// A store in memory (tests, or a frame without a profile).
class MemoryBarStateStore : public BarStateStore {
 public:
  bool load(QByteArray& state) override;
  bool save(const QByteArray& state) override;
  bool saved = false;
  QByteArray bytes;
};

// The layout as one binary value of a profile: section "Settings\DOCKINGBAR"
// by default, the entry "State".
class ProfileBarStateStore : public BarStateStore {
 public:
  explicit ProfileBarStateStore(kzsettings::Profile& profile, std::string section = "Settings\\DOCKINGBAR",
                                std::string entry = "State");
  bool load(QByteArray& state) override;
  // False with error() set when the profile could not be written.
  bool save(const QByteArray& state) override;
  const std::string& error() const { return error_; }

 private:
  kzsettings::Profile& profile_;
  std::string section_;
  std::string entry_;
  std::string error_;
};

// One status pane: id and width in characters (0 for the stretching message
// pane, which is always pane 0).
struct StatusPane {
  uint32_t id = 0;
  int width_chars = 0;
};

class MainFrame : public QMainWindow {
 public:
  MainFrame();
  ~MainFrame() override;

  // The frame's own targets come last in the routing chain; callers put
  // views and modules before it.
  CommandRouter& router() { return router_; }
  CommandBinder& commands() { return *binder_; }
  CommandMap& own_commands() { return own_; }

  QMdiArea* mdi() const { return mdi_; }
  // Tabs in place of overlapping child windows.
  void set_tab_mode(bool tabs);
  bool tab_mode() const;
  QMdiSubWindow* add_child(QWidget* view, const QString& title);
  // A new child window's place and size before it shows: the client area
  // less a third of its height, cascaded by a title bar's height for each
  // child shown (the window system's default for a document window).
  void place_new_child(QMdiSubWindow* sub);

  // Status bar: pane 0 is the message pane; the others follow in order.
  void set_status_panes(const std::vector<StatusPane>& panes);
  int pane_count() const { return static_cast<int>(panes_.size()); }
  // Index of the pane with id, -1 when none.
  int pane_index(uint32_t id) const;
  void set_pane_text(int index, const QString& text);
  QString pane_text(int index) const;
  // The pane's label (null for an index out of range), to size it.
  QLabel* pane_label(int index) const;

  // Docks and toolbars carry the suite's bar ids (their object names).
  QDockWidget* add_dock(uint32_t id, const QString& title, QWidget* content, Qt::DockWidgetArea area);
  QToolBar* add_toolbar(uint32_t id, const QString& title, Qt::ToolBarArea area = Qt::TopToolBarArea);
  QDockWidget* dock(uint32_t id) const;
  QToolBar* toolbar(uint32_t id) const;

  bool save_bar_state(BarStateStore& store) const;
  // False when nothing was saved or the saved layout does not fit the bars.
  bool load_bar_state(BarStateStore& store);
  // The shown toolbars of an area laid out in rows that each fit the
  // frame's width, in the order they were made, and again whenever one of
  // them is shown or hidden or the frame's width changes (the layout of a
  // frame without a saved one).
  void wrap_toolbars(Qt::ToolBarArea area = Qt::TopToolBarArea);

  // Asked before the frame closes; false keeps it open.
  void set_close_query(std::function<bool()> query) { close_query_ = std::move(query); }

  // Prompt texts of commands for pane 0 (the first line of each).
  void set_prompt_source(std::function<QString(uint32_t)> source) { prompt_source_ = std::move(source); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CommandRouter router_;
  CommandMap own_;
  std::unique_ptr<CommandBinder> binder_;
  QMdiArea* mdi_ = nullptr;
  std::vector<QLabel*> panes_;
  std::vector<uint32_t> pane_ids_;
  std::function<bool()> close_query_;
  std::function<QString(uint32_t)> prompt_source_;
  Qt::ToolBarArea wrap_area_ = Qt::TopToolBarArea;
  bool wrapping_ = false, wrap_pending_ = false;

  void lay_out_bar_rows();
};

// The application's main frame (the last one made; null when none).
MainFrame* main_frame();

}  // namespace kzui
