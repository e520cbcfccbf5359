// kzdbgui/cmdwnd.h: the command window (kind 0x1007): the document keeps
// the output pane's text (with its length limit), the history of typed
// lines, the log file and the trace list file, and answers the window
// requests; the view is the form of the output pane 3091, the input line
// 3092 and the button 3093 "入力(&E)". A typed line goes to the core's one
// command dispatcher, so the window shows what dbgcli prints for it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

class QComboBox;
class QPlainTextEdit;
class QTimer;
class QPushButton;
class CCmdView;

inline constexpr uint32_t kCmdWndTemplateId = 2186;
inline constexpr uint32_t kCmdWndMenuId = 2362;
inline constexpr int kCmdPaneId = 3091, kCmdInputId = 3092, kCmdButtonId = 3093;
inline constexpr size_t kCmdPaneTrigger = 23040, kCmdPaneKeep = 18432;
inline constexpr size_t kCmdLineMax = 2048;
// The most the probe's record of appended text keeps.
inline constexpr size_t kCmdRecordMax = size_t(16) << 20;

// What the window keeps of the log and trace list for the IDE session
// (taken at construction, given back at destruction), and the history:
// the debugger settings hold them while a core exists, this record
// without one.
struct CmdWndKept {
  std::string logName;
  int logOpenMode = 0;
  int logContent = 3;
  int logState = 1;
  std::string traceName;
  int historyLimit = 50;
  std::vector<std::string> history;  // newest first
};
CmdWndKept& CmdWndKeptState();

class CCmdDoc : public CCmnDoc {
 public:
  CCmdDoc();
  ~CCmdDoc() override;

  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  int OnNewDocument() override;
  void OnClosed() override { handOver(); }

  // Lines each ending in a line feed, as that many requests 18 in one call.
  void AppendLines(const std::string& lines);
  // Runs a typed line as button 3093 does: 1 when it ran.
  int ExecuteLine(const std::string& typed);
  // The output pane's text (CR LF line ends) and the text appended since
  // the last TakeAppended (the probe's record, trimming aside).
  std::string Pane() const { return m_pane.substr(m_nPaneFrom); }
  std::string TakeAppended();
  const std::string& AppendedText() const { return m_appended; }
  void ClearAppended() { m_appended.clear(); }
  size_t AppendedSize() const { return m_appended.size(); }
  const std::deque<std::string>& History() const { return m_history; }
  int HistoryLimit() const { return m_nHistoryLimit; }
  int LogState() const { return m_nLogState; }
  const std::string& LogName() const { return m_strLogName; }
  int OpenLog();
  void CloseLog();
  // The output settings dialog (2148) for the log: 1 after OK.
  int RunOutputSettings();
  int OpenTraceList();
  void CloseTraceList();
  // The view that shows the document (null: none).
  void SetView(CCmdView* view) { m_pView = view; }
  CCmdView* View() const { return m_pView; }
  // Where typed lines go [the core's dispatcher].
  static void SetLineRunner(int (*runner)(const char* line));

  int m_nLogOpenMode = 0;
  int m_nLogContent = 3;
  int m_nVisibleLines = 0;
  std::vector<std::string> m_initialHistory;

 private:
  void append(const char* text, size_t length, bool lineEnd);
  // Text into the pane's buffer, whole lines trimmed from the top first
  // when it goes past the limit: true when it trimmed.
  bool paneAdd(const char* text, size_t length, bool lineEnd);
  // The text from `from` on in the pane's buffer to the host, the probe's
  // record and the view.
  void published(size_t from, bool trimmed);
  void logWrite(const char* text, size_t length, bool lineFeed, int flag);
  // The log and trace files closed and their state kept for the next
  // command window (once).
  void handOver();
  std::string m_pane, m_appended;
  size_t m_nPaneFrom = 0;  // where the pane's text starts in m_pane
  std::deque<std::string> m_history;
  int m_nHistoryLimit = 50;
  int m_nLogState = 1;
  std::string m_strLogName;
  FILE* m_pLog = nullptr;
  std::string m_strTraceName;
  int m_nTraceOpenMode = 1;
  FILE* m_pTrace = nullptr;
  CCmdView* m_pView = nullptr;
  bool m_bHandedOver = false;
};

class CCmdView : public QWidget {
 public:
  CCmdView(CCmdDoc* doc, QWidget* parent = nullptr);
  ~CCmdView() override;
  CCmdDoc* Doc() const { return m_pDoc; }
  // The document is going: a flush still queued finds none.
  void DetachDoc() { m_pDoc = nullptr; }
  QPlainTextEdit* Pane() const { return m_pPane; }
  QComboBox* Input() const { return m_pInput; }
  QPushButton* Button() const { return m_pButton; }
  // The pane's text after the document appended (trimmed: shown again).
  void Appended(const char* text, size_t length, bool trimmed);
  // Shows what was appended since the last time.
  void Flush();
  // At the end of a command: shows at once unless the pane was brought up
  // to date less than a quarter of a second ago (a command file ends a
  // command per line), when the pending update shows it shortly.
  void FlushAtCommandEnd();
  void OnExecute();
  std::string PaneSelection() const;
  std::string InputSelection() const;
  void HistoryChanged();
  void Paste();
  void ApplyFont(const QFont& font);
  // The form's rectangle at creation: the controls at their smallest (the
  // frame cannot be made smaller than it).
  QSize FormSize() const;

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void layoutControls();
  CCmdDoc* m_pDoc;
  QPlainTextEdit* m_pPane;
  QComboBox* m_pInput;
  QPushButton* m_pButton;
  std::string m_strExecuting;
  std::string m_strPendingShow;
  bool m_bResetPending = false;
  bool m_bFlushQueued = false;
  // The view's own: a flush at a command's end stops it, so no timer event
  // is left behind to wake the idle IDE.
  QTimer* m_pFlushTimer = nullptr;
  int64_t m_nLastShowNs = 0;
};

class CCmdFrm : public CCmnFrame {
 public:
  CCmdFrm();
  bool Create(QMdiArea* area, QWidget* view, const QString& title) override;
  // F1: the help context of the command in the input line (query 17), the
  // debugger's help opened at it; 0 when the frame's own help runs instead.
  uint32_t OnContextHelp();
  // 34005 the command replacement sheet; the document's log commands
  // 34006 open, 34007 output settings, 34008 close.
  bool OnCommand(uint32_t id) override;
  // The logging items: opening while no log is open, the others while one is.
  int CommandEnabled(uint32_t id) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The command window's classes on its template.
DebWndClasses CmdWndClasses();
// The command window of the session (null: none open).
CCmdDoc* OpenCmdDoc();
// At the stop of a run that a line typed in the command window started:
// the command window takes the front and its input line the focus back
// (the stop brings the source window forward).
void CmdWndRunStopped();
// A run starts (the debug bars are disabled): a line typed in the command
// window started it.
void CmdWndRunStarting();
