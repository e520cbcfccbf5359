// The command window: its document (pane text and limit, history, log and
// trace list files, the window requests), its form view and its frame.
#include "kzdbgui/cmdwnd.h"
#include "kzdbgui/ui_texts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/host_frame.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/cmd_sheet.h"
#include "kzdbgui/cmdsend.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace {

constexpr uint16_t kErrFileNotOpened = 515;
// Sent by published() for each piece of text added to the pane, with a pointer to the new
// characters.
constexpr uint32_t kNoticeCmdText = 11;
// The pane is brought up to date at most this often while output flows
// (the abort dialog pumps the events between lines).
constexpr int kFlushDelayMs = 250;
// The trimmed text the pane's buffer may keep in front before it moves.
constexpr size_t kPaneSlack = 256 * 1024;

int (*g_lineRunner)(const char* line) = nullptr;

// A runner set through SetLineRunner takes the place of the dispatcher. A null runner, the
// starting value, means the dispatcher runs the line.
int runLine(const char* line) {
  if (g_lineRunner) return g_lineRunner(line);
  return DebDispatcher().ExecuteCommandLine(line);
}

int echoFlag() {
  CDebCore* c = GetDebCore();
  return c ? c->debSetting.commandEcho : 0;
}

// An empty string counts as blank too, since the search then finds nothing and gives npos.
bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

QString local(const std::string& s) { return QString::fromLocal8Bit(s.data(), int(s.size())); }
std::string fromLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The pane's text as the edit control shows it (line feeds only).
QString shown(const std::string& s) {
  // A CR is dropped only when an LF follows it directly, so "a\r\nb\rc" becomes "a\nb\rc". A CR
  // elsewhere in the text is kept.
  std::string t;
  t.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t.push_back(s[i]);
  return local(t);
}

// Writes up to limit characters and then a zero, so the buffer behind out must hold limit + 1
// bytes. With limit 1023 that is 1024. Longer text is cut without notice, and a null out is
// ignored.
void copyOut(const std::string& text, char* out, size_t limit) {
  if (!out) return;
  size_t n = std::min(text.size(), limit);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

// The record used when there is no core. It is made at the first call and lives until the program
// ends, so it outlasts each command window.
CmdWndKept& CmdWndKeptState() {
  static CmdWndKept kept;
  return kept;
}

// ---- CCmdDoc ----

void CCmdDoc::SetLineRunner(int (*runner)(const char* line)) { g_lineRunner = runner; }

namespace {
// What the window keeps between openings: the settings' when a core
// exists, else the module's own record.
CmdWndKept keptState() {
  CDebCore* c = GetDebCore();
  if (!c) return CmdWndKeptState();
  const CDebSetting& set = c->debSetting;
  CmdWndKept k;
  k.logName = set.CmdLogGetFileName();
  k.logOpenMode = set.CmdLogGetOpenMode();
  k.logContent = set.CmdLogGetContentMode();
  k.logState = set.CmdLogGetState();
  k.traceName = set.TraceListGetFileName();
  set.GetCmdHistory(&k.historyLimit, &k.history);
  return k;
}

// Takes over the log and trace fields only. The record handed in by handOver() carries no history,
// so copying the whole struct into the module's own record would wipe the lines that SaveState()
// put there.
void keepLog(const CmdWndKept& k) {
  if (CDebCore* c = GetDebCore()) {
    CDebSetting& set = c->debSetting;
    set.CmdLogSetFileName(k.logName);
    set.CmdLogSetOpenMode(k.logOpenMode);
    set.CmdLogSetContentMode(k.logContent);
    set.CmdLogSetState(k.logState);
    set.TraceListSetFileName(k.traceName);
    return;
  }
  CmdWndKept& own = CmdWndKeptState();
  own.logName = k.logName;
  own.logOpenMode = k.logOpenMode;
  own.logContent = k.logContent;
  own.logState = k.logState;
  own.traceName = k.traceName;
}
}  // namespace

// Goes on with the log and trace files the last command window left. The name tests matter:
// OpenLog() and OpenTraceList() ask the user for a file when the name is empty, and opening a
// window must not bring up that dialog.
CCmdDoc::CCmdDoc() {
  const CmdWndKept k = keptState();
  m_strLogName = k.logName;
  m_nLogOpenMode = k.logOpenMode;
  m_nLogContent = k.logContent;
  m_nLogState = k.logState;
  m_strTraceName = k.traceName;
  if (!m_strLogName.empty()) {
    // OpenLog() sets the state to 2 when it succeeds, so a log that was paused (3) has to be put
    // back to 3 afterwards. If the file can't be opened the state stays at 1, as OpenLog() left
    // it.
    int state = m_nLogState;
    OpenLog();
    if (m_pLog && state == 3) m_nLogState = 3;
  }
  if (!m_strTraceName.empty()) {
    // The open mode of the trace list is not among the kept values. It is set to append here,
    // because any other mode would empty the file the last window wrote.
    m_nTraceOpenMode = 1;
    OpenTraceList();
  }
}

// The state is handed over first, while names and files are still there. Then the view is told to
// let go of the document, so that its own destructor doesn't reach back into a deleted object.
CCmdDoc::~CCmdDoc() {
  handOver();
  if (m_pView) m_pView->DetachDoc();
}

// Does its work once. On a second call the files would already be closed, and the record would get
// the old open mode in place of append, which could empty the log when the next window opens it.
void CCmdDoc::handOver() {
  if (m_bHandedOver) return;
  m_bHandedOver = true;
  CmdWndKept k;
  k.logName = m_strLogName;
  // The next command window continues the same file.
  k.logOpenMode = m_pLog ? 1 : m_nLogOpenMode;
  k.logContent = m_nLogContent;
  k.logState = m_nLogState;
  // The names are left in the record although the files are closed below. That is what makes the
  // next window reopen them; CloseLog() and CloseTraceList() clear the name and so end this.
  k.traceName = m_strTraceName;
  keepLog(k);
  if (m_pLog) std::fclose(m_pLog);
  if (m_pTrace) std::fclose(m_pTrace);
  m_pLog = m_pTrace = nullptr;
}

int CCmdDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  // A reopened window brings the saved history in its open parameter
  // (code with bit value 8); otherwise the settings' history.
  DebWndRequest* p = Template() ? Template()->OpenParam() : nullptr;
  // The 8 is tested as a bit, so codes such as 8, 9 or 12 all count. Without the extra block the
  // code falls back to the kept history.
  if (p && (p->nCode & 8) && p->pExtra) {
    const DebCmdWndState* state = static_cast<const DebCmdWndState*>(p->pExtra);
    m_nHistoryLimit = int(state->historyLimit);
    m_initialHistory = state->history;
  } else {
    const CmdWndKept k = keptState();
    m_nHistoryLimit = k.historyLimit;
    m_initialHistory = k.history;
  }
  // The history runs from the newest line to the oldest, so the trimming below takes lines from
  // the back. With a limit of 3 and five saved lines the two oldest go. The empty test ends that
  // loop when the limit is negative.
  for (const std::string& line : m_initialHistory) m_history.push_back(line);
  while (int(m_history.size()) > m_nHistoryLimit && !m_history.empty()) m_history.pop_back();
  m_initialHistory.clear();
  if (m_pView) m_pView->HistoryChanged();
  return 1;
}

