// The find and replace manager.
#include "kzdbgui/find_mgr.h"
#include "kzui/dialog.h"
#include "kzdbgui/ui_texts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzui/frame.h"

namespace {

// One tool dialog of the manager. The position in kToolRows is also the index into tools_ and
// open_, so the order of rows matters.
struct ToolRow {
  uint32_t templateId;
  const char* caption;  // 0: string 8160
};
constexpr ToolRow kToolRows[CFindReplaceMgr::kTools] = {
    {2120, "ﾗｲﾝｱｾﾝﾌﾞﾙ"}, {2141, "比較"}, {2140, "検索"}, {2143, "ﾒﾓﾘ編集"}, {2233, "ﾊﾞｯｸﾄﾚｰｽ"}, {8160, nullptr},
};
constexpr uint32_t kQuerySelection = 2;
constexpr size_t kSelectionBuffer = 2052;

// Runs one of the manager's commands; a command that was never set does nothing and yields 0.
int run(const std::function<int()>& f) { return f ? f() : 0; }

}  // namespace

// ---- The dialog ------------------------------------------------------------------------------

CFindReplaceDialog::CFindReplaceDialog(CFindReplaceMgr& mgr, bool findOnly, const std::string& find,
                                       const std::string& replace, uint32_t flags, QWidget* owner)
    : QDialog(owner), mgr_(mgr), findOnly_(findOnly) {
  // The dialog is modeless and frees itself when closed, so the manager holds only a plain pointer
  // to it, which done() has cleared.
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  // The ids of the system's find and replace dialogs.
  kzui::set_control_id(this, findOnly ? 1540 : 1541);
  setWindowTitle(DebUiText(findOnly ? "検索" : "置換"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  find_ = new QLineEdit(QString::fromStdString(find), this);
  find_->setObjectName("1152");
  form->addRow(DebUiText("検索する文字列(&N):"), find_);
  // The replace edit is made in both modes so that GetReplaceString always has a control to read.
  // In find-only mode it is hidden and stays out of the form.
  replace_ = new QLineEdit(QString::fromStdString(replace), this);
  replace_->setObjectName("1153");
  if (!findOnly) form->addRow(DebUiText("置換後の文字列(&P):"), replace_);
  else replace_->hide();
  layout->addLayout(form);
  case_ = new QCheckBox(DebUiText("大文字と小文字を区別する(&C)"), this);
  case_->setChecked(flags & kFrMatchCase);
  // Radio buttons with the same parent exclude each other, so keeping down_ is enough:
  // SearchDown() being false means the upward button is chosen.
  auto* up = new QRadioButton(DebUiText("上へ(&U)"), this);
  down_ = new QRadioButton(DebUiText("下へ(&D)"), this);
  ((flags & kFrDown) ? down_ : up)->setChecked(true);
  auto* row = new QHBoxLayout;
  row->addWidget(case_);
  row->addWidget(up);
  row->addWidget(down_);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* next = new QPushButton(DebUiText("次を検索(&F)"), this);
  buttons->addWidget(next);
  connect(next, &QPushButton::clicked, this, [this] { PressFindNext(); });
  if (!findOnly) {
    auto* one = new QPushButton(DebUiText("置換して次に(&R)"), this);
    auto* all = new QPushButton(DebUiText("すべて置換(&A)"), this);
    buttons->addWidget(one);
    buttons->addWidget(all);
    connect(one, &QPushButton::clicked, this, [this] { PressReplace(); });
    connect(all, &QPushButton::clicked, this, [this] { PressReplaceAll(); });
  }
  auto* cancel = new QPushButton(DebUiText("ｷｬﾝｾﾙ"), this);
  buttons->addWidget(cancel);
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  layout->addLayout(buttons);
}

CFindReplaceDialog::~CFindReplaceDialog() = default;

std::string CFindReplaceDialog::GetFindString() const { return find_->text().toStdString(); }
std::string CFindReplaceDialog::GetReplaceString() const { return replace_->text().toStdString(); }
bool CFindReplaceDialog::SearchDown() const { return down_->isChecked(); }
bool CFindReplaceDialog::MatchCase() const { return case_->isChecked(); }

// Direction and case are read from the controls at the moment of the press and packed into the
// flags. The strings are not passed; the manager fetches them from the dialog.
void CFindReplaceDialog::PressFindNext() {
  mgr_.FindMgrOnFindReplace(kFrFindNext | (SearchDown() ? kFrDown : 0) | (MatchCase() ? kFrMatchCase : 0), this);
}
void CFindReplaceDialog::PressReplace() {
  mgr_.FindMgrOnFindReplace(kFrReplace | (SearchDown() ? kFrDown : 0) | (MatchCase() ? kFrMatchCase : 0), this);
}
void CFindReplaceDialog::PressReplaceAll() {
  mgr_.FindMgrOnFindReplace(kFrReplaceAll | (SearchDown() ? kFrDown : 0) | (MatchCase() ? kFrMatchCase : 0), this);
}

// Cancel and the title bar's close button both end here through reject(). The manager has to hear
// of it before QDialog::done, which deletes a dialog with WA_DeleteOnClose; otherwise its pointer
// would outlive the dialog.
void CFindReplaceDialog::done(int r) {
  mgr_.FindMgrOnFindReplace(kFrTerminating, this);
  QDialog::done(r);
}

// ---- The manager -----------------------------------------------------------------------------

CFindReplaceMgr::CFindReplaceMgr() = default;

CFindReplaceMgr::~CFindReplaceMgr() {
  // Ownership is taken from the unique_ptr and handed to Qt, which deletes the dialog from the
  // event loop and not in the middle of this destructor.
  for (auto& t : tools_)
    if (t) t.release()->deleteLater();
}

// Puts the tool dialogs and search flags back to their starting state for a new session. A find
// dialog that is open is not closed here.
void CFindReplaceMgr::FindMgrSessionOpen() {
  FindMgrCloseDialogs();
  FindMgrResetSearchFlags();
}

// Can be called repeatedly: slots already filled are skipped, so existing dialogs are kept. The
// dialogs have no parent, which leaves the manager as their sole owner.
void CFindReplaceMgr::FindMgrCreateDialogs() {
  for (int i = 0; i < kTools; ++i) {
    if (tools_[i]) continue;
    tools_[i] = std::make_unique<QDialog>();
    tools_[i]->setObjectName(QString::number(kToolRows[i].templateId));
    tools_[i]->setWindowTitle(kToolRows[i].caption ? DebUiText(kToolRows[i].caption)
                                                   : QString::fromStdString(CoreString(8160)));
  }
}

// Hides the tool dialogs and marks them closed but keeps the objects, so they can be shown again
// without being rebuilt.
void CFindReplaceMgr::FindMgrCloseDialogs() {
  for (int i = 0; i < kTools; ++i)
    if (tools_[i]) {
      tools_[i]->hide();
      open_[i] = 0;
    }
}

// Destroys the tool dialogs, leaving empty slots that FindMgrCreateDialogs can fill again. The
// find dialog is only hidden, since it isn't owned through tools_.
void CFindReplaceMgr::FindMgrDeleteDialogs() {
  FindMgrCloseDialogs();
  for (auto& t : tools_) t.reset();
  FindMgrHideFindDialog();
}

// hide() doesn't pass through done(), so find_ stays set and FindMgrShowFindDialog can bring the
// same dialog back with its typed text.
void CFindReplaceMgr::FindMgrHideFindDialog() {
  if (find_) find_->hide();
}

// Shows the find or replace dialog. One of the wanted kind is reused as it stands; otherwise a new
// one is built and takes the place of the old.
void CFindReplaceMgr::FindMgrShowFindDialog(int findOnly) {
  // FindOnly() is converted to 0 or 1 and compared directly, so findOnly should be exactly 0 or 1.
  // A value of 2 would never match and would rebuild the dialog each time.
  if (find_ && int(find_->FindOnly()) == findOnly) {
    find_->show();
    find_->raise();
    find_->activateWindow();
    return;
  }
  std::string text;
  if (CDebCore* core = GetDebCore()) {
    // Starts as an empty string, so a query that succeeds without writing anything yields no text.
    char buffer[kSelectionBuffer] = "";
    DebWndRequest q;
    q.nCode = kQuerySelection;
    q.pszText = buffer;
    // strnlen limits the copy to the buffer's 2052 bytes even if the answer fills it without a
    // terminating zero.
    if (core->winUpdater.WinMgrQueryActive(&q) != 0) text.assign(buffer, strnlen(buffer, sizeof buffer));
  }
  // The selection of the active window wins; the last searched text is used when there is none.
  if (text.empty()) text = findText_;
  const uint32_t flags = kFrHideWholeWord | (searchDown_ ? kFrDown : 0) | (matchCase_ ? kFrMatchCase : 0);
  // The old dialog goes without done(), so it sends no kFrTerminating; find_ is replaced on the
  // next line instead.
  if (find_) find_->deleteLater();
  find_ = new CFindReplaceDialog(*this, findOnly != 0, text, replaceText_, flags, kzui::main_frame());
  find_->show();
  find_->raise();
  find_->activateWindow();
  findOnly_ = findOnly;
}

// The single entry for everything the dialog reports. It copies the dialog's state into the
// manager before running a command, so a command that asks the manager gets the new values. The
// branches are tested in order and at most one takes effect.
int CFindReplaceMgr::FindMgrOnFindReplace(uint32_t flags, CFindReplaceDialog* dialog) {
  if (!dialog) return 0;
  if (flags & kFrTerminating) {
    // A dialog that has already been replaced may still close later; the comparison stops it from
    // clearing the pointer to its successor.
    if (find_ == dialog) find_ = nullptr;
    return 0;
  }
  if (flags & kFrFindNext) {
    findText_ = dialog->GetFindString();
    searchDown_ = (flags & kFrDown) ? 1 : 0;
    matchCase_ = (flags & kFrMatchCase) ? 1 : 0;
    // The direction flag picks the command: kFrFindNext with kFrDown runs findNext, without it
    // findPrevious.
    run(searchDown_ ? commands_.findNext : commands_.findPrevious);
    return 0;
  }
  if (flags & kFrReplace) {
    findText_ = dialog->GetFindString();
    replaceText_ = dialog->GetReplaceString();
    searchDown_ = (flags & kFrDown) ? 1 : 0;
    matchCase_ = (flags & kFrMatchCase) ? 1 : 0;
    run(searchDown_ ? commands_.replaceForward : commands_.replaceBackward);
    return 0;
  }
  if (flags & kFrReplaceAll) {
    // Replacing everything has no direction, so searchDown_ keeps the value of the last single
    // search or replace.
    findText_ = dialog->GetFindString();
    replaceText_ = dialog->GetReplaceString();
    matchCase_ = (flags & kFrMatchCase) ? 1 : 0;
    run(commands_.replaceAll);
  }
  return 0;
}

CFindReplaceMgr& FindReplaceMgr() {
  // Created on first use and never deleted, so its destructor doesn't run at exit, when the
  // QApplication may be gone already.
  static CFindReplaceMgr* mgr = new CFindReplaceMgr;
  return *mgr;
}
