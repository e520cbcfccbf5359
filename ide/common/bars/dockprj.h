// The docking manager: the four bars cmnmod docks into the host's main
// frame (project bar 59431 with its page frame, output bar 59432, common
// toolbar 59433, find toolbar 59446 with the find box), their docked or
// floating state and the commands of the bars.
#pragma once
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>

#include "bars/pageframe.h"

#include <QComboBox>
#include <QStyle>
#include <QDockWidget>
#include <QToolBar>

namespace kzui {
class MainFrame;
}

namespace kzcmn {

class CDockPrj {
 public:
  ~CDockPrj();
  // Makes the four bars; false (and the bars made so far kept) on failure.
  bool CreateDockingBar(kzui::MainFrame* frame);
  // Re-reads the docked or floating state after the host restored the bars.
  void LoadStateDocking();
  void RecalcLayout(int32_t);
  // Refreshes the find history, then sets the box's text.
  void AddFindHistoryString(const std::string& text);
  std::string GetFindString() const;
  void SetFocusFindTool();
  void RefreshFindHistory();
  void SelectMatchingEntry();
  // The docking toggle: floats a docked bar at (200, 200), docks a floating
  // one on its home side.
  void ToggleDocking(bool project);
  // The commands of the bars; false for any other id.
  bool command(uint32_t id);

  // The bars belong to the main frame, which may outlive the manager.
  QPointer<QDockWidget> prjBar;
  QPointer<CPrjFrame> pageFrame;
  QPointer<QToolBar> commonToolBar;
  QPointer<QToolBar> findToolBar;
  QPointer<QComboBox> findBox;
  QPointer<QObject> findBoxKeys;
  // The docks' style: the application's, with the title-bar button icons
  // kept once made (see dockprj.cpp).
  std::unique_ptr<QStyle> dockStyle;
  int32_t prjDocked = 1;
  int32_t outputDocked = 1;
  // The ids of the bars the last RecalcLayout fitted, in order.
  std::vector<int> recalced;

 private:
  kzui::MainFrame* frame_ = nullptr;
};

CDockPrj* dock_manager();
// InitDLL makes the manager (the bars come with the main frame), ExitDLL
// destroys it.
void make_dock_manager();
void destroy_dock_manager();
// Saves the project bar's rectangle in "Common\\Project" (zero when the
// main window is minimised or maximised).
void close_project_bar();

}  // namespace kzcmn