// Stores the history newest first, the order OnNewDocument() expects. With a core it goes into the
// saved window information, otherwise into the module's own record.
int CCmdDoc::SaveState() {
  const std::vector<std::string> lines(m_history.begin(), m_history.end());
  if (CDebCore* c = GetDebCore()) {
    c->debSetting.SaveWndInfo(kCmdWndKind, "", DebCmdWndState{uint32_t(m_nHistoryLimit), lines});
    return 0;
  }
  CmdWndKept& k = CmdWndKeptState();
  k.historyLimit = m_nHistoryLimit;
  k.history = lines;
  return 0;
}

// Copies the text instead of moving it out. A move would give the large buffer reserved in
// published() to the caller, and it would have to be allocated again for the next output.
std::string CCmdDoc::TakeAppended() {
  std::string s(m_appended);
  m_appended.clear();
  return s;
}

// Adds one piece to m_pane and tells whether the visible text lost lines at its top. The visible
// pane begins at m_nPaneFrom; what lies before that is dead text waiting to be erased in
// published(). The given text needs no ending zero.
bool CCmdDoc::paneAdd(const char* given, size_t length, bool lineEnd) {
  // A lone line feed becomes CR LF; a line gets CR LF after it.
  const bool lone = !lineEnd && length == 1 && given[0] == '\n';
  const size_t add = lone ? 2 : length + (lineEnd ? 2 : 0);
  bool trimmed = false;
  // The size test comes before the new text is added, so the pane may be longer than the trigger
  // for a while after a big piece. The second half of the test below also keeps the subtraction
  // for `at` from going under zero.
  const size_t paneLength = m_pane.size() - m_nPaneFrom;
  if (paneLength + add > kCmdPaneTrigger && paneLength > kCmdPaneKeep) {
    // Whole lines go from the top: up to the start of the line that
    // holds character (length - 18432). The text before is dropped from
    // the buffer only now and then, not at every trim.
    size_t at = m_pane.size() - kCmdPaneKeep;
    // The search starts one character before `at`, so a line that begins exactly at `at` is kept
    // from its first character. With 30000 characters, 18432 to keep and a line feed at 11540,
    // `at` is 11568 and the cut falls at 11541.
    size_t start = m_pane.rfind('\n', at == 0 ? 0 : at - 1);
    size_t cut = start == std::string::npos ? 0 : start + 1;
    // When one line alone is longer than the part to keep, the cut lands on the present start or
    // before it. Then nothing is trimmed, and the start never moves backwards.
    if (cut > m_nPaneFrom) {
      m_nPaneFrom = cut;
      trimmed = true;
    }
  }
  if (lone) {
    m_pane.append("\r\n", 2);
  } else {
    m_pane.append(given, length);
    if (lineEnd) m_pane.append("\r\n", 2);
  }
  return trimmed;
}

