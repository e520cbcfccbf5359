// The file-properties sheet: one page (4302) with the active editor file's
// name, size, modification time and tab size.
#pragma once

#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QLabel;

namespace kzcmn {

// The active editor document as the sheet sees it. The editor windows may
// install their own; the default finds the file through the export
// "YciCmnGetActiveFilename" and knows no tab size.
struct ActiveFileAccess {
  virtual ~ActiveFileAccess() = default;
  // False without an active editor document.
  virtual bool active_path(std::string& path) = 0;
  // The control's TabNum, -1 when unknown.
  virtual int32_t tab_size() = 0;
  virtual void set_tab_size(int32_t) = 0;
};
// Null restores the default.
void set_active_file_access(ActiveFileAccess* access);

class CPropSheet : public QDialog {
 public:
  explicit CPropSheet(QWidget* parent);
  QLineEdit* name() const { return name_; }
  QLabel* size() const { return size_; }
  QLabel* time() const { return time_; }
  QLineEdit* tab() const { return tab_; }
  // Closing with OK writes the tab size to the active document.
  void done(int result) override;

 private:
  QLineEdit* name_;
  QLabel* size_;
  QLabel* time_;
  QLineEdit* tab_;
  bool filled_ = false;
};

}  // namespace kzcmn
