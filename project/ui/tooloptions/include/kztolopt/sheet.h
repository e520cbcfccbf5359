// The tool option sheet (a child property sheet beside the target tree)
// with its eight pages in order, the page base and the page frame of the
// tool pages: the category combo (5579) over the category dialogs, the
// back-to-common button (6244) and the read-only option field (6165) that
// shows the record's option text with its %(...) macros expanded. The
// category pages plug their categories in through AddCategory.
#pragma once
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "kzui/dialog.h"
#include "kzui/sheet.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace kztolopt {

class SettingsModel;

// What a page needs of the settings dialog.
class PageOwner {
 public:
  virtual ~PageOwner();
  virtual SettingsModel& model() = 0;
  // The page's record edits are carried into the targets.
  virtual void CommitPageData(int page) = 0;
  virtual void ClearModified() = 0;
  // The sheet ran out of memory: the dialog's OK and Apply stay greyed.
  virtual void OutOfMemory() {}
};

class CManGuiTolOptPage : public kzui::PropertyPage {
 public:
  CManGuiTolOptPage(int page, int dialog_id, const QString& title);
  int page_number() const { return page_; }
  int dialog_id() const { return dialog_id_; }
  void set_owner(PageOwner* owner) { owner_ = owner; }
  PageOwner* owner() const { return owner_; }
  void set_record(void* record) { record_ = record; }
  void* record() const { return record_; }
  // The first control whose input is invalid (none by default).
  virtual QWidget* FindInvalidControl(bool all_categories) {
    (void)all_categories;
    return nullptr;
  }
  // Reloads the controls from the record (mode 0 members or mixed, 1 one
  // project, 2 several).
  virtual void ReloadFromData(int mode) { mode_ = mode; }
  // The option field shows the record's text anew (tool pages).
  virtual void RefreshOptionText() {}
  int mode() const { return mode_; }
  // Runs a handler of the page or one of its categories: running out of
  // memory in it puts the sheet in its out-of-memory state instead of
  // ending the program.
  void Guarded(const std::function<void()>& handler);
  // The sheet's out-of-memory state is set.
  bool OutOfMemory() const;

 protected:
  void build() override;
  PageOwner* owner_ = nullptr;
  void* record_ = nullptr;
  int page_, dialog_id_;
  int mode_ = 0;
};

// A category: a child dialog of a page, shown below its combo.
class CManGuiTolOptCategory : public QWidget {
 public:
  explicit CManGuiTolOptCategory(int dialog_id);
  virtual QWidget* GetInvalidControl() { return nullptr; }
  virtual void LoadFromData() {}
  int dialog_id() const { return dialog_id_; }

 private:
  int dialog_id_;
};

// The frame of the pages with categories and an option text.
class CManGuiTolOptFrame : public CManGuiTolOptPage {
 public:
  CManGuiTolOptFrame(int page, int dialog_id, const QString& title, bool option_field);
  // Appends a category (string id for its combo text).
  void AddCategory(const QString& text, CManGuiTolOptCategory* category);
  int category_count() const { return static_cast<int>(categories_.size()); }
  int current_category() const { return current_; }
  // Shows the category the combo chose; false when the shown one holds an
  // invalid field (the combo snaps back, the focus goes to the field).
  bool ShowCurrentCategory();
  void RefreshOptionText() override;
  void ReloadFromData(int mode) override;
  QWidget* FindInvalidControl(bool all_categories) override;
  void UpdateBackToCommon();
  bool loading() const { return loading_; }
  QPlainTextEdit* option_field() const { return option_; }

 protected:
  void build() override;
  bool on_set_active() override;
  // The record's option text (before expansion).
  virtual std::string BuildOptionText() const { return ""; }
  // The record's own-settings flag (member targets).
  virtual int OwnSettings() const { return 0; }
  virtual void BackToCommon() {}
  bool loading_ = false;

 private:
  bool option_field_wanted_;
  std::vector<CManGuiTolOptCategory*> categories_;
  std::vector<QString> pending_texts_;
  int current_ = 0;
  QComboBox* combo_ = nullptr;
  QPushButton* back_ = nullptr;
  QPlainTextEdit* option_ = nullptr;
  QVBoxLayout* area_ = nullptr;
};

// The sheet: its eight page accessors, in the order of the page numbers.
class CManGuiTolOpt : public kzui::PropertySheet {
 public:
  CManGuiTolOpt();
  virtual CManGuiTolOptPage* GetGeneralPage() = 0;
  virtual CManGuiTolOptPage* GetMcuPage() = 0;
  virtual CManGuiTolOptPage* GetCompilerPage() = 0;
  virtual CManGuiTolOptPage* GetAssemblerPage() = 0;
  virtual CManGuiTolOptPage* GetLinkerPage() = 0;
  virtual CManGuiTolOptPage* GetLibrarianPage() = 0;
  virtual CManGuiTolOptPage* GetConverterPage() = 0;
  virtual CManGuiTolOptPage* GetDebugPage() = 0;
  // The page of a page number (null outside 0..7).
  CManGuiTolOptPage* PageOf(int page);
  // The sheet's index of a page number, -1 when not in the sheet.
  int IndexOf(int page) const;
  // Pages 1 to 7 taken out and those of the list put back in order; the
  // compiler tab reads string 8591.
  void ShowPages(const std::vector<int>& pages);
  // A page or category ran out of memory: from then on nothing loads.
  int out_of_memory = 0;
  // Enters that state: E4002W once, the settings dialog's OK and Apply
  // greyed (its owner told).
  void EnterOutOfMemory(PageOwner* owner);
};

// The family's sheet (the adapter's CreateToolOptionSheet).
CManGuiTolOpt* CreateKzToolOptionSheet();

}  // namespace kztolopt