// Passes on the text from offset `from` to the host, the record and the view. The offset stays
// good after a trim, because paneAdd() moves m_nPaneFrom but does not shorten m_pane.
void CCmdDoc::published(size_t from, bool trimmed) {
  // The pointer is taken only now, since the appends in paneAdd() may have moved the buffer.
  const char* text = m_pane.c_str() + from;
  const size_t add = m_pane.size() - from;
  // The host may pass the window's output on.
  PostMainFrameNotify(kNoticeCmdText, reinterpret_cast<intptr_t>(text), 0);
  // The probe's record keeps the latest 16 MB at most (whole lines). Its
  // room is taken once: pages are touched only as text comes.
  if (m_appended.capacity() < kCmdRecordMax) m_appended.reserve(kCmdRecordMax);
  if (m_appended.size() + add > kCmdRecordMax) {
    // Drops about the older half at one go, up to the next line end, so that a full record isn't
    // shifted for each new line. If no line feed follows the middle, the whole record is dropped.
    size_t cut = m_appended.find('\n', m_appended.size() / 2);
    m_appended.erase(0, cut == std::string::npos ? m_appended.size() : cut + 1);
  }
  m_appended.append(text, add);
  if (m_pView) m_pView->Appended(text, add, trimmed);
  // This has to stay the last step: the erase shifts m_pane, and neither `text` nor `from` fits
  // the buffer afterwards.
  if (m_nPaneFrom >= kPaneSlack) {
    m_pane.erase(0, m_nPaneFrom);
    m_nPaneFrom = 0;
  }
}

void CCmdDoc::append(const char* given, size_t length, bool lineEnd) {
  const size_t from = m_pane.size();
  published(from, paneAdd(given, length, lineEnd));
}

// Adds many lines but publishes them as one piece, so there is one notice and one view update for
// the whole block. The last line may lack its line feed: "a\nb" gives "a\r\nb\r\n" in the pane,
// with `at` going 0, 2, 4 and so past the length of 3.
void CCmdDoc::AppendLines(const std::string& lines) {
  const size_t from = m_pane.size();
  bool trimmed = false;
  for (size_t at = 0; at < lines.size();) {
    const char* line = lines.data() + at;
    const char* lf = static_cast<const char*>(std::memchr(line, '\n', lines.size() - at));
    const size_t length = lf ? size_t(lf - line) : lines.size() - at;
    // The call stands left of the || on purpose. The other way round, the lines after the first
    // trim would be skipped and lost.
    trimmed = paneAdd(line, length, true) || trimmed;
    at += length + 1;
  }
  published(from, trimmed);
  // The log takes each line with its line feed.
  if (m_pLog && m_nLogState == 2 && (m_nLogContent & 2)) {
    // The block goes to the file as given, with line feeds and not CR LF, and a missing last line
    // feed is added. Text "a\nb" is written as "a\nb\n".
    std::fwrite(lines.data(), 1, lines.size(), m_pLog);
    if (!lines.empty() && lines.back() != '\n') std::fputc('\n', m_pLog);
    std::fflush(m_pLog);
  }
}

// Writes only while the log is running (state 2). In state 3 the file stays open but takes no
// text. The flag is a bit of the content mode: 1 for command lines, 2 for output, so content 3
// logs both and content 1 the commands alone. The flush brings the text to the file right after
// each write.
void CCmdDoc::logWrite(const char* text, size_t length, bool lineFeed, int flag) {
  if (!m_pLog || m_nLogState != 2 || !(m_nLogContent & flag)) return;
  std::fwrite(text, 1, length, m_pLog);
  if (lineFeed) std::fputc('\n', m_pLog);
  std::fflush(m_pLog);
}

