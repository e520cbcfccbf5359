// The RAM checker window: registration with the window manager's
// monitoring calls, frame, document with the log writer, the pane over
// the channel lines, and the engine binding.
#include "kzdbgui/rchkwnd.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstring>

#include "../deb_settings.h"
#include "base/arch.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/setup_text.h"
#include "kzdbgui/analysis_views.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/rchk_dialogs.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "run/memory.h"
#include "run/ram_checker.h"

namespace {

constexpr uint16_t kErrTooMany = 295, kErrOpenFile = 515;
constexpr uint32_t kStrOverwrite = 8312;

// A function-local static is built on its first use, so a factory can be set even during static
// initialisation of another unit.
std::function<std::unique_ptr<RChkEngine>()>& engineFactory() {
  static std::function<std::unique_ptr<RChkEngine>()> f;
  return f;
}

// ---- The engine binding

class EngineRChk final : public RChkEngine {
 public:
  using Lock = EngineLockGuard;
  std::string LogFile() override {
    Lock held(EngineLock());
    const char* n = ukGetLogFile();
    // The return value is built before held is destroyed, so the characters are copied while the
    // engine is still locked.
    return n ? n : "";
  }
  void SetLogFile(const std::string& name) override {
    Lock held(EngineLock());
    ukSetLogFile(name.c_str());
  }
  int LogFormat() override {
    Lock held(EngineLock());
    return int(ukGetLogFormat());
  }
  int SaveMode() override {
    Lock held(EngineLock());
    return int(ukGetSaveMode());
  }
  // A channel that is not set is an ordinary answer for callers that walk through the channels, so
  // the error is cleared at once. GetAddress leaves its error for the caller to clear or show.
  int Channel(int n, uint32_t* address, uint32_t* size) override {
    Lock held(EngineLock());
    TargetAddress a{};
    const int r = ukGetChannel(uint32_t(n), &a, size);
    *address = a.offset;
    if (r != 0) dbgClearErrors();
    return r;
  }
  int MaxChannel() override {
    Lock held(EngineLock());
    return ukGetMaxChannel();
  }
  bool Enabled() override {
    Lock held(EngineLock());
    return ukIsEnabled() != 0;
  }
  void Enable(bool on) override { (void)Switch(on); }
  int GetData(uint8_t* buffer, uint32_t capacity) override {
    Lock held(EngineLock());
    uint32_t size = capacity;
    return ukGetData(buffer, &size);
  }
  int LogState() override {
    Lock held(EngineLock());
    return int(ukGetLogState());
  }
  bool BigEndian() override {
    Lock held(EngineLock());
    return archIsBigEndian() != 0;
  }
  std::string Symbol(uint32_t address) override {
    std::string text;
    // The symbol at exactly the address, else none (never the nearest
    // one with its distance, which reads like another variable).
    if (DlgEng().VarEngineEvalText(TargetAddress{address, 0, 0}, &text) != 0) text.clear();
    return text;
  }
  void LoggingActive(bool on) override {
    if (CDebCore* core = GetDebCore()) core->execControl.ExecControlSetRamLogging(on ? 1 : 0);
  }
  void CommandLine(const std::string& line) override { CoreUi().commandLine(line); }

