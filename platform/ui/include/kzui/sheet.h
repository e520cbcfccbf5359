// Property sheets: pages created when first shown, set-active and
// kill-active on every change of page, apply in page order to the pages that
// were created (a page that vetoes keeps the sheet open on itself), an
// optional Apply button, and a mode in which OK reads "Close" and Cancel goes.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <vector>

#include "kzui/dialog.h"

class QPushButton;
class QStackedWidget;
class QTabBar;

namespace kzui {

class PropertySheet;

class PropertyPage : public QWidget, public ExchangeHost {
 public:
  explicit PropertyPage(const QString& title);

  const QString& title() const { return title_; }
  PropertySheet* sheet() const { return sheet_; }
  // Marks the page changed (enables Apply).
  void set_modified(bool modified = true);
  bool modified() const { return modified_; }

  // Called once, after build, before the first on_set_active.
  virtual bool on_init_dialog();
  // The page becomes active; false refuses.
  virtual bool on_set_active();
  // The page is left (page change, OK, Apply): the pending-field step and
  // the exchange; false keeps the page.
  virtual bool on_kill_active();
  // OK or Apply reached this page; false vetoes (the sheet stays open here).
  virtual bool on_apply();
  virtual void on_cancel() {}

 private:
  friend class PropertySheet;
  void create_now();
  QString title_;
  PropertySheet* sheet_ = nullptr;
  bool modified_ = false;
  bool first_active_ = true;
};

class PropertySheet : public QDialog {
 public:
  explicit PropertySheet(const QString& caption, QWidget* parent = nullptr);

  // The sheet takes the page (a child widget); its controls are built when
  // it is first shown.
  void add_page(PropertyPage* page);
  int page_count() const { return static_cast<int>(pages_.size()); }
  PropertyPage* page(int index) const { return pages_[index]; }
  int active_index() const { return active_; }
  PropertyPage* active_page() const { return active_ < 0 ? nullptr : pages_[active_]; }
  // Leaves the active page (kill-active) and shows another (set-active);
  // false when either refused.
  bool set_active_page(int index);
  void set_tab_text(int index, const QString& text);

  // Takes the page out of the sheet (the page stays, without a parent);
  // the next page becomes active when it was.
  void remove_page(int index);
  // A sheet inside another dialog: no caption, no buttons, one row of tabs
  // with scroll arrows; the enclosing dialog's OK and Cancel close it.
  void set_child_mode();
  bool child_mode() const { return child_; }

  // Without the Apply button.
  void set_no_apply(bool no_apply);
  // Cancel removed; OK takes its place with this text and keeps the OK
  // command, so closing applies the pages.
  void set_ok_as_close(const QString& text);
  QPushButton* button(int id) const;

  int do_modal();
  // OK and Apply: kill-active on the active page, then apply every created
  // page in page order; false when a page refused (it is then active).
  bool apply_pages();
  // Enables Apply from the pages' modified flags.
  void refresh_apply();

 protected:
  void accept() override;
  void reject() override;
  void showEvent(QShowEvent* event) override;
  // In child mode Enter and Escape go on to the enclosing dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void show_page(int index);
  std::vector<PropertyPage*> pages_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* apply_ = nullptr;
  int active_ = -1;
  int start_page_ = 0;
  bool switching_ = false;
  bool child_ = false;
};

}  // namespace kzui