// Handles the codes that bring text to the window. It returns 1 for a code it knows and 0 for
// others or a null request; a null line counts as an empty one.
int CCmdDoc::Update(DebWndRequest* r) {
  if (!r) return 0;
  CmdWndHandOver();
  const char* line = r->pszLine ? r->pszLine : "";
  const size_t length = std::strlen(line);
  switch (r->nCode) {
    case 16:
      // With the echo off the command line is missing from the pane but still goes to the log, if
      // the log's content mode takes commands.
      if (echoFlag()) append(line, length, true);
      logWrite(line, length, true, 1);
      return 1;
    // Text without an end of line, which later calls may continue. A single line feed sent this
    // way ends the line in the pane as CR LF, while the log gets the plain line feed.
    case 17:
      append(line, length, false);
      logWrite(line, length, false, 2);
      return 1;
    case 18:
      append(line, length, true);
      logWrite(line, length, true, 2);
      return 1;
    case 19:
      m_history.clear();
      if (m_pView) m_pView->HistoryChanged();
      return 1;
    // Answers 1 whether or not a trace list is open, so the sender can't tell from the result that
    // the line was written.
    case 31:
      if (m_pTrace) {
        std::fwrite(line, 1, length, m_pTrace);
        std::fputc('\n', m_pTrace);
        std::fflush(m_pTrace);
      }
      return 1;
    default:
      return 0;
  }
}

// Opens the log under m_strLogName, asking for a file first if there is no name. When the user
// cancels that dialog, name, state and any open file stay as they were.
int CCmdDoc::OpenLog() {
  if (m_strLogName.empty()) {
    std::string path;
    if (SelectLoggingFile(&path) != 0 || path.empty()) return 0;
    m_strLogName = path;
  }
  // The old file is closed before the new one is opened, since both may be the same file and its
  // buffered text must be out first. Mode 1 appends; any other value empties the file.
  if (m_pLog) std::fclose(m_pLog);
  m_pLog = std::fopen(m_strLogName.c_str(), m_nLogOpenMode == 1 ? "a" : "w");
  if (!m_pLog) {
    // The error text is pushed before the name is cleared, because it is built from that name.
    // With the name gone, the next OpenLog() asks for a file instead of trying the same one again.
    ErrorPushText(kErrFileNotOpened, m_strLogName.c_str());
    m_strLogName.clear();
    m_nLogState = 1;
    ErrorsShow();
    return 0;
  }
  m_nLogState = 2;
  return 1;
}

// Ends logging for good, unlike the pause of state 3. With the name cleared, the next command
// window doesn't reopen the file.
void CCmdDoc::CloseLog() {
  if (m_pLog) std::fclose(m_pLog);
  m_pLog = nullptr;
  m_strLogName.clear();
  m_nLogState = 1;
}

// Works like OpenLog(), but there is no state besides the file itself: a null m_pTrace means that
// no trace is written.
int CCmdDoc::OpenTraceList() {
  if (m_strTraceName.empty()) {
    std::string path;
    if (SelectLoggingFile(&path) != 0 || path.empty()) return 0;
    m_strTraceName = path;
  }
  if (m_pTrace) std::fclose(m_pTrace);
  m_pTrace = std::fopen(m_strTraceName.c_str(), m_nTraceOpenMode == 1 ? "a" : "w");
  if (!m_pTrace) {
    ErrorPushText(kErrFileNotOpened, m_strTraceName.c_str());
    m_strTraceName.clear();
    ErrorsShow();
    return 0;
  }
  return 1;
}

void CCmdDoc::CloseTraceList() {
  if (m_pTrace) std::fclose(m_pTrace);
  m_pTrace = nullptr;
  m_strTraceName.clear();
}

int CCmdDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  CmdWndHandOver();
  switch (r->nCode) {
    // Stores the font in the settings as well as in the view, so it outlives this window. A null
    // face name is stored as an empty one.
    case 6: {
      CDebCore* c = GetDebCore();
      m_nFontSize = int32_t(r->nValue2);
      m_szFontFace = r->pszText ? r->pszText : "";
      if (c) c->debSetting.SetWndFont(GetKind(), m_nFontSize, m_szFontFace, nullptr);
      if (m_pView)
        if (QFont* f = CreateViewFont()) m_pView->ApplyFont(*f);
      return 1;
    }
    case 7:
      if (m_pView) m_pView->update();
      return 1;
    case 9:
      m_nHistoryLimit = int(r->nValue);
      return 0;
    // Name and mode must be in place before the call, as OpenLog() reads both. An empty name makes
    // it ask the user for the file.
    case 10:
      m_strLogName = r->pszText ? r->pszText : "";
      m_nLogOpenMode = int(r->nValue);
      m_nLogState = 2;
      OpenLog();
      return 1;
    case 11:
      m_nLogContent = int(r->nValue);
      return 1;
    case 12:
      m_nLogState = 2;
      return 1;
    case 13:
      m_nLogState = 3;
      return 1;
    case 14:
      CloseLog();
      return 1;
    case 15:
      RunOutputSettings();
      return 1;
    case 16:
      if (m_pView) m_pView->Paste();
      return 0;
    case 17:
      m_strTraceName = r->pszText ? r->pszText : "";
      m_nTraceOpenMode = int(r->nValue);
      OpenTraceList();
      return 1;
    case 18:
      CloseTraceList();
      return 1;
    default:
      return 0;
  }
}