  int SamplingMode() override {
    Lock held(EngineLock());
    return int(ukGetSamplingMode());
  }
  int SetSampling(uint32_t mode) override {
    Lock held(EngineLock());
    return ukSetSampling(mode);
  }
  uint32_t MonitorInterval() override {
    Lock held(EngineLock());
    return ukGetMonitorInterval();
  }
  void SetMonitorInterval(uint32_t ms) override {
    Lock held(EngineLock());
    ukSetMonitorInterval(ms);
  }
  int SetChannel(int n, uint32_t address, uint32_t size) override {
    Lock held(EngineLock());
    const TargetAddress a{address, 0, 0};
    return ukSetChannel(uint32_t(n), &a, size);
  }
  int GetAddress(int n, uint32_t* address, uint32_t* size, uint32_t* mode) override {
    Lock held(EngineLock());
    TargetAddress a{};
    const int r = ukGetAddress(uint32_t(n), &a, size, mode);
    *address = a.offset;
    return r;
  }
  int SetAddress(int n, uint32_t address, uint32_t size, uint32_t mode) override {
    Lock held(EngineLock());
    const TargetAddress a{address, 0, 0};
    return ukSetAddress(uint32_t(n), &a, size, mode);
  }
  int CancelAddress(int n) override {
    Lock held(EngineLock());
    return ukCancelAddress(uint32_t(n));
  }
  int Switch(bool on) override {
    Lock held(EngineLock());
    return ukEnable(on ? 1 : 0);
  }
  void SetLogFormat(int csv) override {
    Lock held(EngineLock());
    ukSetLogFormat(csv ? 1 : 0);
  }
  void SetSaveMode(int mode) override {
    Lock held(EngineLock());
    ukSetSaveMode(uint32_t(mode));
  }
  std::string BitMode() override {
    Lock held(EngineLock());
    const char* m = ukGetBitMode();
    return m ? m : "01";
  }
  // Reads one element of 1, 2 or 4 bytes for the size codes 0, 1 and 2. The read counts as good
  // when the low 16 bits of the result are 1.
  int ReadValue(uint32_t address, uint32_t size, uint8_t out[4]) override {
    const uint32_t bytes = size == 0 ? 1 : size == 1 ? 2 : 4;
    Lock held(EngineLock());
    const TargetAddress a{address, 0, 0};
    return (umReadMemory(&a, bytes, 1, out) & 0xFFFF) == 1 ? 0 : -1;
  }
  bool CommandEnabled(uint32_t id) override { return DlgEng().IsCommandEnabled(id) != 0; }
  bool Running() override {
    CDebCore* core = GetDebCore();
    return core && core->IsExecuting();
  }
};

// The writer's questions: the log file dialog for a missing name, the
// overwrite question, the file chooser of the format's kind.
class RChkQuestions final : public ramlog::Questions {
 public:
  explicit RChkQuestions(CRChkDoc* doc) : doc_(doc) {}
  // SelectLogFile stores its result in the engine, so the name is read back from there, while the
  // plain chooser returns its path directly. A cancelled dialog or chooser gives an empty name.
  std::string ChooseFile(int format) override {
    // Without a name: the log file dialog of the window's command.
    if (doc_->Eng().LogFile().empty()) return doc_->SelectLogFile() ? doc_->Eng().LogFile() : std::string();
    std::string path;
    const int chosen = format ? AskFileKind13(&path) : AskFileKind12(&path);
    return chosen == 0 ? path : std::string();
  }
  bool Overwrite(const std::string& name) override {
    std::string text = CoreString(kStrOverwrite);
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, name);
    return CoreUi().messageBox(text, kBoxYesNo, 0) == kAnswerYes;
  }

 private:
  CRChkDoc* doc_;
};

// Without an application object the caller counts as the UI thread, so onUiThread runs the work in
// place and does not post to a null qApp.
bool onUiThreadNow() { return !qApp || QThread::currentThread() == qApp->thread(); }

}  // namespace

void SetRChkEngineFactory(std::function<std::unique_ptr<RChkEngine>()> factory) { engineFactory() = std::move(factory); }
std::unique_ptr<RChkEngine> MakeEngineRChk() { return std::make_unique<EngineRChk>(); }
// A factory that returns null falls through to the real binding, so the caller gets an engine
// either way.
std::unique_ptr<RChkEngine> MakeRChkEngine() {
  if (engineFactory())
    if (auto e = engineFactory()()) return e;
  return MakeEngineRChk();
}

// ---- CRChkDoc

