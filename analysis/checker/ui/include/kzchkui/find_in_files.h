// chkview's find in files: dialog 840 with the three histories
// ("Editor\Find\String|Directory|FileType", "Index#n", 16 each, shared with
// anaview's dialog), the search through the active editor view's control
// into a result file of the run's own, and its lines in the log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kzanafind/find_history.h"
#include "kzui/dialog.h"

namespace kzchk {
class CheckerApp;
}
namespace kzui {
class ControlObject;
}
namespace kzanalyser {
class FindHistory;
}

namespace kzchkui {

inline constexpr int kFindInFilesDlgId = 840;
inline constexpr int kFifMatchWord = 463, kFifMatchCase = 464, kFifFind = 465, kFifFolder = 466, kFifPattern = 467,
                     kFifText = 468, kFifBrowse = 469;
extern const kzanalyser::FindHistorySections kChkFindSections;

// The three histories the application keeps (the settings are the
// reference: every fill reloads them).
kzanalyser::FindHistory& FindHistories();
// GetFindHistoryEntry: -1 past the end (buffer emptied); else the entry's
// length + 1, the entry copied only when size is at least that.
int32_t GetFindHistoryEntry(int list, int32_t n, char* buffer, int32_t size);

// What the dialog asks of the active editor view's control.
class FindEditor {
 public:
  virtual ~FindEditor() = default;
  virtual std::string SelText() = 0;
  // The search into result_path (native); the control's count.
  virtual int32_t FindAtFiles(const std::string& text, const std::string& folder, const std::string& pattern,
                              bool b464, bool b463, const std::string& result_path) = 0;
};
// The two calls on a control object (members 3 and 147).
class ControlFindEditor : public FindEditor {
 public:
  explicit ControlFindEditor(kzui::ControlObject* control) : control_(control) {}
  std::string SelText() override;
  int32_t FindAtFiles(const std::string& text, const std::string& folder, const std::string& pattern, bool b464,
                      bool b463, const std::string& result_path) override;

 private:
  kzui::ControlObject* control_;
};

class CFindInFilesDlg : public kzui::Dialog {
 public:
  // active_editor: the active editor view's control, null without one.
  CFindInFilesDlg(kzchk::CheckerApp& app, std::function<FindEditor*()> active_editor, QWidget* parent = nullptr);
  void LoadHistory();
  void SaveHistory();
  void FillHistory();
  // Find (465): the log cleared with the message list, 65437 and an empty
  // line, the control's hits, the histories updated.
  void RunFind();
  // The native path of the last result file (gone once read).
  const std::string& last_result_path() const { return result_path_; }

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateFind(const QString& text);
  // The folder box's text in the stored form; false when it has none.
  bool TypedFolder(std::string& stored) const;
  void OnBrowse();
  kzchk::CheckerApp& app_;
  std::function<FindEditor*()> active_editor_;
  std::string result_path_;
};

// The editor view's find-in-files command: the dialog, modal, over the
// active view's control; it stays open after each search until closed.
int RunFindInFilesDialog(kzchk::CheckerApp& app, std::function<FindEditor*()> active_editor, QWidget* parent);

}  // namespace kzchkui
