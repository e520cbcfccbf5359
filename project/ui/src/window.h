// The manager window (module file only): the build toolbar and the project
// bar docked in the host's main frame, their enable rules and combo boxes,
// the command map of the module, the recent-project list with its menu and
// the status text window.
#pragma once
#include <QPointer>
#include <QString>
#include <QToolBar>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzprjmod/recent.h"
#include "kzui/commands.h"

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QWidget;

namespace kzprjmod {

class CManagerWnd {
 public:
  // The bar ids in the host's frame.
  static constexpr uint32_t kBuildBarId = 0xE824;
  static constexpr uint32_t kProjectBarId = 0xE850;
  static constexpr uint32_t kFirstRecent = 8549;

  CManagerWnd();
  ~CManagerWnd();

  // 1 on success, 0 when the build toolbar fails, -1 when the project bar
  // fails.
  int32_t CreateBars();
  void UpdateBuildBarState();
  void ResetProjectCombos();
  void SelectProjectInBar(const std::string& projectPath);
  void FillConfigCombo(const std::string& projectPath);
  void AddProjectToBar(const std::string& projectPath);
  void RemoveProjectFromBar(const std::string& projectPath);
  // Brings the project bar in line with the workspace (its projects, the
  // active project and configuration) through the operations above.
  void SyncProjectBar();

  void CreateRecentProjectList(int32_t size);
  void SaveRecentProjectList();
  void AddRecentProject(const std::string& path);
  // The entry's path; null out of range, for an empty entry or without a list.
  const char* GetRecentProject(int32_t index) const;
  // Fills the recent-project popup from the list (before it opens).
  void UpdateRecentMenu();

  void SetStatusTextWindow(QWidget* w) { status_ = w; }
  void SetStatusText(const QString& text);

  int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info);

  QToolBar* build_bar() const { return buildBar_; }
  QToolBar* project_bar() const { return projectBar_; }

 private:
  // The states of the enable rules.
  bool Ready() const;
  bool Running() const;
  bool CompileTargetExists() const;
  bool CombosAllowed(const QComboBox* box) const;
  void OnCommand(uint32_t id);
  void OpenRecent(uint32_t id);
  void OnSelectProject();
  void OnSelectConfig();

  kzui::CommandMap map_;
  QPointer<QToolBar> buildBar_, projectBar_;
  QPointer<QComboBox> projectCombo_, configCombo_;
  QMenu* menu_ = nullptr;  // menu 5102, owned
  QMenu* popup_ = nullptr;
  QString placeholder_;
  std::unique_ptr<CPrjRecentFileList> recent_;
  QPointer<QWidget> status_;
  // What the project bar last showed.
  std::vector<std::string> shownProjects_;
  std::string shownActive_, shownConfig_;
  std::vector<std::string> shownConfigs_;
};

// The one window, null before InitDLL and after ExitDLL.
CManagerWnd* GetManagerWnd();

// The member Compile would translate (the active editor's file).
bool HasCompileTarget();

}  // namespace kzprjmod