CRChkDoc::CRChkDoc() : engine_(MakeRChkEngine()), disk_(std::make_unique<ramlog::Disk>()) {
  // The questions must exist before the writer, which is constructed on the engine, the disk and
  // this object.
  questions_ = std::make_unique<RChkQuestions>(this);
  // An error is pushed with its text and shown where the user sees it.
  writer_ = std::make_unique<ramlog::Writer>(*engine_, *disk_, *questions_, [this](int code, const std::string& text) {
    if (text.empty()) ErrorPush(uint16_t(code));
    else ErrorPushText(uint16_t(code), text.c_str());
    // The error is pushed on the thread that reports it; just the display moves to the UI thread.
    onUiThread([] { ErrorsShow(); });
  });
  // While a log is active the panes are redrawn from the writer's reads: RefreshAll reaches
  // OnUpdate, which then picks LoggedDisplay.
  writer_->onRead = [this] { onUiThread([this] { RefreshAll(); }); };
  SetKind(kRChkWndKind);
}

// Stops just the writer. The document's own StopLogging would also re-enable the frame's close and
// refresh the panes.
CRChkDoc::~CRChkDoc() {
  // A window closed while logging leaves no run logging into nothing.
  if (writer_->Active()) writer_->StopLogging();
}

int CRChkDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  // A result of -1 from the engine becomes 0, so CRChkView::channels can size its vector from this
  // count without a check.
  maxChannels = std::clamp(engine_->MaxChannel(), 0, ramlog::kMaxChannels);
  const int mode = engine_->SamplingMode();
  samplingMode = mode == -1 ? 39998 : mode;
  return 1;
}

CRChkView* CRChkDoc::GetView(int n) { return PaneOf<CRChkView>(*this, n, currentView); }

void CRChkDoc::RefreshAll() {
  for (int i = 0;; ++i) {
    CRChkView* v = GetView(i);
    if (!v) break;
    v->OnUpdate();
  }
}

// Runs f in place on the UI thread and otherwise queues it, so a caller on another thread goes on
// before f has run. Anything f captures must therefore not be a reference to the caller's locals.
void CRChkDoc::onUiThread(std::function<void()> f) {
  if (onUiThreadNow()) return f();
  QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
}

void CRChkDoc::setCloseEnabled(bool on) {
  onUiThread([this, on] {
    if (auto* f = dynamic_cast<CCmnFrame*>(FirstFrame())) f->SetCloseEnabled(on);
  });
}

// While the writer is active the request is accepted without drawing, as the reads of the log
// drive the display then. Codes 0, 6 and 34 reset the change marks before the redraw, so nothing
// shows as changed; 11 and 12 keep the comparison with the last display. Codes 2 to 4 are accepted
// without action.
int CRChkDoc::Update(DebWndRequest* r) {
  if (writer_->Active()) return 1;
  const uint32_t code = r ? r->nCode : 0;
  switch (code) {
    case 0: case 6: case 34:
      if (CRChkView* v = GetView(-1)) v->Lines().changeMarks = 0;
      RefreshAll();
      return 1;
    case 11: case 12:
      RefreshAll();
      return 1;
    case 2: case 3: case 4:
      return 1;
    default:
      return 0;
  }
}

