// kzdbgui/find_mgr.h: the find and replace manager of the debugger
// windows: the modeless find dialog with the last search text, replacement
// text and flags, its notifications turned into the find and replace
// commands, and the six modeless tool dialogs of a debug session.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The notification flags of the find dialog.
inline constexpr uint32_t kFrDown = 0x1, kFrMatchCase = 0x4, kFrFindNext = 0x8, kFrReplace = 0x10,
                          kFrReplaceAll = 0x20, kFrTerminating = 0x40, kFrHideWholeWord = 0x10000;

class CFindReplaceMgr;

class CFindReplaceDialog : public QDialog {
 public:
  CFindReplaceDialog(CFindReplaceMgr& mgr, bool findOnly, const std::string& find, const std::string& replace,
                     uint32_t flags, QWidget* owner);
  ~CFindReplaceDialog() override;
  std::string GetFindString() const;
  std::string GetReplaceString() const;
  bool SearchDown() const;
  bool MatchCase() const;
  bool FindOnly() const { return findOnly_; }
  // The buttons as the user presses them.
  void PressFindNext();
  void PressReplace();
  void PressReplaceAll();

 protected:
  void done(int r) override;

 private:
  CFindReplaceMgr& mgr_;
  bool findOnly_;
  QLineEdit *find_ = nullptr, *replace_ = nullptr;
  QRadioButton* down_ = nullptr;
  QCheckBox* case_ = nullptr;
};

struct FindMgrCommands {
  std::function<int()> findNext, findPrevious, replaceForward, replaceBackward, replaceAll;
};

class CFindReplaceMgr {
 public:
  static constexpr int kTools = 6;
  CFindReplaceMgr();
  ~CFindReplaceMgr();

  void FindMgrSessionOpen();
  void FindMgrResetSearchFlags() {
    searchDown_ = 1;
    matchCase_ = 0;
  }
  void FindMgrCreateDialogs();
  void FindMgrCloseDialogs();
  void FindMgrDeleteDialogs();
  void FindMgrHideFindDialog();
  void FindMgrShowFindDialog(int findOnly);
  // A notification of the find dialog (flags as above); 0.
  int FindMgrOnFindReplace(uint32_t flags, CFindReplaceDialog* dialog);

  CFindReplaceDialog* FindDialog() const { return find_; }
  QDialog* Tool(int i) const { return i >= 0 && i < kTools ? tools_[i].get() : nullptr; }
  int ToolOpen(int i) const { return i >= 0 && i < kTools ? open_[i] : 0; }
  void SetToolOpen(int i, int flag) {
    if (i >= 0 && i < kTools) open_[i] = flag;
  }
  const std::string& FindText() const { return findText_; }
  const std::string& ReplaceText() const { return replaceText_; }
  int SearchDown() const { return searchDown_; }
  int MatchCase() const { return matchCase_; }
  void SetFindText(const std::string& t) { findText_ = t; }
  FindMgrCommands& Commands() { return commands_; }

 private:
  std::unique_ptr<QDialog> tools_[kTools];
  int open_[kTools] = {};
  QPointer<CFindReplaceDialog> find_;
  int findOnly_ = 1;
  std::string findText_, replaceText_;
  int searchDown_ = 1, matchCase_ = 0;
  FindMgrCommands commands_;
};

// The manager of the module (one, made on first use).
CFindReplaceMgr& FindReplaceMgr();
