// The tools page of the project bar: a tree of a root, folders under it and
// under each folder the outside programs the user registered. A tool starts
// by argument vector (its path, then the split options), never through a
// shell. The tree lives in the registry under "Common\Tools" between runs.
#pragma once

#include <sys/types.h>

#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <memory>
#include <string>

class QLineEdit;
class QMenu;

namespace kzcmn {

// One registered program: texts in the system code page.
struct ToolRecord {
  std::string title;
  std::string pathName;
  std::string options;
  pid_t lastProcessId = 0;  // of the last start, 0 before it or once reaped
};

class CToolTreeCtrl : public QTreeWidget {
 public:
  explicit CToolTreeCtrl(QWidget* parent);
  ~CToolTreeCtrl() override;

  static constexpr int kToolType = QTreeWidgetItem::UserType + 1;

  QTreeWidgetItem* root() const { return root_; }
  // The record of a tool item, null for the root and folders.
  static ToolRecord* record(QTreeWidgetItem* item);
  static bool is_tool(QTreeWidgetItem* item) { return item && item->type() == kToolType; }

  // Inserts the root (its text from "Title") and reads the folders and tools.
  void Load();
  // Writes the tree; false when the registry refused (the old tree is kept).
  bool Save();

  // Adds a tool under `under`; false (record dropped) when the program is
  // not a regular file with its owner's x bit or the same path is there.
  bool AddTool(QTreeWidgetItem* under, std::unique_ptr<ToolRecord> record);
  // A record for a program path: title = the file name without extension.
  static std::unique_ptr<ToolRecord> record_for(const std::string& path);
  static bool is_executable(const std::string& path);
  // A new folder as the last child of the root, named `name`.
  QTreeWidgetItem* AddFolder(const QString& name);
  // The first folder under the root with that text.
  QTreeWidgetItem* folder(const QString& name) const;

  enum class RunResult { started, running, failed, none };
  // Starts a tool unless its last start still runs.
  RunResult Run(QTreeWidgetItem* item, pid_t* pid = nullptr);
  // Reaps ended tools, so no zombie stays behind.
  void ReapEnded();

  // The page's commands 36152 to 36158; false for any other id.
  bool command(uint32_t id);
  // The pop-up of menu 4110 for an item.
  void FillMenu(QMenu& menu, QTreeWidgetItem* item);
  // Dialog 4305 on a tool; true when OK changed it.
  bool Options(QTreeWidgetItem* item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void AddToolsDialog(QTreeWidgetItem* under);
  void DeleteItem(QTreeWidgetItem* item);
  void StartRename(QTreeWidgetItem* item);
  void LabelChanged(QTreeWidgetItem* item);
  void ShowMenu(QTreeWidgetItem* item, const QPoint& global);

  QTreeWidgetItem* root_ = nullptr;
  QTimer reaper_;
  bool loading_ = false;
};

// Dialog 4305: title, program path with its browse button, start options.
class CToolOptionsDlg : public QDialog {
 public:
  CToolOptionsDlg(const ToolRecord& record, QWidget* parent);
  QLineEdit* title() const { return title_; }
  QLineEdit* path() const { return path_; }
  QLineEdit* options() const { return options_; }
  // The three fields into the record.
  void store(ToolRecord& record) const;

 private:
  QLineEdit* title_;
  QLineEdit* path_;
  QLineEdit* options_;
};

// The page's images: the 32 x 15 tab (4201) and the 16 x 16 icons of the
// root and folders (image 0 of 4202) and of programs.
QPixmap tools_tab_image();
QIcon folder_icon();
QIcon program_icon();

// The page of the module manager: built in ReadyForInitInstance, saved and
// torn down in OnClose.
CToolTreeCtrl* tools_tree();
void build_tools_page();
void close_tools_page();

}  // namespace kzcmn