// Code 6 first stores the new font settings. After that both codes have each pane reload its
// colours through OnInitialUpdate and then redraw.
int CRChkDoc::Execute(DebWndRequest* r) {
  if (!r || (r->nCode != 6 && r->nCode != 7)) return 0;
  CDebSetting* s = DebSettings();
  if (r->nCode == 6 && s) s->SetWndFont(kRChkWndKind, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
  for (int i = 0;; ++i) {
    CRChkView* v = GetView(i);
    if (!v) break;
    v->OnInitialUpdate();
    v->OnUpdate();
  }
  return 1;
}

int CRChkDoc::Query(DebWndRequest* r) {
  CRChkView* view = GetView(-1);
  if (!r || !view) return 0;
  if (r->nCode == 2) {
    if (!view->m_bSelecting || view->m_strSelection.empty() || !r->pszText) return 0;
    // The caller's buffer needs room for 2049 bytes: up to 2048 of the selection and the
    // terminator. A longer selection is cut.
    const size_t n = std::min<size_t>(view->m_strSelection.size(), 2048);
    std::memcpy(r->pszText, view->m_strSelection.data(), n);
    r->pszText[n] = 0;
    return 1;
  }
  return r->nCode == 18 ? 1 : 0;
}

int CRChkDoc::PrepareLogHeader() {
  if (CRChkView* v = GetView(-1)) {
    // The first character stands for a clear bit and the second for a set one in the pane's bit
    // columns. Each falls back by itself, so a one-character answer still gets '1' for set bits.
    const std::string bits = engine_->BitMode();
    v->Lines().zero = bits.size() > 0 ? bits[0] : '0';
    v->Lines().one = bits.size() > 1 ? bits[1] : '1';
  }
  CDebCore* core = GetDebCore();
  std::string folder = SetupProjectDir();
  if (!folder.empty()) folder = kzsys::to_native(folder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The folder and the reserve go to the writer before its own PrepareLogHeader runs; without a
  // core the default reserve is used.
  writer_->SetFolder(folder);
  writer_->SetReserve(core ? core->debSetting.ramChkRestFileSpace : ramlog::kDefaultReserve);
  return writer_->PrepareLogHeader();
}

// Closing the frame is blocked only if the writer really became active, so a failed start leaves
// the window closable. StopLogging allows closing again whatever the writer returns.
int CRChkDoc::StartLogging() {
  const int r = writer_->StartLogging();
  if (writer_->Active()) setCloseEnabled(false);
  return r;
}

int CRChkDoc::UpdateLog() { return writer_->UpdateLog(); }

int CRChkDoc::StopLogging() {
  const int r = writer_->StopLogging();
  setCloseEnabled(true);
  onUiThread([this] { RefreshAll(); });
  return r;
}

// A cancelled dialog returns 0 before the log name and save mode are written. On a result of 1 the
// dialog has already stored the format, so LogFormat below gives the new choice.
int CRChkDoc::SelectLogFile() {
  CRChkFileDlg d(*engine_);
  d.m_name = engine_->LogFile();
  d.m_rename = engine_->SaveMode() != 0;
  if (d.DoModal() != 1) return 0;
  std::string name = d.m_name;
  // The format's extension when the file-name part has none.
  const size_t part = name.find_last_of("\\/");
  // The search begins after the last separator: "logs.d/run" has no dot in its file-name part and
  // becomes "logs.d/run.ZRL", or "logs.d/run.CSV" in the other format.
  if (name.find('.', part == std::string::npos ? 0 : part + 1) == std::string::npos)
    name += engine_->LogFormat() ? ".CSV" : ".ZRL";
  engine_->SetLogFile(name);
  engine_->SetSaveMode(d.m_rename ? 1 : 0);
  return 1;
}

// ---- CRChkView

CRChkView::CRChkView(CRChkDoc* doc) : CCmnView(0), doc_(doc) {
  m_strDelims = "[](){}<>+-*=/:;!\"#$%&'\\~|,.?^@ \t\n";
}

CRChkView::~CRChkView() {
  // focusInEvent stores the focused pane in the document, so a pane that goes away must take its
  // pointer back.
  if (doc_ && doc_->currentView == this) doc_->currentView = nullptr;
}

int CRChkView::Create(int screenWidth, int screenHeight) {
  // The extra column and row cover a cell that is cut by the edge: 1024 pixels at 8 per character
  // give 129 columns. The max keeps a character size of 0 from dividing by zero.
  const int cols = screenWidth / std::max(1, m_nCharWidth) + 1;
  const int rows = screenHeight / std::max(1, m_nCharHeight) + 1;
  if (ResizeBuffer(cols, rows) <= 0) return -1;
  SetLineCount(rows);
  return 0;
}

void CRChkView::OnInitialUpdate() {
  if (CDebSetting* s = DebSettings(); s && GetDebCore()) {
    const WndColor back = s->GetWndInfo(kRChkWndKind, 1);
    SetColor(0, s->GetWndInfo(kRChkWndKind, 0), back);
    SetColor(1, GetDebCore()->envSetting.GetRmemChangeColor(), back);
    SetColor(2, GetDebCore()->envSetting.GetRmemInvalidColor(), back);
  }
  initialised = 1;
}

void CRChkView::OnSize(int cx, int cy) {
  RecalcLayout(cx, cy);
  // The buffer grows when the visible area plus one column and row no longer fits, and it keeps
  // its size when the window shrinks.
  if (m_nBufCols < m_nVisCols + 1 || m_nBufRows < m_nVisRows + 1) {
    ResizeBuffer(std::max(m_nBufCols, m_nVisCols + 1), std::max(m_nBufRows, m_nVisRows + 1));
    SetLineCount(std::max(m_nBufRows, m_nVisRows + 1));
  }
  if (initialised) FullDisplay();
}

void CRChkView::OnUpdate() {
  // The selection is dropped first, since the text under it is about to be rewritten.
  SelectRange(0, nullptr, nullptr);
  if (doc_ && doc_->LogActive()) LoggedDisplay();
  else FullDisplay();
}

// Entry n belongs to channel n; a channel that is not set keeps its place with set false. With
// fromLog the values come from the newest bank in the writer's read buffer. Without it, or when
// the buffer holds no bank, they are read from target memory.
std::vector<RChkChannel> CRChkView::channels(bool fromLog) {
  std::vector<RChkChannel> out;
  if (!doc_) return out;
  RChkEngine& e = doc_->Eng();
  const int m = doc_->maxChannels;
  out.resize(size_t(m));
  const uint8_t* read = fromLog ? doc_->Writer().ReadBuffer() : nullptr;
  const uint8_t* last = nullptr;
  if (read && read[1] != 0) {
    // The buffer starts with 4 bytes, followed by read[1] banks. A bank is an optional 4-byte
    // mark, kInfoSize bytes and 64 bytes per channel, which is 16 samples of 4. The count is
    // capped to the banks that fit into kReadSize. With 3 banks, last points past the mark and the
    // info of the one at 4 + 2 * bank.
    const uint32_t bank = (doc_->Writer().StopMarked() ? 4 : 0) + ramlog::kInfoSize + uint32_t(m) * 64;
    const uint32_t banks = std::min<uint32_t>(read[1], (ramlog::kReadSize - 4) / std::max<uint32_t>(bank, 1));
    if (banks) last = read + 4 + size_t(banks - 1) * bank + (doc_->Writer().StopMarked() ? 4 : 0) + ramlog::kInfoSize;
  }
  const bool big = e.BigEndian();
  for (int n = 0; n < m; ++n) {
    RChkChannel& c = out[size_t(n)];
    if (e.Channel(n, &c.address, &c.size) != 0) continue;
    c.set = true;
    c.name = e.Symbol(c.address);
    if (last) {
      // Sample 15 of the channel's slot, its part by the address as the
      // log's reader takes it, put back in memory order.
      const int bytes = c.size == 0 ? 1 : c.size == 1 ? 2 : 4;
      const uint32_t v = ramlog::PickValue(last + size_t(n) * 64 + 15 * 4, c.address, bytes * 8, big);
      // A two-byte value 1234 is stored as 12 34 for a big-endian target and as 34 12 otherwise,
      // the order from which the line builder puts it together again.
      for (int i = 0; i < bytes; ++i) c.bytes[i] = uint8_t(v >> (8 * (big ? bytes - 1 - i : i)));
    } else if (e.ReadValue(c.address, c.size, c.bytes) != 0) {
      // A failed read ends the channels shown.
      ErrorClear();
      out.resize(size_t(n));
      break;
    }
  }
  return out;
}

// Each used row is blanked first, so rows beyond the text end up empty. The text is written in
// runs of equal marking: eight characters with marks at 4 and 5 take three calls, at columns 0, 4
// and 6, the middle one in colour 1. Empty marks give a single run in colour 0.
void CRChkView::show(const std::vector<RChkRow>& rows) {
  marks_.clear();
  for (int32_t r = 0; r < m_nBufRowsUsed; ++r) {
    BlankRow(r);
    if (size_t(r) >= rows.size()) continue;
    const RChkRow& row = rows[size_t(r)];
    marks_.push_back(row.marks);
    for (size_t i = 0; i < row.text.size();) {
      const bool changed = i < row.marks.size() && row.marks[i] == '1';
      size_t j = i;
      while (j < row.text.size() && (j < row.marks.size() && row.marks[j] == '1') == changed) ++j;
      PutTextAt(int32_t(i), r, row.text.substr(i, j - i), changed ? 1 : 0);
      i = j;
    }
  }
  Host()->Repaint(false);
}

void CRChkView::FullDisplay() {
  if (!doc_) return;
  const bool enabled = doc_->Eng().Enabled();
  show(lines_.Build(enabled, channels(false), doc_->maxChannels, doc_->Eng().BigEndian()));
}

// An empty read buffer leaves the last display standing and does not fall back to target memory.
void CRChkView::LoggedDisplay() {
  if (!doc_) return;
  const uint8_t* read = doc_->Writer().ReadBuffer();
  if (!read || read[1] == 0) return;
  show(lines_.Build(doc_->Eng().Enabled(), channels(true), doc_->maxChannels, doc_->Eng().BigEndian()));
}

int CRChkView::OnDrop(const std::string& text) {
  if (!doc_) return 0;
  uint32_t address = 0, size = 0;
  if (!DroppedTextAddress(text, &address, &size)) return 0;
  const uint32_t code = size == 1 ? 0 : size == 2 ? 1 : 2;
  RChkEngine& e = doc_->Eng();
  int channel = -1;
  for (int n = 0; n < doc_->maxChannels; ++n) {
    uint32_t a = 0, s = 0;
    // Takes the first channel that is not set or already holds the address. Running through the
    // loop without either means that the channels are used up.
    if (e.Channel(n, &a, &s) != 0 || a == address) {
      channel = n;
      break;
    }
  }
  if (channel < 0) {
    ErrorPush(kErrTooMany);
    ErrorsShow();
    return 0;
  }
  if (e.SetChannel(channel, address, code) != 0) {
    ErrorsShow();
    return 0;
  }
  lines_.changeMarks = 0;
  FullDisplay();
  return 1;
}

int CRChkView::ViewCommandChecked(uint32_t id) {
  if (id == kCmdRChkLogging && doc_) return doc_->Eng().Enabled() ? 1 : 0;
  return -1;
}

// A result of -1 means the id is not one of this view's commands. Logging cannot be switched
// during a run, and otherwise it follows the state of kCmdRChkOpen.
int CRChkView::ViewCommandEnabled(uint32_t id) {
  if (!doc_) return -1;
  RChkEngine& e = doc_->Eng();
  switch (id) {
    case kCmdRChkSettings: case kCmdRChkFile: return e.CommandEnabled(id) ? 1 : 0;
    case kCmdRChkViewer: return 1;
    case kCmdRChkLogging: return !e.Running() && e.CommandEnabled(kCmdRChkOpen) ? 1 : 0;
    default: return -1;
  }
}

bool CRChkView::OnViewCommand(uint32_t id) {
  if (!doc_) return false;
  RChkEngine& e = doc_->Eng();
  switch (id) {
    case kCmdRChkSettings: {
      CRChkSetDlg d(e);
      d.m_sampling = 1;
      d.m_monitoring = 100;
      if (d.DoModal() != 1) return true;
      // With a result of 1 the dialog has already written the channels to the engine; the two
      // intervals are taken over here, cut to 16 bits.
      doc_->samplingMode = int(d.m_sampling & 0xFFFF);
      if (e.SetSampling(uint32_t(doc_->samplingMode)) != 0) ErrorsShow();
      e.SetMonitorInterval(d.m_monitoring & 0xFFFF);
      // The rows may now belong to other channels, so a comparison with the previous lines would
      // mark meaningless changes.
      lines_.changeMarks = 0;
      FullDisplay();
      return true;
    }
    case kCmdRChkFile:
      doc_->SelectLogFile();
      return true;
    case kCmdRChkViewer: {
      CRChkViewerDlg d;
      d.m_logName = e.LogFile();
      if (d.DoModal() != 1 || d.m_chosen.empty()) return true;
      CDebCore* core = GetDebCore();
      const std::string program = (core ? core->ModuleFolder() : std::string(".")) + "/ramlens";
      std::string folder = SetupProjectDir();
      kzsys::ProcessOptions options;
      // The chosen name can be relative to the project folder, so the viewer is started there.
      if (!folder.empty()) options.cwd = kzsys::to_native(folder);
      // The chosen file as the program's one argument, blanks and all.
      pid_t pid = 0;
      if (kzsys::spawn_process({program, kzsys::to_native(d.m_chosen)}, options, pid)) {
        kzsys::release_process(pid);
      } else {
        ErrorPushText(kErrOpenFile, program.c_str());
        ErrorsShow();
      }
      return true;
    }
    case kCmdRChkLogging:
      if (e.Switch(!e.Enabled()) != 0) ErrorsShow();
      lines_.changeMarks = 0;
      FullDisplay();
      return true;
    default:
      return false;
  }
}

std::vector<std::string> CRChkView::Rows() const {
  std::vector<std::string> out;
  for (int32_t r = 0; r <= m_nVisRows && r < m_nBufRowsUsed; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

// ---- Frame

int CRChkFrm::CommandEnabled(uint32_t id) {
  auto* doc = dynamic_cast<CRChkDoc*>(GetActiveDocument());
  CRChkView* v = doc ? doc->GetView(-1) : nullptr;
  return v ? v->ViewCommandEnabled(id) : -1;
}

// ---- Registration

CRChkWndTemplate::CRChkWndTemplate() : CDebWndTemplateQt(kRChkWndKind, RChkWndClasses()) {}

// An open window handles the request itself. Otherwise code 0 opens one, code 3 opens it with the
// given address, and code 4 first turns the source line into an address and returns 0 if that
// fails. Other codes are reported as done.
int CRChkWndTemplate::Update(DebWndRequest* r) {
  if (CCmnDoc* doc = FindDocument(nullptr)) return doc->Update(r);
  const uint32_t code = r ? r->nCode : 0;
  if (code == 0) return Open(0, nullptr, nullptr);
  if (code == 3 && r) {
    DebWndRequest open;
    open.nCode = 4;
    open.addr = r->addr;
    return Open(0, nullptr, &open);
  }
  if (code == 4 && r) {
    uint32_t address = 0;
    if (!SourceLineAddress(r->nValue, &address)) return 0;
    DebWndRequest open;
    open.nCode = 4;
    open.addr = TargetAddress{address, 0, 0};
    return Open(0, nullptr, &open);
  }
  return 1;
}

// Gives 0 without a window, with the open command disabled or with the checker switched off. A
// stored interval of 0 becomes 100.
int CRChkWndTemplate::MonitorInterval() {
  auto* doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr));
  if (!doc || !doc->Eng().CommandEnabled(kCmdRChkOpen) || !doc->Eng().Enabled()) return 0;
  const uint32_t ms = doc->Eng().MonitorInterval();
  return int(ms ? ms : 100);
}

// Returns 1 when the checker is off, so a run that does not log opens no window. Without a
// document a temporary engine answers that question. 0 reports that the window could not be
// opened. It belongs before MonitorStart, because PrepareLogHeader gives the writer its folder and
// reserve.
int CRChkWndTemplate::MonitorPrepare() {
  auto* doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr));
  if (!doc) {
    // The window opens for a run that logs.
    std::unique_ptr<RChkEngine> e = MakeRChkEngine();
    if (!e->Enabled()) return 1;
    if (!Open(0, nullptr, nullptr)) return 0;
    doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr));
    if (!doc) return 0;
  }
  if (!doc->Eng().Enabled()) return 1;
  return doc->PrepareLogHeader();
}