// Translates between the document's numbers and the dialog's choices: state 2 is choice 0 and
// every other state choice 1, content 3 is choice 0 and the rest choice 1. A paused log (3) shows
// as 1 and comes back as 3 on OK. Any other end of the dialog changes nothing.
int CCmdDoc::RunOutputSettings() {
  CLogOutputDlg dlg(m_strLogName, m_pView);
  dlg.m_nState = m_nLogState == 2 ? 0 : 1;
  dlg.m_nOutput = m_nLogContent == 3 ? 0 : 1;
  if (dlg.do_modal() != kzui::kIdOk) return 0;
  // Without an open log the state stays closed.
  if (m_pLog) m_nLogState = dlg.m_nState == 0 ? 2 : 3;
  m_nLogContent = dlg.m_nOutput == 0 ? 3 : 1;
  return 1;
}

int CCmdDoc::Query(DebWndRequest* r) {
  if (!r) return 0;
  CmdWndHandOver();
  switch (r->nCode) {
    case 2: {
      // A selection in the pane wins over one in the input line. The caller's buffer must have
      // room for kCmdLineMax characters and the ending zero.
      std::string sel = m_pView ? m_pView->PaneSelection() : std::string();
      if (sel.empty() && m_pView) sel = m_pView->InputSelection();
      if (sel.empty()) return 0;
      copyOut(sel, r->pszText, kCmdLineMax);
      return 1;
    }
    // The number is the one layoutControls() worked out last, in whole lines of the pane's font.
    case 8:
      r->nValue = uint32_t(m_nVisibleLines);
      return 1;
    case 13:
      r->nValue = uint32_t(echoFlag());
      return 1;
    case 14:
      copyOut(m_strLogName, r->pszText, 1023);
      r->nValue = uint32_t(m_nLogOpenMode);
      return 1;
    case 15:
      r->nValue = uint32_t(m_nLogContent);
      return 1;
    case 16:
      r->nValue = uint32_t(m_nLogState);
      return 1;
    // Looks at the text now in the input line, whether it has been run or not. A blank line gives
    // 0. An id of -1 reaches the caller as 0xFFFFFFFF, which OnContextHelp() tests for.
    case 17: {
      std::string line = m_pView ? fromLocal(m_pView->Input()->currentText()) : std::string();
      if (blank(line)) {
        r->nValue = 0;
        return 0;
      }
      int32_t id = DebDispatcher().GetCommandIdOfLine(line.c_str());
      r->nValue = uint32_t(id);
      return 1;
    }
    case 26:
      return 1;
    default:
      return 0;
  }
}

// Runs a typed line and puts it at the front of the history. The result says that a line ran, not
// that its command succeeded. Input beyond kCmdLineMax bytes is cut before it runs, and the cut
// line is what the history gets.
int CCmdDoc::ExecuteLine(const std::string& typed) {
  std::string text = typed.substr(0, kCmdLineMax);
  int ran = 0;
  if (!blank(text)) {
    runLine(text.c_str());
    // The history is changed after the run, so a command that clears it leaves its own line as the
    // one entry. With a limit of 2 and the lines b, a, running c leaves c, b. Even with a limit of
    // 0 the last line is kept.
    if (int(m_history.size()) >= m_nHistoryLimit && !m_history.empty()) m_history.pop_back();
    m_history.push_front(text);
    ran = 1;
  }
  if (CDebCore* c = GetDebCore()) c->ProgressEnd();
  if (m_pView) m_pView->HistoryChanged();
  return ran;
}

// ---- CCmdView ----

