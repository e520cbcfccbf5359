// kzdbgui/position_dlgs.h: the jump dialog (2021), which moves a debugger
// window to a typed line, address, trace frame or block; the modeless line
// assembler (2120), which shows the instruction at an address and patches
// target code one typed mnemonic at a time; and the window framework's
// seam for them and the edit-property sheet (the dialogs not handled here
// go to the instance replaced).
#pragma once

#include <cstdint>

#include "kzdbg/value_field.h"
#include "kzdbg/win_updater.h"
#include "kzdbgmod/dialogs.h"
#include "kzui/dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class CCmnDoc;

// The enabling rule of the debugger's commands, which decides the jump
// dialog's trace and coverage entries (none installed: those are off).
void SetJumpCommandState(int (*enabled)(uint32_t id));

// Position kinds of the jump dialog.
enum JumpKind : int { kJumpLine = 0, kJumpAddress = 1, kJumpFrame = 2, kJumpBlock = 3 };

class CJumpDlg : public kzui::Dialog {
 public:
  // initialKind: a JumpKind, or -1 to choose by the window; windowKind: a
  // DebWindowKind, or -1 for the active window's kind.
  CJumpDlg(int initialKind, int windowKind, QWidget* parent = nullptr);

  int SelectedKind() const { return selectedKind_; }
  const DebWndRequest& Request() const { return request_; }
  // The value slots (the line and frame as typed last).
  uint32_t Line() const { return line_; }
  const TargetAddress& Address() const { return address_; }

  void OnKindChange(int index);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  // Shows the kind's value in the position edit.
  void loadKind(int kind);
  // Keeps what the edit holds in the slot of the selected kind; false
  // when it does not evaluate.
  bool keepTyped();
  int kindAt(int index) const;
  void enableWindowCombo();

  QComboBox* format_ = nullptr;
  QComboBox* window_ = nullptr;
  QLabel* windowLabel_ = nullptr;
  QLineEdit* position_ = nullptr;
  CExprValueEx field_;
  int selectedKind_ = -1;
  int initialKind_;
  int windowKind_;
  DebWndRequest request_;
  CCmnDoc* document_ = nullptr;
  uint32_t line_ = 1;
  uint32_t frame_ = 0;
  uint32_t block_ = 1;
  TargetAddress address_{};
  bool lineKnown_ = false, addressKnown_ = false;
};

class CLineAsmDlg : public kzui::Dialog {
 public:
  explicit CLineAsmDlg(QWidget* parent = nullptr);

  // Starts at this address instead of the active window's.
  void SetAddress(const TargetAddress& address) {
    givenAddress_ = address;
    addressGiven_ = 1;
  }
  int IsOpen() const { return open_; }
  // A new showing: open again at the start address.
  void Restart() { on_init_dialog(); }
  // Closed as by its close button (the target goes).
  void Close() { on_cancel(); }
  // Shows the instruction at the address (read when asked); 1 on success.
  int ShowCode(const TargetAddress& address, bool read);
  void OnUpdate();
  void OnMnemonicFocus();
  // Writes the code unless it equals the shown code; the bytes written.
  uint32_t WriteCode(const TargetAddress& address, uint32_t length, const uint8_t* bytes);
  const TargetAddress& ShownAddress() const { return shown_; }
  uint32_t Writes() const { return writes_; }

  // The one dialog the session keeps, made on first use.
  static CLineAsmDlg* Instance(bool create);

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_cancel() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool readAddress(TargetAddress* out);

  int open_ = 0;
  int addressGiven_ = 0;
  TargetAddress givenAddress_{};
  TargetAddress shown_{};
  CExprValue address_;
  uint16_t codeLength_ = 0;
  uint8_t code_[6] = {};
  QString prefix_;
  QLineEdit* mnemonic_ = nullptr;
  QLineEdit* addressEdit_ = nullptr;
  QLabel* codeText_ = nullptr;
  uint32_t writes_ = 0;
};

// The jump dialog, the line assembler and the edit-property sheet behind
// the command operations' seam; other dialogs go to the fallback.
class DebPositionDialogs : public DebDialogs {
 public:
  explicit DebPositionDialogs(DebDialogs* fallback) : fallback_(fallback) {}
  int Show(DebDialog which, DebDialogData& data) override;
  std::vector<uint32_t> EnvSheetPages() override;

 private:
  DebDialogs* fallback_;
};