void CRChkWndTemplate::MonitorStart() {
  if (auto* doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr)); doc && doc->Eng().Enabled()) doc->StartLogging();
}

void CRChkWndTemplate::MonitorTick() {
  if (auto* doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr))) doc->UpdateLog();
}

// Tests the active log and not the enabled state, so a running log is still closed if the checker
// was switched off in the meantime.
void CRChkWndTemplate::MonitorEnd() {
  if (auto* doc = dynamic_cast<CRChkDoc*>(FindDocument(nullptr)); doc && doc->LogActive()) doc->StopLogging();
}

// ---- Classes

namespace {

class CRChkWidget : public CCmnViewWidget, public DebViewCommandTarget {
 public:
  bool OnViewCommand(uint32_t id) override { return m_model->OnViewCommand(id); }
  int ViewCommandChecked(uint32_t id) override { return m_model->ViewCommandChecked(id); }
  CRChkWidget(CRChkView* view, CRChkDoc* doc) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    if (doc)
      if (QFont* f = doc->CreateViewFont()) ApplyFont(*f);
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    // Create sizes the buffer for the whole screen, then OnInitialUpdate loads the colours and
    // sets initialised. OnSize comes last because without that flag it lays out but draws nothing.
    m_model->Create(size.width(), size.height());
    m_model->OnInitialUpdate();
    m_model->OnSize(viewport()->width(), viewport()->height());
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    CCmnViewWidget::resizeEvent(e);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }
  void focusInEvent(QFocusEvent* e) override {
    CCmnViewWidget::focusInEvent(e);
    if (m_model->Doc()) m_model->Doc()->currentView = m_model;
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    // A drop sets a channel, so drags are taken only while the settings command is enabled.
    if (!m_model->Doc() || !m_model->Doc()->Eng().CommandEnabled(kCmdRChkSettings)) return e->ignore();
    AcceptTextDragEnter(this, e);
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (!m_model->Doc() || !m_model->Doc()->Eng().CommandEnabled(kCmdRChkSettings)) return e->ignore();
    AcceptTextDragMove(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (m_model->OnDrop(e->mimeData()->text().toStdString())) e->acceptProposedAction();
  }

 private:
  CRChkView* m_model;
};

}  // namespace

DebWndClasses RChkWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CRChkDoc; };
  c.frame = [] { return new CRChkFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CRChkDoc*>(d);
    return new CRChkWidget(new CRChkView(doc), doc);
  };
  return c;
}

// The result is null both without a registered template and without an open window, so callers
// must test it.
CRChkDoc* OpenRChkDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kRChkWndKind);
  return t ? dynamic_cast<CRChkDoc*>(t->FindDocument(nullptr)) : nullptr;
}

// The window's pop-up menu (2388); the frame adds its close item.
static const bool g_rchkPopup = (RegisterDebPopupMenu(kRChkWndMenu, {{kCmdRChkSettings, "設定..."},
                                                                     {kCmdRChkFile, "ﾌｧｲﾙ指定..."},
                                                                     {kCmdRChkViewer, "ﾋﾞｭｰﾜ起動..."},
                                                                     {0, nullptr},
                                                                     {kCmdRChkLogging, "ﾛｷﾞﾝｸﾞ開始"}}),
                                 true);