CCmdView::CCmdView(CCmdDoc* doc, QWidget* parent) : QWidget(parent), m_pDoc(doc) {
  // The three controls must exist before ApplyFont() is called, since it lays all of them out. A
  // null document is accepted and gives a window without text or history.
  m_pPane = new QPlainTextEdit(this);
  m_pPane->setObjectName(QString::number(kCmdPaneId));
  m_pPane->setReadOnly(true);
  m_pPane->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_pInput = new QComboBox(this);
  m_pInput->setObjectName(QString::number(kCmdInputId));
  m_pInput->setEditable(true);
  m_pInput->setInsertPolicy(QComboBox::NoInsert);
  // The history is offered by the list only: Enter runs the line as it
  // was typed, never a longer history line that completion put there.
  m_pInput->setCompleter(nullptr);
  m_pButton = new QPushButton(DebUiText("入力(&E)"), this);
  m_pButton->setObjectName(QString::number(kCmdButtonId));
  m_pButton->setDefault(true);
  QObject::connect(m_pButton, &QPushButton::clicked, this, [this] { OnExecute(); });
  // Enter goes through the button's click and not straight to OnExecute(). A disabled button
  // ignores click(), so Enter does nothing while a line is still running.
  QObject::connect(m_pInput->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_pButton->click(); });
  ApplyFont(DebDialogFont());
  if (doc) {
    doc->SetView(this);
    if (QFont* df = doc->CreateViewFont()) ApplyFont(*df);
    // The document may have text from before this view existed, so the whole pane is loaded once.
    // Later text comes in pieces through Appended().
    m_pPane->setPlainText(shown(doc->Pane()));
    HistoryChanged();
  }
  resize(480, 240);
  // A widget that is not yet visible gets its resize event only when it is shown, so the first
  // layout is made by hand.
  layoutControls();
}

CCmdView::~CCmdView() {
  // The document's pointer is cleared only if it still means this view. Another view may have
  // registered itself in the meantime.
  if (m_pDoc && m_pDoc->View() == this) m_pDoc->SetView(nullptr);
}

void CCmdView::ApplyFont(const QFont& font) {
  m_pPane->setFont(font);
  layoutControls();
}

void CCmdView::Appended(const char* text, size_t length, bool trimmed) {
  // The edit control is brought up to date at most every quarter of a second
  // and whenever the core writes the window out: a long output is not redrawn per line.
  if (trimmed) {
    // After a trim the control must be loaded anew from the document, so collected pieces are of
    // no more use. Pieces that follow are not collected either, because the document's pane
    // already holds them when Flush() reads it.
    m_bResetPending = true;
    m_strPendingShow.clear();
  } else if (!m_bResetPending) {
    m_strPendingShow.append(text, length);
  }
  // The timer is started once per batch and not restarted by later pieces. Otherwise steady output
  // would push the update further and further away.
  if (!m_bFlushQueued) {
    m_bFlushQueued = true;
    if (!m_pFlushTimer) {
      m_pFlushTimer = new QTimer(this);
      m_pFlushTimer->setSingleShot(true);
      m_pFlushTimer->setInterval(kFlushDelayMs);
      connect(m_pFlushTimer, &QTimer::timeout, this, [this] { Flush(); });
    }
    m_pFlushTimer->start();
  }
}

