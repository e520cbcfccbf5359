// The jump dialog and the line assembler.
#include "kzdbgui/position_dlgs.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>

#include <cstring>

#include "kzdbg/cmdlang.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/edit_property.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbgui/wnd_template.h"
#include "base/arch.h"
#include "kzui/frame.h"
#include "run/line_assembler.h"
#include "run/memory.h"
#include "run/registers.h"

namespace {

// Moves debugger windows to a line, address, trace frame or block, and assembles single
// instructions into target memory. The jump dialog is made anew for each modal run, gathers its
// starting values from the active document or the program counter, and sends its result as a
// DebWndRequest to a document or window template, where 0 means refused. The line assembler is one
// modeless dialog, hidden and shown again, that steps through memory as lines are entered. Calls
// into the engine are made under EngineLock. DebPositionDialogs::Show picks the dialog and passes
// other requests to a fallback.
constexpr uint16_t kPosRegPc = 23;
constexpr uint16_t kPosErrWrong = 6, kPosErrAddress = 13, kPosErrLine = 19;
// Commands whose state decides the frame, block, coverage and real-time
// memory entries.
constexpr uint32_t kCmdTraceDisplay = 35440, kCmdMultiTrace = 35462, kCmdCoverage = 35466,
                   kCmdRealtimeMemory = 35492;

// While this is null, the commands count as disabled and the jump dialog leaves out their entries.
int (*g_jumpCommandEnabled)(uint32_t) = nullptr;
bool posCommandEnabled(uint32_t id) { return g_jumpCommandEnabled && g_jumpCommandEnabled(id) != 0; }

QString posText(uint32_t id) { return QString::fromStdString(CoreString(id)); }

// An edit, a combo box or a label carrying its control id (also as its
// object name, which the value exchange looks up).
template <class W>
W* posControl(W* w, int id) {
  kzui::set_control_id(w, id);
  w->setObjectName(QString::number(id));
  return w;
}

// Null without a main window or MDI area, and also when the active subwindow is not a CCmnFrame.
CCmnFrame* activeDebFrame() {
  kzui::MainFrame* main = kzui::main_frame();
  if (!main || !main->mdi()) return nullptr;
  return dynamic_cast<CCmnFrame*>(main->mdi()->activeSubWindow());
}

// Null is accepted because on_ok passes the result of FindFrame straight in.
void activateFrame(CCmnFrame* f) {
  if (!f) return;
  if (QMdiArea* a = f->mdiArea()) a->setActiveSubWindow(f);
  f->raise();
}

// A failure is not reported here, since the callers differ: the jump dialog clears the error and
// goes on, the line assembler shows it.
bool readPcAddress(TargetAddress* out) {
  EngineLockGuard engine(EngineLock());
  if (urGetRegisterAddress(kPosRegPc, out) == 0) return true;
  return false;
}

// The buffer starts empty so that the result is defined even if the formatter writes nothing.
std::string addressText(const TargetAddress& a) {
  char buffer[64] = "";
  EngineLockGuard engine(EngineLock());
  adrFormatOffset(&a, buffer, 0);
  return buffer;
}

}  // namespace

// The function is asked while the jump dialog initialises, so a change takes effect the next time
// that dialog opens.
void SetJumpCommandState(int (*enabled)(uint32_t id)) { g_jumpCommandEnabled = enabled; }

// ---- CJumpDlg --------------------------------------------------------------------------------

CJumpDlg::CJumpDlg(int initialKind, int windowKind, QWidget* parent)
    : kzui::Dialog(parent), field_(0, 1), initialKind_(initialKind), windowKind_(windowKind) {
  field_.ExprValueSetSigned(0);
  field_.ExprValueSetRadix(16);
  kzui::set_control_id(this, 2021);
}

