// The call stack, trace-frame and function call dialogs.
#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/ui_texts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"
#include "run/target_calls.h"
#include "symbols/callstack.h"

namespace {

constexpr uint16_t kStackErrMemory = 264;
constexpr uint32_t kStrFunctionLine = 9093, kStrResultLine = 9094;
constexpr int kStackTextMax = 2048;
// The most lines loaded when the dialog opens; deeper ones come one at a time as the user reaches
// the end of the list.
constexpr int kFirstLoad = 255;

// ---- The engine's calls ----

int engFirstFrame(CallFrame* out) { return cfGetTopFrame(out); }
int engCallerFrame(const CallFrame& f, CallFrame* out) { return cfGetCallerFrame(&f, out); }
// The buffer is one byte longer than the limit passed on and starts zeroed, so text that fills all
// 2048 bytes still ends. The text is assigned even when the call fails; callers must check the
// result first.
int engFormatFrame(const CallFrame& f, std::string* text, int withArguments) {
  std::vector<char> buffer(kStackTextMax + 1, 0);
  const int r = cfFormatFrame(&f, buffer.data(), kStackTextMax, withArguments);
  *text = buffer.data();
  return r;
}
int engCurrentFrame(TargetAddress* fp) { return cfGetCurrentFP(fp); }
int engSelectFrame(const CallFrame& f) { return cfSelectFrame(&f); }
int engCallFunction(const char* text) { return ufCallFunction(text, 0); }
int engStartCall() {
  // Without a core this reports failure, so OnOK keeps the dialog open.
  CDebCore* core = GetDebCore();
  return core ? core->StartExecutionAsync(1, 0, 1) : -1;
}
void engRefreshAll() {
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

StackDialogEngine engineTable() {
  StackDialogEngine e;
  e.firstFrame = engFirstFrame;
  e.callerFrame = engCallerFrame;
  e.formatFrame = engFormatFrame;
  e.currentFrame = engCurrentFrame;
  e.selectFrame = engSelectFrame;
  e.callFunction = engCallFunction;
  e.setCallOption = ufSetCallOption;
  e.callState = ufGetCallState;
  e.calledName = ufGetCalledName;
  e.callResult = ufGetCallResult;
  e.startCall = engStartCall;
  e.refreshAll = engRefreshAll;
  return e;
}

// The table in use, filled with the real calls at first use. It is shared by the dialogs and can
// be changed through SetStackDialogEngine.
StackDialogEngine& stackTable() {
  static StackDialogEngine table = engineTable();
  return table;
}

// Two frames count as the same when the offsets of their frame pointers agree; nothing else is
// compared.
bool sameFrame(const CallFrame& f, const TargetAddress& fp) { return f.framePointer.offset == fp.offset; }

std::string g_lastCallText;
// Tells a text that was never set from one the user left empty.
bool g_lastCallSet = false;

}  // namespace

StackDialogEngine& StackEngine() { return stackTable(); }

// Members left null take the real call, not the one set before, so passing an empty table restores
// all the defaults.
void SetStackDialogEngine(const StackDialogEngine& e) {
  const StackDialogEngine d = engineTable();
  StackDialogEngine& t = stackTable();
#define KZ_STACK_TAKE(f) t.f = e.f ? e.f : d.f
  KZ_STACK_TAKE(firstFrame);
  KZ_STACK_TAKE(callerFrame);
  KZ_STACK_TAKE(formatFrame);
  KZ_STACK_TAKE(currentFrame);
  KZ_STACK_TAKE(selectFrame);
  KZ_STACK_TAKE(callFunction);
  KZ_STACK_TAKE(setCallOption);
  KZ_STACK_TAKE(callState);
  KZ_STACK_TAKE(calledName);
  KZ_STACK_TAKE(callResult);
  KZ_STACK_TAKE(startCall);
  KZ_STACK_TAKE(refreshAll);
#undef KZ_STACK_TAKE
}

// ---- Call stack list ----

CCallStackList::CCallStackList(QWidget* parent) : QListWidget(parent) {
  DebNameControl(this, 3247);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// ---- Call stack dialog ----

CCallStackDlg::CCallStackDlg() : CVarDialogBase(2220, 0, "ｺｰﾙｽﾀｯｸ") {
  auto* label = new QLabel(DebUiText("関数名(&F):"), this);
  DebNameControl(label, 3246);
  form_->addRow(label);
  list_ = new CCallStackList(this);
  form_->addRow(list_);
  auto* args = new QCheckBox(DebUiText("引数表示(&P)"), this);
  DebNameControl(args, 3248);
  form_->addRow(args);
  if (auto* ok = findChild<QPushButton*>("1")) {
    ok->setText(DebUiText("ｼﾞｬﾝﾌﾟ(&J)"));
    DebNameControl(ok, 3249);
    ok->setDefault(true);
  }
  // clicked is sent only for the user's own clicks, so setting the box in OnInitDialog doesn't
  // rebuild the list.
  connect(args, &QCheckBox::clicked, this, [this] { OnShowArgs(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnJump(); });
  // The arrow or page step at the end of the list asks for more.
  connect(list_->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    // The signal comes before the bar's value is updated. The test therefore holds only when the
    // bar already stood at its end, where a further step would change no value and send no value
    // signal.
    if ((action == QAbstractSlider::SliderSingleStepAdd || action == QAbstractSlider::SliderPageStepAdd ||
         action == QAbstractSlider::SliderToMaximum || action == QAbstractSlider::SliderMove) &&
        list_->verticalScrollBar()->value() >= list_->verticalScrollBar()->maximum())
      OnScrolledToEnd();
  });
}

CCallStackDlg::~CCallStackDlg() { list_->m_frames.clear(); }

void CCallStackDlg::renewExtent(size_t longest) {
  // The width only grows while lines are added; OnShowArgs sets longest_ back to 0 before it
  // builds the list again.
  longest_ = std::max(longest_, longest);
  // Half the character width is counted for each character, with a limit of 600 pixels: 80
  // characters at width 7 give 80 * 7 / 2 = 280.
  list_->setMinimumWidth(std::min<int>(600, int(longest_) * list_->m_charWidth / 2));
}

// Adds the row and its frame together, because OnJump uses the row number as an index into
// m_frames. On failure the error is shown and m_moreFrames is cleared, which stops all further
// loading.
bool CCallStackDlg::addLine(const CallFrame& frame) {
  std::string text;
  if (StackEngine().formatFrame(frame, &text, list_->m_showArgs) != 0) {
    ErrorsShow();
    list_->m_moreFrames = 0;
    return false;
  }
  list_->addItem(QString::fromStdString(text));
  // The new row must be exactly one ahead of the stored frames. If it isn't, the item was not
  // added and the frame must not be stored either.
  if (list_->count() != int(list_->m_frames.size()) + 1) {
    ErrorPush(kStackErrMemory);
    ErrorsShow();
    list_->m_moreFrames = 0;
    return false;
  }
  list_->m_frames.push_back(frame);
  renewExtent(text.size());
  return true;
}

bool CCallStackDlg::OnInitDialog() {
  kzui::set_control_id(list_, 3247);
  if (auto* args = findChild<QCheckBox*>("3248")) args->setChecked(m_showArgs != 0);
  list_->m_showArgs = m_showArgs;
  list_->m_charWidth = std::max(1, QFontMetrics(list_->font()).averageCharWidth());
  TargetAddress current{};
  const bool haveCurrent = StackEngine().currentFrame(&current) == 1;
  // -1 means that the current frame is still being looked for. If the engine can't name one, the
  // top row is selected instead.
  int currentLine = haveCurrent ? -1 : 0;
  CallFrame frame{};
  // No frame at all isn't treated as an error: the messages are cleared and the dialog opens with
  // an empty list.
  if (StackEngine().firstFrame(&frame) != 0) {
    dbgClearErrors();
    list_->m_moreFrames = 0;
    return true;
  }
  if (!addLine(frame)) return true;
  if (haveCurrent && sameFrame(frame, current)) currentLine = 0;
  if (frame.flags & CF_MAIN) list_->m_moreFrames = 0;
  // Walks outward from the last stored frame. With the current frame in row 3 it stops after row
  // 11, with row 20 after row 31. If the current frame isn't met, up to 255 rows are loaded.
  for (int line = 1; line < kFirstLoad && list_->m_moreFrames; ++line) {
    CallFrame caller{};
    const int r = StackEngine().callerFrame(list_->m_frames.back(), &caller);
    if (r != 0) {
      // A result of -1 is taken as the end of the stack and its messages are dropped; other
      // failures end the walk too but leave theirs.
      if (r == -1) dbgClearErrors();
      list_->m_moreFrames = 0;
      break;
    }
    if (!addLine(caller)) break;
    if (currentLine < 0 && sameFrame(caller, current)) currentLine = line;
    if (caller.flags & CF_MAIN) {
      list_->m_moreFrames = 0;
      break;
    }
    // The first 12 lines while the current frame is among them, else up
    // to 11 lines past it.
    if (currentLine >= 0 && line >= (currentLine < 11 ? 11 : currentLine + 11)) break;
  }
  // Selecting a row runs OnSelChange, which loads one more frame if this is the last row. If the
  // current frame wasn't found, nothing is selected and OnScrolledToEnd goes on looking for it.
  if (currentLine >= 0) list_->setCurrentRow(currentLine);
  return true;
}

// Appends the caller of the last stored frame and returns its row, or -1 when nothing was added.
// current may be null when no comparison is wanted.
int CCallStackList::LoadOneMore(const TargetAddress* current, bool* isCurrent) {
  *isCurrent = false;
  if (!m_moreFrames || m_frames.empty()) return -1;
  CallFrame caller{};
  const int r = StackEngine().callerFrame(m_frames.back(), &caller);
  if (r != 0) {
    if (r == -1) dbgClearErrors();
    m_moreFrames = 0;
    return -1;
  }
  std::string text;
  if (StackEngine().formatFrame(caller, &text, m_showArgs) != 0) {
    ErrorsShow();
    m_moreFrames = 0;
    return -1;
  }
  addItem(QString::fromStdString(text));
  if (count() != int(m_frames.size()) + 1) {
    ErrorPush(kStackErrMemory);
    ErrorsShow();
    m_moreFrames = 0;
    return -1;
  }
  m_frames.push_back(caller);
  // The main frame is still listed; only the frames beyond it are cut off.
  if (caller.flags & CF_MAIN) m_moreFrames = 0;
  if (current && sameFrame(caller, *current)) *isCurrent = true;
  return count() - 1;
}

void CCallStackDlg::OnScrolledToEnd() {
  if (!list_->m_moreFrames) return;
  TargetAddress current{};
  // The current frame is looked for only while no row is selected, so that loading more doesn't
  // move a choice the user has made.
  const bool compare = list_->currentRow() < 0 && StackEngine().currentFrame(&current) == 1;
  bool isCurrent = false;
  const int line = list_->LoadOneMore(compare ? &current : nullptr, &isCurrent);
  if (line < 0) return;
  // This selects the last row and so enters this method once more through OnSelChange. That inner
  // call finds a row selected, makes no comparison and selects nothing, so it ends there.
  if (isCurrent) list_->setCurrentRow(line);
  renewExtent(size_t(list_->item(line)->text().size()));
}

void CCallStackDlg::OnSelChange() {
  // The count is tested because an empty list without a current row would also match, both sides
  // being -1.
  if (list_->m_moreFrames && list_->currentRow() == list_->count() - 1 && list_->count() > 0) OnScrolledToEnd();
}

void CCallStackDlg::OnJump() {
  const int row = list_->currentRow();
  // Without a selected row the button acts like cancel and closes with 2.
  if (row < 0 || row >= int(list_->m_frames.size()) || !list_->item(row)->isSelected()) return EndDialog(2);
  // If the frame can't be selected, the dialog stays open for another choice. The other windows
  // are refreshed only after the selection has succeeded.
  if (StackEngine().selectFrame(list_->m_frames[size_t(row)]) != 0) {
    ErrorsShow();
    return;
  }
  StackEngine().refreshAll();
  EndDialog(1);
}

void CCallStackDlg::OnShowArgs() {
  auto* args = findChild<QCheckBox*>("3248");
  m_showArgs = args && args->isChecked() ? 1 : 0;
  const int keep = list_->currentRow();
  list_->m_showArgs = m_showArgs;
  // The frames are taken out first because addLine stores each one again. m_frames is also empty
  // before the list is cleared, so a row change signalled by clear() finds no frame to load from.
  std::vector<CallFrame> frames = std::move(list_->m_frames);
  list_->m_frames.clear();
  list_->clear();
  longest_ = 0;
  // Formats the loaded frames again without walking the stack, so the depth the user has reached
  // is kept. If one line fails, the frames after it are dropped.
  for (const CallFrame& f : frames)
    if (!addLine(f)) break;
  if (keep >= 0 && keep < list_->count()) list_->setCurrentRow(keep);
}

// ---- Trace-frame dialog ----

CTraceFrameDlg::CTraceFrameDlg() {
  setObjectName("2233");
  setWindowTitle(DebUiText("ﾊﾞｯｸﾄﾚｰｽ"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setModal(false);
  m_frame = CExprValueEx(0, 1);
  m_frame.ExprValueSetRadix(10);
  m_frame.ExprValueSetSigned(1);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(DebUiText("ﾌﾚｰﾑ番号(&F):"), this);
  DebNameControl(label, 3330);
  auto* edit = new QLineEdit(this);
  DebNameControl(edit, 3331);
  row->addWidget(label);
  row->addWidget(edit);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  auto* prev = new QPushButton(DebUiText("<<前へ(&P)"), this);
  DebNameControl(prev, 3332);
  auto* next = new QPushButton(DebUiText("次へ(&N)>>"), this);
  DebNameControl(next, 3333);
  auto* close = new QPushButton(DebUiText("閉じる"), this);
  DebNameControl(close, 2);
  buttons->addWidget(prev);
  buttons->addWidget(next);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(prev, &QPushButton::clicked, this, [this] { OnPrevious(); });
  connect(next, &QPushButton::clicked, this, [this] { OnNext(); });
  // Closing goes through reject, which clears m_open; hiding the window alone would leave the
  // dialog marked as open.
  connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

void CTraceFrameDlg::Open() {
  // Opening it again while it is open only shows the window and keeps what is in the field.
  if (!m_open) OnInitDialog();
  show();
}

void CTraceFrameDlg::OnInitDialog() {
  m_open = 1;
  ShowCurrentFrame();
}

namespace {
// Returns 0 and leaves the answer untouched when there is no core or no trace window template, so
// callers must give the answer a value beforehand.
int traceQuery(uint32_t code, uint32_t* answer) {
  CDebCore* core = GetDebCore();
  CDebWndTemplate* t = core ? core->winUpdater.Template(kWndTrace) : nullptr;
  if (!t) return 0;
  DebWndRequest q;
  q.nCode = code;
  const int r = t->Query(&q);
  if (answer) *answer = q.nValue;
  return r;
}
}  // namespace

void CTraceFrameDlg::ShowCurrentFrame() {
  uint32_t n = 0;
  // Only a result of 1 makes the answer a valid frame number; otherwise 0 is shown.
  if (traceQuery(5, &n) != 1) n = 0;
  m_frame.ExprValueSetWord(n);
  showField();
}

void CTraceFrameDlg::showField() {
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 3331, m_frame);
}

void CTraceFrameDlg::OnPrevious() {
  // The result isn't looked at. The frame is asked for again right after, so the field shows where
  // the trace window really is, even if it did not move.
  traceQuery(20, nullptr);
  ShowCurrentFrame();
}

void CTraceFrameDlg::OnNext() {
  traceQuery(21, nullptr);
  ShowCurrentFrame();
}

// Reads the number from the field, so text the user has typed counts. A closed dialog gives 0.
uint32_t CTraceFrameDlg::GetFrameNumber() {
  if (!m_open) return 0;
  CDataExchange dx{this, true};
  DDX_ExprValueEx(dx, 3331, m_frame);
  return m_frame.ExprValueGetLowWord();
}

void CTraceFrameDlg::SetFrameNumber(uint32_t number) {
  if (!m_open) return;
  m_frame.ExprValueSetWord(number);
  showField();
}

void CTraceFrameDlg::Close() {
  if (!m_open) return;
  // The flag is cleared before done, which doesn't pass through reject. A second Close finds it
  // cleared and does nothing.
  m_open = 0;
  done(2);
}

void CTraceFrameDlg::reject() {
  m_open = 0;
  QDialog::reject();
}

// One dialog for the whole program, created at first use. It is held by pointer and not deleted
// here, so no static destructor touches a widget after the application object has gone.
CTraceFrameDlg& TraceFrameDialog() {
  static CTraceFrameDlg* dialog = new CTraceFrameDlg;
  return *dialog;
}

// ---- Function call dialogs ----

const std::string& CFuncCallDlg::LastCallText() { return g_lastCallText; }

CFuncCallDlg::CFuncCallDlg(const char* text) : CVarDialogBase(2222, 0, "関数ｺｰﾙ") {
  // The first dialog of the session seeds the remembered text with its own initial one. After that
  // the last text stays, unless the caller passes a new one; null means keep it.
  if (!g_lastCallSet) {
    g_lastCallText = m_text;
    g_lastCallSet = true;
  }
  if (text) g_lastCallText = text;
  addEdit(3260, "関数名(&F):", 3261);
  auto* show = new QCheckBox(DebUiText("戻り値表示(&R)"), this);
  DebNameControl(show, 3262);
  form_->addRow(show);
  connect(show, &QCheckBox::clicked, this, [this] { OnShowResult(); });
}

bool CFuncCallDlg::OnInitDialog() {
  m_text = g_lastCallText;
  // The engine is told the option each time the dialog opens, so its state agrees with the box
  // even if the user never clicks it.
  StackEngine().setCallOption(uint32_t(m_showResult));
  if (QLineEdit* e = ExchangeEdit(this, 3261)) e->setText(QString::fromStdString(m_text));
  if (auto* show = findChild<QCheckBox*>("3262")) show->setChecked(m_showResult != 0);
  return true;
}

void CFuncCallDlg::OnShowResult() {
  auto* show = findChild<QCheckBox*>("3262");
  m_showResult = show && show->isChecked() ? 1 : 0;
  StackEngine().setCallOption(uint32_t(m_showResult));
}

void CFuncCallDlg::OnOK() {
  QLineEdit* e = ExchangeEdit(this, 3261);
  m_text = e ? e->text().left(kStackTextMax).toStdString() : std::string();
  // A text the engine refuses leaves the dialog open with the focus in the field, and the
  // remembered text unchanged.
  if (StackEngine().callFunction(m_text.c_str()) != 0) {
    ErrorsShow();
    if (e) e->setFocus();
    return;
  }
  // Stored once the engine has accepted the call and before the start, so the text is offered
  // again even if execution fails to start.
  g_lastCallText = m_text;
  if (StackEngine().startCall() != 0) {
    ErrorsShow();
    return;
  }
  EndDialog(1);
}

CFuncResultDlg::CFuncResultDlg() : CVarDialogBase(2223, 0, "関数呼び出し結果") {
  auto* function = new QLabel(DebUiText("関数:"), this);
  DebNameControl(function, 3263);
  auto* result = new QLabel(DebUiText("結果:"), this);
  DebNameControl(result, 3264);
  form_->addRow(function);
  form_->addRow(result);
  // The result can only be acknowledged, so there is no choice to cancel.
  if (auto* cancel = findChild<QPushButton*>("2")) cancel->hide();
}

bool CFuncResultDlg::OnInitDialog() {
  m_callState = StackEngine().callState();
  m_function = CoreString(kStrFunctionLine);
  m_result = CoreString(kStrResultLine);
  const auto show = [this] {
    if (auto* l = findChild<QLabel*>("3263")) l->setText(QString::fromStdString(m_function));
    if (auto* l = findChild<QLabel*>("3264")) l->setText(QString::fromStdString(m_result));
  };
  // Without the called function's name or its result the lines stay as
  // they are.
  const char* name = StackEngine().calledName();
  // The comma shows the lines first and then returns true, so the dialog still opens with the bare
  // captions.
  if (!name) return show(), true;
  m_function += std::string(" ") + name;
  const char* result = StackEngine().callResult();
  if (!result) return show(), true;
  m_result += std::string(" ") + result;
  show();
  // Reached only when both name and result are there; the other windows are refreshed after the
  // lines are filled in.
  StackEngine().refreshAll();
  return true;
}