namespace {
int64_t cmdNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// Leaves the work to the running timer if the control was updated less than 250 ms ago. Many short
// commands in a row then cause a few updates instead of one each.
void CCmdView::FlushAtCommandEnd() {
  if (m_bFlushQueued && cmdNowNs() - m_nLastShowNs < int64_t(kFlushDelayMs) * 1'000'000) return;
  Flush();
}

// The flag is cleared and the timer stopped first, so text that arrives from here on can queue an
// update of its own.
void CCmdView::Flush() {
  m_bFlushQueued = false;
  if (m_pFlushTimer) m_pFlushTimer->stop();
  if (!m_pDoc) return;
  CmdWndHandOver();
  m_nLastShowNs = cmdNowNs();
  if (m_bResetPending) {
    m_pPane->setPlainText(shown(m_pDoc->Pane()));
  } else if (!m_strPendingShow.empty()) {
    // A cursor of its own writes at the end of the document, so neither the user's caret nor a
    // selection is overwritten. This works although the control is read-only for the user.
    QTextCursor c(m_pPane->document());
    c.movePosition(QTextCursor::End);
    c.insertText(shown(m_strPendingShow));
  } else {
    // With nothing new to show, the user's selection and scroll position are left alone.
    return;
  }
  m_bResetPending = false;
  m_strPendingShow.clear();
  // The caret to the end, the last line into view: the scroll bar counts
  // lines, so only the lines shown are laid out.
  QTextCursor end(m_pPane->document());
  end.movePosition(QTextCursor::End);
  m_pPane->setTextCursor(end);
  m_pPane->verticalScrollBar()->setValue(m_pPane->verticalScrollBar()->maximum());
}

namespace {
// The command window whose typed line runs, and the one whose typed line
// started the run whose stop has not been answered yet.
QPointer<CCmdView> g_typing, g_typedRun;

// Brings the command window to the front and puts the caret in its input line. The MDI window is
// activated before the focus is set, since activation can itself move the focus.
void focusInput(CCmdView* v) {
  for (QWidget* w = v->parentWidget(); w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
      break;
    }
  v->Input()->setFocus();
  // Losing the focus dropped the selection: the next typed command
  // replaces the line again.
  v->Input()->lineEdit()->selectAll();
}
}  // namespace

// Remembers the window only if the run began while a typed line was being executed. Runs started
// in another way leave g_typedRun as it is.
void CmdWndRunStarting() {
  if (g_typing) g_typedRun = g_typing;
}

// The pointer is cleared before it is used, so one stop is answered once. It reads as null if the
// window was destroyed during the run.
void CmdWndRunStopped() {
  CCmdView* v = g_typedRun.data();
  g_typedRun = nullptr;
  if (v) focusInput(v);
}

void CCmdView::OnExecute() {
  if (!m_pDoc) return;
  m_strExecuting = fromLocal(m_pInput->currentText());
  // Disabling the button also shuts out Enter, so no second line can start while this one handles
  // events.
  m_pButton->setEnabled(false);
  g_typing = this;
  m_pDoc->ExecuteLine(m_strExecuting);
  g_typing = nullptr;
  // The end of a typed line shows what it printed at once.
  Flush();
  m_pButton->setEnabled(true);
  // Entry 0 is the newest history line, normally the one just run. It is shown selected, so Enter
  // repeats it and typing replaces it.
  if (m_pInput->count() > 0) {
    m_pInput->setCurrentIndex(0);
    m_pInput->lineEdit()->selectAll();
  }
  // A run the line waited for has brought the source window forward.
  if (g_typedRun == this) focusInput(this);
  m_pInput->setFocus();
}

void CCmdView::HistoryChanged() {
  if (!m_pDoc) return;
  // Clearing and refilling the list would change the text in the edit line and send signals about
  // it. The user's half-typed text is saved, put back at the end, and the signals are held until
  // then.
  m_pInput->blockSignals(true);
  QString now = m_pInput->currentText();
  m_pInput->clear();
  for (const std::string& line : m_pDoc->History()) m_pInput->addItem(local(line));
  m_pInput->setEditText(now);
  m_pInput->blockSignals(false);
}

std::string CCmdView::PaneSelection() const {
  // Qt gives the line breaks of a selection as the character U+2029. They are turned back into CR
  // LF, as in the document's pane, so the lines ab and cd come out as "ab\r\ncd".
  QString s = m_pPane->textCursor().selectedText();
  s.replace(QChar(0x2029), QStringLiteral("\r\n"));
  return fromLocal(s);
}

std::string CCmdView::InputSelection() const { return fromLocal(m_pInput->lineEdit()->selectedText()); }

void CCmdView::Paste() {
  // Goes in at the caret of the input line and replaces the text selected there. The line is not
  // run.
  if (QClipboard* c = QApplication::clipboard()) m_pInput->lineEdit()->insert(c->text());
}

void CCmdView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutControls();
}

void CCmdView::layoutControls() {
  const int m = 5;
  const int rowH = std::max(m_pInput->sizeHint().height(), m_pButton->sizeHint().height());
  const int bw = m_pButton->sizeHint().width();
  const int w = width(), h = height();
  m_pPane->setGeometry(m, m, std::max(0, w - 2 * m), std::max(0, h - 3 * m - rowH));
  m_pButton->setGeometry(std::max(m, w - m - bw), h - m - rowH, bw, rowH);
  m_pInput->setGeometry(m, h - m - rowH, std::max(0, w - 3 * m - bw), rowH);
  // Counts whole lines only: a viewport of 195 pixels with 16 per line gives 12.
  const int lh = QFontMetrics(m_pPane->font()).height();
  if (m_pDoc) m_pDoc->m_nVisibleLines = lh > 0 ? m_pPane->viewport()->height() / lh : 0;
}

// ---- Frame, classes ----

QSize CCmdView::FormSize() const {
  // The smallest useful size: the button with about 20 characters of input beside it, and three
  // text lines above. The margin must agree with the one in layoutControls().
  const int m = 5;
  const int rowH = std::max(m_pInput->sizeHint().height(), m_pButton->sizeHint().height());
  const int lh = QFontMetrics(m_pPane->font()).height();
  return QSize(3 * m + m_pButton->sizeHint().width() + 20 * QFontMetrics(m_pPane->font()).averageCharWidth(),
               3 * m + rowH + 3 * lh);
}

CCmdFrm::CCmdFrm() { SetKind(kCmdWndKind); }