void CJumpDlg::build() {
  setWindowTitle(DebUiText("ｼﾞｬﾝﾌﾟ"));
  auto* grid = new QGridLayout(this);
  auto* formatLabel = posControl(new QLabel(DebUiText("指定形式(&T):"), this), 2566);
  format_ = posControl(new QComboBox(this), 2567);
  windowLabel_ = posControl(new QLabel(DebUiText("ｳｨﾝﾄﾞｳ(&W):"), this), 2564);
  window_ = posControl(new QComboBox(this), 2565);
  auto* positionLabel = posControl(new QLabel(DebUiText("表示位置(&P):"), this), 2568);
  position_ = posControl(new QLineEdit(this), 2569);
  formatLabel->setBuddy(format_);
  windowLabel_->setBuddy(window_);
  positionLabel->setBuddy(position_);
  grid->addWidget(formatLabel, 0, 0);
  grid->addWidget(format_, 0, 1);
  grid->addWidget(windowLabel_, 1, 0);
  grid->addWidget(window_, 1, 1);
  grid->addWidget(positionLabel, 2, 0);
  grid->addWidget(position_, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  grid->addLayout(buttons, 3, 0, 1, 2);
  ok_button()->setDefault(true);
  // The activated signal comes from a user's choice and not from setCurrentIndex, so
  // on_init_dialog and OnKindChange can set the index without starting another kind change.
  connect(format_, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { OnKindChange(i); });
}

// The kind is read from the item data because the frame and block entries may be missing, so a
// position in the list does not give the kind.
int CJumpDlg::kindAt(int index) const {
  return index < 0 || index >= format_->count() ? -1 : format_->itemData(index).toInt();
}

// The target window matters for an address alone; on_ok routes the other kinds by windowKind_.
void CJumpDlg::enableWindowCombo() {
  const bool address = selectedKind_ == kJumpAddress;
  window_->setEnabled(address);
  windowLabel_->setEnabled(address);
}

// The combo boxes are filled first because the later steps search them with findData. The line,
// address, frame and block must be settled before loadKind puts one of them in the edit.
bool CJumpDlg::on_init_dialog() {
  // 1. The position kinds and the target windows the session offers.
  format_->addItem(posText(8068), kJumpLine);
  format_->addItem(posText(8070), kJumpAddress);
  if (posCommandEnabled(kCmdTraceDisplay)) format_->addItem(posText(8072), kJumpFrame);
  if (posCommandEnabled(kCmdMultiTrace)) format_->addItem(posText(8074), kJumpBlock);
  window_->addItem(DebUiText("ｿｰｽ"), 0);
  window_->addItem(DebUiText("逆ｱｾﾝﾌﾞﾙ"), 1);
  window_->addItem(DebUiText("ﾒﾓﾘ"), 2);
  if (posCommandEnabled(kCmdCoverage)) window_->addItem(DebUiText("ｶﾊﾞﾚｯｼﾞ"), 3);
  if (posCommandEnabled(kCmdRealtimeMemory)) window_->addItem(DebUiText("ﾘｱﾙﾀｲﾑﾒﾓﾘ"), 4);

  // 2. The active window, and its document when it is of the kind.
  CCmnFrame* active = activeDebFrame();
  const int activeKind = active ? int(active->m_nKind) : -1;
  // A kind of -1 stands for whatever window is active. If the caller names a kind that is not the
  // active one, no document is taken here, and line and address come from the program counter.
  if (windowKind_ == -1) windowKind_ = activeKind;
  if (active && activeKind == windowKind_ && windowKind_ != -1) document_ = active->GetActiveDocument();

  // 3. What the document shows.
  if (document_) {
    // The request is reset before each question so that no answer carries over into the next.
    // These query codes are not the update codes of on_ok: 3 asks for the line here but sets an
    // address there, and 28 asks for the block that 27 sets.
    DebWndRequest q;
    q.nCode = 3;
    if (document_->Query(&q) == 1) line_ = q.nValue, lineKnown_ = true;
    q = DebWndRequest{};
    q.nCode = 4;
    if (document_->Query(&q) == 1) address_ = q.addr, addressKnown_ = true;
    q = DebWndRequest{};
    q.nCode = 5;
    if (document_->Query(&q) == 1) frame_ = q.nValue;
    q = DebWndRequest{};
    q.nCode = 28;
    if (document_->Query(&q) == 1) block_ = q.nValue;
  }
  // 4. The program counter for what is still unknown.
  if (!lineKnown_ || !addressKnown_) {
    // Values the document supplied are kept; the program counter fills the gaps. The line is
    // looked up from the program counter, not from the document's address, and a line of 0 counts
    // as not found. Failures are cleared silently, because the user can still type a position.
    TargetAddress pc{};
    if (readPcAddress(&pc)) {
      if (!addressKnown_) address_ = pc, addressKnown_ = true;
      if (!lineKnown_) {
        EngineLockGuard engine(EngineLock());
        SourcePosition p{};
        if (symFindLineOfAddress(&p, &pc, 1) == 1 && p.line) line_ = p.line, lineKnown_ = true;
        else dbgClearErrors();
      }
    } else {
      ErrorClear();
      if (!addressKnown_) address_ = TargetAddress{};
    }
  }

  // 5. The kind to start with.
  int kind = initialKind_;
  // A start kind outside the range, such as -1, leaves the choice to the window kind. The test
  // relies on kJumpLine being the lowest constant and kJumpBlock the highest.
  if (kind < kJumpLine || kind > kJumpBlock) {
    const uint32_t w = uint32_t(windowKind_);
    if (IsSourceKind(w)) kind = kJumpLine;
    else if (w == kWndDisasm || w == kWndMemory) kind = kJumpAddress;
    else if (w == kWndTrace || w == 0x100a) kind = kJumpFrame;
    else kind = lineKnown_ ? kJumpLine : kJumpAddress;
  }
  // Frame and block are missing while their commands are disabled; the line entry is added
  // unconditionally and can stand in.
  if (format_->findData(kind) < 0) kind = kJumpLine;
  // 6. The window entry by the window kind.
  int entry = 0;
  // These numbers are the item data given above and also index the kinds table in on_ok, so the
  // three must stay in step.
  switch (uint32_t(windowKind_)) {
    case kWndCoverage: entry = 3; break;
    case kWndDisasm: entry = 1; break;
    case kWndMemory: entry = 2; break;
    case kWndRealtimeMemory: entry = 4; break;
    default: entry = 0; break;
  }
  // The coverage and real-time entries may be absent. findData then gives -1, which is raised to
  // 0, the source entry.
  window_->setCurrentIndex(std::max(0, window_->findData(entry)));
  // 7. Shown with the focus in the position edit.
  format_->setCurrentIndex(format_->findData(kind));
  // Called directly because setting the index in code does not run OnKindChange.
  loadKind(kind);
  return false;
}

// Shows the stored value of a kind and sets the field to read it the same way: addresses in
// unsigned hex, lines in unsigned decimal, frames and blocks in signed decimal. A frame stored as
// 0xFFFFFFFB appears as -5, while a line is never shown as negative.
void CJumpDlg::loadKind(int kind) {
  selectedKind_ = kind;
  if (kind == kJumpAddress) {
    field_.ExprValueSetRadix(16);
    field_.ExprValueSetSigned(0);
    field_.ExprValueSetWord(address_.offset);
    position_->setText(QString::fromStdString(addressText(address_)));
  } else {
    const uint32_t value = kind == kJumpLine ? line_ : kind == kJumpFrame ? frame_ : block_;
    field_.ExprValueSetRadix(10);
    field_.ExprValueSetSigned(kind == kJumpLine ? 0 : 1);
    field_.ExprValueSetWord(value);
    position_->setText(QString::number(kind == kJumpLine ? value : int32_t(value)));
  }
  position_->setFocus();
  position_->selectAll();
  enableWindowCombo();
}

bool CJumpDlg::keepTyped() {
  CDataExchange dx;
  dx.dialog = this;
  dx.save = true;
  if (!DDX_ExprValueEx(dx, 2569, field_)) {
    position_->selectAll();
    return false;
  }
  const uint32_t low = field_.ExprValueGetLowWord();
  switch (selectedKind_) {
    case kJumpLine: line_ = low; break;
    // Only the offset is replaced; the other parts of the address remain those of the document or
    // program counter.
    case kJumpAddress: address_.offset = low; break;
    case kJumpFrame: frame_ = low; break;
    case kJumpBlock: block_ = low; break;
    default: break;
  }
  return true;
}

void CJumpDlg::OnKindChange(int index) {
  const int kind = kindAt(index);
  // The combo box has already moved when this runs, but selectedKind_ still names the old kind
  // until loadKind. That is what lets keepTyped file the text correctly and a refusal put the
  // combo box back.
  if (kind < 0 || kind == selectedKind_) return;
  if (!keepTyped()) {
    // The bad value stays under its own kind.
    format_->setCurrentIndex(format_->findData(selectedKind_));
    return;
  }
  loadKind(kind);
}

// Builds one request and offers it to the receiver that suits the kind and window, then to a
// fallback. The dialog closes only after one of them has accepted with a nonzero result.
void CJumpDlg::on_ok() {
  if (!guard().commit() || !keepTyped()) return;
  request_ = DebWndRequest{};
  int accepted = 0;
  const uint32_t w = uint32_t(windowKind_);
  // A window kind without a template counts as a refusal, so the fallback gets its turn.
  auto toTemplate = [](uint32_t kind, DebWndRequest* r) {
    CDebWndTemplateQt* t = DebWndTemplateOf(kind);
    return t ? t->Update(r) : 0;
  };
  if (selectedKind_ == kJumpAddress) {
    request_.nCode = 3;
    request_.addr = address_;
    // Indexed by the item data of the window combo box, so the order must match its values: 2 is
    // the memory window.
    static const uint32_t kinds[] = {kWndSource, kWndDisasm, kWndMemory, kWndCoverage, kWndRealtimeMemory};
    const int entry = window_->currentIndex() < 0 ? -1 : window_->currentData().toInt();
    if (entry >= 0 && entry < 5) {
      CDebWndTemplateQt* t = DebWndTemplateOf(kinds[entry]);
      if (t && t->Update(&request_) != 0) {
        accepted = 1;
        // The window comes to the front only after its template has accepted the address.
        activateFrame(t->FindFrame(nullptr));
      }
    } else if (document_) {
      accepted = document_->Update(&request_);
    }
  } else {
    request_.nCode = selectedKind_ == kJumpLine ? 4 : selectedKind_ == kJumpFrame ? 5 : 27;
    request_.nValue = selectedKind_ == kJumpLine ? line_ : selectedKind_ == kJumpFrame ? frame_ : block_;
    // Source windows are asked through the document found at the start; disassembly, memory and
    // trace windows through their template, which needs no document. Another kind of window gets
    // the request if it has a document, and otherwise accepted stays 0.
    if (IsSourceKind(w)) accepted = document_ ? document_->Update(&request_) : 0;
    else if (w == kWndDisasm || w == kWndMemory || w == kWndTrace) accepted = toTemplate(w, &request_);
    else if (document_) accepted = document_->Update(&request_);
  }
  if (!accepted) {
    // The fallback receiver; when it refuses too the dialog stays open.
    const bool position = selectedKind_ == kJumpLine || selectedKind_ == kJumpAddress;
    accepted = toTemplate(position ? kWndSource : kWndTrace, &request_);
    if (!accepted) {
      ErrorPush(selectedKind_ == kJumpLine ? kPosErrLine : selectedKind_ == kJumpAddress ? kPosErrAddress : kPosErrWrong);
      ErrorsShow();
      position_->setFocus();
      position_->selectAll();
      return;
    }
  }
  done(kzui::kIdOk);
}

// ---- CLineAsmDlg -----------------------------------------------------------------------------

CLineAsmDlg::CLineAsmDlg(QWidget* parent) : kzui::Dialog(parent) {
  address_.ExprValueReset(1);
  kzui::set_control_id(this, 2120);
}

// The main frame is the parent and may delete the dialog; QPointer then turns null instead of
// dangling, and the next call with create set makes a new one. Without create the result can be
// null.
CLineAsmDlg* CLineAsmDlg::Instance(bool create) {
  static QPointer<CLineAsmDlg> one;
  if (!one && create) one = new CLineAsmDlg(kzui::main_frame());
  return one.data();
}

void CLineAsmDlg::build() {
  setWindowTitle(DebUiText("ﾗｲﾝｱｾﾝﾌﾞﾙ"));
  auto* grid = new QGridLayout(this);
  auto* addressLabel = posControl(new QLabel(DebUiText("開始ｱﾄﾞﾚｽ(&S):"), this), 2650);
  addressEdit_ = posControl(new QLineEdit(this), 2651);
  auto* mnemonicLabel = posControl(new QLabel(DebUiText("ﾆｰﾓﾆｯｸ(&M):"), this), 2652);
  mnemonic_ = posControl(new QLineEdit(this), 2653);
  mnemonic_->setMaxLength(2048);
  codeText_ = posControl(new QLabel(DebUiText("ｺｰﾄﾞﾃﾞｰﾀ:"), this), 2654);
  addressLabel->setBuddy(addressEdit_);
  mnemonicLabel->setBuddy(mnemonic_);
  auto* update = posControl(new QPushButton(DebUiText("更新(&U)"), this), 2655);
  auto* close = posControl(new QPushButton(DebUiText("閉じる"), this), kzui::kIdCancel);
  // As the default button, it lets Enter assemble one line after another from the keyboard. Close
  // gives up autoDefault because it would otherwise become the default on taking the focus.
  update->setDefault(true);
  update->setAutoDefault(true);
  close->setAutoDefault(false);
  grid->addWidget(addressLabel, 0, 0);
  grid->addWidget(addressEdit_, 0, 1);
  grid->addWidget(update, 0, 2);
  grid->addWidget(mnemonicLabel, 1, 0);
  grid->addWidget(mnemonic_, 1, 1);
  grid->addWidget(close, 1, 2);
  grid->addWidget(codeText_, 2, 0, 1, 3);
  setMinimumWidth(420);
  connect(update, &QPushButton::clicked, this, [this] { OnUpdate(); });
  connect(close, &QPushButton::clicked, this, [this] { on_cancel(); });
  // The filter lets OnMnemonicFocus load the code of a newly typed address when the user moves on
  // to the mnemonic.
  mnemonic_->installEventFilter(this);
}

bool CLineAsmDlg::on_init_dialog() {
  open_ = 1;
  // The label's caption is kept because ShowCode rebuilds the whole text as caption plus hex
  // bytes.
  prefix_ = codeText_->text();
  TargetAddress start{};
  // The start is the address the caller gave, else the active window's, else the program counter,
  // else zero. The error of a refused window query is cleared first, so what is shown after a
  // failed register read belongs to that read.
  if (addressGiven_) {
    start = givenAddress_;
  } else {
    DebWndRequest q;
    q.nCode = 33;
    CDebCore* core = GetDebCore();
    if (core && core->winUpdater.WinMgrQueryActive(&q) == 1) {
      start = q.addr;
    } else {
      ErrorClear();
      if (!readPcAddress(&start)) {
        ErrorsShow();
        start = TargetAddress{};
      }
    }
  }
  ShowCode(start, true);
  return false;
}

// The dialog is hidden rather than destroyed, since Instance hands it out again. Clearing open_
// stops the event filter from reading memory meanwhile.
void CLineAsmDlg::on_cancel() {
  open_ = 0;
  hide();
  setResult(kzui::kIdCancel);
}

// Disassembles the instruction at the address and makes it the current one. On failure the
// mnemonic and code are blank, but the address is still shown and becomes current, so the user can
// enter an instruction there. Returns 1 on success and 0 on an error.
int CLineAsmDlg::ShowCode(const TargetAddress& address, bool read) {
  bool error = false;
  QString code = prefix_;
  QString mnemonic;
  if (read) {
    EngineLockGuard engine(EngineLock());
    uint8_t bytes[6] = {};
    codeLength_ = 0;
    const uint32_t got = umReadMemory(&address, 1, 6, bytes) & 0xFFFF;
    // A short read is an error only for now. Near the end of readable memory, 2 bytes are enough
    // for a 2-byte instruction, and the read's error is then dropped; a 4-byte instruction does
    // not fit in those 2 bytes and the error stands.
    error = got < 6;
    if (got > 0) {
      char text[2049] = "";
      uint32_t length = 0;
      if (uaDisassemble(&address, uint16_t(got), bytes, text, sizeof text, &length) == 0 && length > 0 &&
          length <= got) {
        codeLength_ = uint16_t(length);
        std::memcpy(code_, bytes, sizeof code_);
        mnemonic = QString::fromStdString(text).trimmed();
        for (uint32_t i = 0; i < length; ++i) code += QString::asprintf("%02X", bytes[i]);
        if (error) dbgClearErrors();
        error = false;
      } else {
        error = true;
      }
    }
  }
  if (error) {
    ErrorsShow();
    mnemonic.clear();
    code = prefix_;
    codeLength_ = 0;
  }
  mnemonic_->setText(mnemonic);
  codeText_->setText(code);
  // Both shown_ and the address edit must be set before setFocus below. The focus event can run
  // OnMnemonicFocus at once, which would call ShowCode again if the two differed.
  shown_ = address;
  address_.ExprValueSetAddress(address);
  CDataExchange dx;
  dx.dialog = this;
  DDX_ExprValue(dx, 2651, address_);
  mnemonic_->setFocus();
  mnemonic_->selectAll();
  return error ? 0 : 1;
}

bool CLineAsmDlg::readAddress(TargetAddress* out) {
  CDataExchange dx;
  dx.dialog = this;
  dx.save = true;
  if (!DDX_ExprValue(dx, 2651, address_)) {
    addressEdit_->selectAll();
    return false;
  }
  *out = address_.ExprValueGetAddress();
  return true;
}

// Returns the number of bytes in place, which the caller compares with length. If the bytes equal
// those ShowCode last read, nothing is written and length is returned as success. That comparison
// holds only for the address on display, so callers must not pass another; OnUpdate checks this
// first.
uint32_t CLineAsmDlg::WriteCode(const TargetAddress& address, uint32_t length, const uint8_t* bytes) {
  if (length == codeLength_ && std::memcmp(bytes, code_, std::min<size_t>(length, sizeof code_)) == 0 &&
      length <= sizeof code_)
    return length;
  EngineLockGuard engine(EngineLock());
  ++writes_;
  return umWriteMemory(&address, 1, length, bytes) & 0xFFFF;
}

// Does one of two things. If the address was edited, it just shows the code there and leaves the
// mnemonic unused. If not, it assembles the mnemonic, writes it and moves on: a 2-byte instruction
// at 0x1000 leads to 0x1002.
void CLineAsmDlg::OnUpdate() {
  const TargetAddress before = shown_;
  TargetAddress at{};
  if (!readAddress(&at)) return;
  const std::string text = mnemonic_->text().left(2048).toStdString();
  QLineEdit* faulty = nullptr;
  if (at.offset == before.offset) {
    if (text.empty()) {
      mnemonic_->setFocus();
      return;
    }
    std::string line(text);
    // cmdExpandLine works in place and may lengthen the text, so the buffer is enlarged and filled
    // with zeros beforehand.
    line.resize(4096, '\0');
    uint8_t out[kUaMaxCode] = {};
    uint32_t length = 0;
    int assembled = -1;
    {
      // One lock covers expansion and assembly. It ends with this block, and WriteCode takes its
      // own.
      EngineLockGuard engine(EngineLock());
      if (cmdExpandLine(line.data()) == 0) assembled = uaAssembleLine(line.c_str(), &at, &length, out);
    }
    if (assembled != 0) {
      // The focus goes to the likely cause: the mnemonic if it did not assemble, the address if
      // memory did not take all the bytes.
      faulty = mnemonic_;
    } else if (WriteCode(at, length, out) == length) {
      at.offset += length;
    } else {
      faulty = addressEdit_;
    }
  }
  if (faulty) {
    ErrorsShow();
    faulty->setFocus();
    faulty->selectAll();
  } else {
    ShowCode(at, true);
  }
  // The windows are refreshed after a failure too, because a write that fell short may still have
  // changed some bytes.
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CLineAsmDlg::OnMnemonicFocus() {
  const TargetAddress before = shown_;
  TargetAddress at{};
  if (!readAddress(&at)) return;
  // With the address unchanged nothing is reloaded, so a half-typed mnemonic survives when the
  // focus leaves and returns.
  if (at.offset != before.offset) ShowCode(at, true);
}

bool CLineAsmDlg::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed and still goes to the base class, so the edit takes the focus as
  // usual.
  if (watched == mnemonic_ && event->type() == QEvent::FocusIn && open_) OnMnemonicFocus();
  return kzui::Dialog::eventFilter(watched, event);
}

// ---- The seam --------------------------------------------------------------------------------

int DebPositionDialogs::Show(DebDialog which, DebDialogData& d) {
  const bool handled = which == DebDialog::Jump || which == DebDialog::LineAssemble ||
                       which == DebDialog::EditProperty;
  // Widgets need a QApplication. Under a plain core application, these dialogs go to the fallback
  // as well, and without a fallback the answer is 0.
  if (!handled || !qobject_cast<QApplication*>(QCoreApplication::instance()))
    return fallback_ ? fallback_->Show(which, d) : 0;
  switch (which) {
    case DebDialog::Jump: {
      // value: the kind to start with (-1 by the window); id: the window kind.
      CJumpDlg dlg(d.value, d.id ? int(d.id) : -1, kzui::main_frame());
      if (dlg.do_modal() != kzui::kIdOk) return 0;
      // The caller's data is changed only after OK; a cancelled dialog leaves it as it was.
      d.value = dlg.SelectedKind();
      d.address = dlg.Address();
      return 1;
    }
    case DebDialog::LineAssemble: {
      CLineAsmDlg* dlg = CLineAsmDlg::Instance(true);
      // Bit 0 of the options says that the caller supplies the start address.
      if (d.options & 1) dlg->SetAddress(d.address);
      if (!dlg->isVisible()) {
        // Every showing starts afresh at the active window's address.
        const bool again = dlg->created();
        // Whether the dialog already existed is noted before show, so that Restart runs for a
        // repeated showing and not for the first.
        dlg->show();
        if (again) dlg->Restart();
      }
      dlg->raise();
      dlg->activateWindow();
      // The dialog is modeless, so this returns as soon as it is on screen and says nothing about
      // what the user does there.
      return 1;
    }
    case DebDialog::EditProperty:
      // A caption of 0 selects the default caption 8148.
      return RunEditPropertySheet(d.value, d.caption ? d.caption : 8148, d.text);
    default:
      return 0;
  }
}

// These dialogs add no pages of their own; without a fallback the list is empty.
std::vector<uint32_t> DebPositionDialogs::EnvSheetPages() {
  return fallback_ ? fallback_->EnvSheetPages() : std::vector<uint32_t>{};
}
