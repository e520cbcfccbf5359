// kzdbgui/stack_dialogs.h: the call stack dialog (2220: the frames of the
// stopped target, innermost first, loaded further as the user scrolls to
// the end; Jump makes the chosen frame current), the trace-frame dialog
// (2233, modeless beside the trace window: the trace frame number and the
// previous and next traced line), and the function call dialogs (2222: the
// call expression started on the target; 2223: the called function and its
// result). The engine is reached through StackDialogEngine, one table of
// calls that tests replace.
#pragma once

#include <QDialog>
#include <QListWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzdbgui/var_dialogs.h"
#include "loader/tables.h"

// The engine calls of these dialogs.
struct StackDialogEngine {
  int (*firstFrame)(CallFrame* out) = nullptr;                       // 0 or an error
  int (*callerFrame)(const CallFrame& frame, CallFrame* out) = nullptr;  // 0, -1, or another stop
  int (*formatFrame)(const CallFrame& frame, std::string* text, int withArguments) = nullptr;  // 0 or an error
  int (*currentFrame)(TargetAddress* framePointer) = nullptr;        // 1 when a frame is selected
  int (*selectFrame)(const CallFrame& frame) = nullptr;              // 0 or an error
  int (*callFunction)(const char* text) = nullptr;                   // 0 or an error (pushed)
  void (*setCallOption)(uint32_t option) = nullptr;
  int (*callState)() = nullptr;
  const char* (*calledName)() = nullptr;
  const char* (*callResult)() = nullptr;
  int (*startCall)() = nullptr;                                      // 0, or -1 refused
  void (*refreshAll)() = nullptr;
};
// The table in force (the engine's by default); a null entry keeps the
// engine's.
StackDialogEngine& StackEngine();
void SetStackDialogEngine(const StackDialogEngine& engine);

// The frame list 3247.
class CCallStackList : public QListWidget {
 public:
  explicit CCallStackList(QWidget* parent);
  int32_t m_showArgs = 1;
  int32_t m_moreFrames = 1;
  std::vector<CallFrame> m_frames;
  int m_charWidth = 8;
  // One more frame at the end; its line or -1.
  int LoadOneMore(const TargetAddress* current, bool* isCurrent);
};

class CCallStackDlg : public CVarDialogBase {
 public:
  CCallStackDlg();
  ~CCallStackDlg() override;
  bool OnInitDialog() override;
  void OnOK() override { OnJump(); }
  void OnJump();
  void OnShowArgs();
  void OnSelChange();
  // The list's scroll reached its end: one more frame.
  void OnScrolledToEnd();
  CCallStackList* List() const { return list_; }
  int32_t m_showArgs = 1;

 private:
  bool addLine(const CallFrame& frame);
  void renewExtent(size_t longest);
  CCallStackList* list_ = nullptr;
  size_t longest_ = 0;
};

// Modeless "ﾊﾞｯｸﾄﾚｰｽ"; CBacktraceDlg is the core's name for it.
class CTraceFrameDlg : public QDialog {
 public:
  CTraceFrameDlg();
  // Creates the window (once) and shows it; OnInitDialog runs.
  void Open();
  void OnInitDialog();
  void ShowCurrentFrame();
  void OnPrevious();
  void OnNext();
  uint32_t GetFrameNumber();
  void SetFrameNumber(uint32_t number);
  void Close();
  int IsOpen() const { return m_open; }
  // The core's calls.
  uint32_t BacktraceDlgGetFrame() { return GetFrameNumber(); }
  void BacktraceDlgSetFrame(uint32_t frame) { SetFrameNumber(frame); }
  void BacktraceDlgClose() { Close(); }

 protected:
  void reject() override;

 private:
  void showField();
  int32_t m_open = 0;
  CExprValueEx m_frame;
};
using CBacktraceDlg = CTraceFrameDlg;
// The one trace-frame dialog of the module.
CTraceFrameDlg& TraceFrameDialog();

// "関数ｺｰﾙ".
class CFuncCallDlg : public CVarDialogBase {
 public:
  explicit CFuncCallDlg(const char* text = nullptr);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnShowResult();
  std::string m_text;
  int32_t m_showResult = 1;
  // The text the next dialog starts with.
  static const std::string& LastCallText();
};

// "関数呼び出し結果".
class CFuncResultDlg : public CVarDialogBase {
 public:
  CFuncResultDlg();
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(1); }
  std::string m_function, m_result;
  int m_callState = 0;
};