bool CCmdFrm::Create(QMdiArea* area, QWidget* view, const QString& title) {
  if (!CCmnFrame::Create(area, view, title)) return false;
  // Three frame widths across, three frame heights and the caption down.
  if (auto* form = dynamic_cast<CCmdView*>(view)) {
    const QSize client = form->FormSize();
    const int fw = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // For a form of 260 by 100, a frame of 4 and a caption of 20, the minimum becomes 272 by 132.
    if (!client.isEmpty()) setMinimumSize(client.width() + 3 * fw, client.height() + 3 * fw + caption);
  }
  return true;
}

// Shows help for the command in the input line, whose id it gets through request 17. It returns 0
// if the line is blank or has no known command, and eventFilter() then lets the key go on.
uint32_t CCmdFrm::OnContextHelp() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kCmdWndKind);
  if (!t) return 0;
  DebWndRequest q;
  q.nCode = 17;
  t->Query(&q);
  if (q.nValue == 0 || q.nValue == uint32_t(-1)) return 0;
  kzui::show_help(q.nValue);
  return q.nValue;
}

namespace {
// The first row of ids is handled in CCmdFrm::OnCommand(). The second belongs to the pop-up menu
// and passes on to the base class there, but CommandEnabled() answers for both.
enum : uint32_t {
  kCmdReplaceSheet = 34005, kCmdLogOpen = 34006, kCmdLogSettings = 34007, kCmdLogClose = 34008,
  kMenuLoggingOpen = 35482, kMenuLoggingState = 35483, kMenuLoggingClose = 35486,
};

// The pop-up's items other than the frame's own run as the core's commands.
const bool g_cmdPopup = (RegisterDebPopupMenu(kCmdWndMenuId, {{35201, "ﾊﾞｯﾁ ﾌｧｲﾙ指定..."},
                                                              {35205, "ｴｲﾘｱｽ ﾌｧｲﾙ指定..."},
                                                              {35481, "文字列置換設定..."},
                                                              {0, "ﾛｷﾞﾝｸﾞ",
                                                               {{kMenuLoggingOpen, "開始..."},
                                                                {kMenuLoggingState, "状態..."},
                                                                {kMenuLoggingClose, "終了"}}},
                                                              {0, nullptr}}),
                         true);

// Null if there is no active document or it is of another class, so callers have to test the
// result.
CCmdDoc* docOf(const CCmnFrame* f) { return dynamic_cast<CCmdDoc*>(f->GetActiveDocument()); }
}  // namespace

bool CCmdFrm::OnCommand(uint32_t id) {
  CCmdDoc* d = docOf(this);
  switch (id) {
    case kCmdReplaceSheet: {
      CViewCmdSheet sheet(kzui::main_frame());
      sheet.do_modal();
      return true;
    }
    // The state tests repeat what CommandEnabled() reports, because a command may arrive without
    // passing through a menu. It counts as handled even if nothing was done.
    case kCmdLogOpen:
      if (d && d->LogState() == 1) d->OpenLog();
      return true;
    case kCmdLogSettings:
      if (d && d->LogState() != 1) d->RunOutputSettings();
      return true;
    case kCmdLogClose:
      if (d && d->LogState() != 1) d->CloseLog();
      return true;
    default:
      return CCmnFrame::OnCommand(id);
  }
}

// Answers 1 or 0 for the logging commands and -1 for ids it does not decide. A paused log (state
// 3) counts as open.
int CCmdFrm::CommandEnabled(uint32_t id) {
  const CCmdDoc* d = docOf(this);
  const bool open = d && d->LogState() != 1;
  switch (id) {
    case kCmdLogOpen: case kMenuLoggingOpen:
      return open ? 0 : 1;
    case kCmdLogSettings: case kCmdLogClose: case kMenuLoggingState: case kMenuLoggingClose:
      return open ? 1 : 0;
    default:
      return -1;
  }
}

// The event type is tested before the casts, which hold for key events only. F1 is used up only
// when help was shown; with Shift or another modifier it goes to the base class.
bool CCmdFrm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && OnContextHelp() != 0)
    return true;
  return CCmnFrame::eventFilter(watched, event);
}

DebWndClasses CmdWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CCmdDoc; };
  c.frame = [] { return new CCmdFrm; };
  // If the document is of another class, the cast gives null, which the view's constructor
  // accepts.
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* { return new CCmdView(dynamic_cast<CCmdDoc*>(d)); };
  return c;
}

// Null if the window class has no template or no command document is found, so callers must test
// the result.
CCmdDoc* OpenCmdDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kCmdWndKind);
  return t ? dynamic_cast<CCmdDoc*>(t->FindDocument(nullptr)) : nullptr;
}
