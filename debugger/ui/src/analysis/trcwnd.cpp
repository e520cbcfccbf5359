// The trace window: its registration, frame, document and panes over the
// listing, with the engine's trace buffer as the frame source.
#include "kzdbgui/trcwnd.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "../deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/wnd_layout.h"
#include "kzdbg/core_strings.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/stack_dialogs.h"
#include "kzdbgui/ui_texts.h"
#include "base/services.h"
#include "run/capabilities.h"
#include "run/events.h"
#include "run/kernel_objects.h"
#include "run/line_assembler.h"
#include "run/memory.h"
#include "run/trace.h"
#include "symbols/sources.h"

namespace {

// Longest text the engine formatters are asked for per line; the buffers add one byte on top of it
// for the terminating zero.
constexpr uint32_t kFormatWidth = 2048;
// "見つかりませんでした".
constexpr uint32_t kStrNotFound = 8318;
constexpr uint16_t kErrNoFrame = 25;
constexpr uint16_t kErrOpenFile = 515;

// Holds the optional replacement for the engine as frame source. The CTrcDoc constructor takes an
// explicitly passed source first, then this factory if one is set, and otherwise builds a
// CEngineTrcSource.
std::function<std::unique_ptr<TrcFrameSource>()>& sourceFactory() {
  static std::function<std::unique_ptr<TrcFrameSource>()> f;
  return f;
}

// While the backtrace dialog is open its frame number, not the caret, is the starting point for
// the step queries, and GotoFrameSource highlights the row it shows.
bool backtraceOpen() { return TraceFrameDialog().IsOpen() != 0; }

}  // namespace

// One set of hooks shared by the views of this window. A hook may be unset, so test it before
// calling, as the callers below do.
TrcWndHooks& TrcWndHooksOf() {
  static TrcWndHooks h;
  return h;
}

// Takes effect for documents constructed afterwards; a document that is already open keeps the
// source it was built with.
void SetTrcSourceFactory(std::function<std::unique_ptr<TrcFrameSource>()> factory) {
  sourceFactory() = std::move(factory);
}

// ---- Engine frame source

int CEngineTrcSource::Range(int32_t* first, int32_t* last) {
  EngineLockGuard engine(EngineLock());
  const int r = utGetFrameRange(first, last);
  // The base belongs to the first frame of this range and is handed to the engine with each later
  // Read, so Range has to run before Read. The lock covers both calls, so range and base come from
  // the same trace state.
  base_ = utTraceBase(*first);
  return r;
}

int CEngineTrcSource::Read(int32_t frame, TrcFrame* out) {
  // The engine writes straight through data(), so the record must have its full size before the
  // call. It is also what Format passes back later, without reading the frame again.
  out->record.assign(kUtFrameWords, 0);
  uint32_t count = 1;
  EngineLockGuard engine(EngineLock());
  // An instruction trace is read through the summary call, other traces through the frame call.
  // Both fill the same word layout, so the decoding below serves either.
  const int r = utIsInstructionTrace() ? utReadSummary(frame, &count, base_, out->record.data())
                                       : utReadFrames(frame, &count, base_, out->record.data());
  if (r != 0) return r;
  const uint32_t* w = out->record.data();
  out->address = w[kUtAddress];
  // Bit 0 of the content word separates fetches from data accesses: in a valid frame content 3
  // gives kind 1, content 2 gives kind 2. An invalid frame is kind 3 whatever its content says.
  const uint32_t content = w[kUtContent];
  // A code fetch starts an instruction and has a source position; a data
  // access carries its data.
  if (!w[kUtValid]) out->kind = 3, out->flags = 0;
  else if (content & 1) out->kind = 1, out->flags = kTrcInstrStart | kTrcHasSource;
  else out->kind = 2, out->flags = kTrcHasData;
  // Unpacks six code bytes from two words, lowest byte first. A first word of 0x44332211 gives
  // 0x11, 0x22, 0x33, 0x44; bytes 4 and 5 come from the low half of the second word.
  for (int i = 0; i < 6; ++i) out->code[i] = uint8_t(w[kUtCode + i / 4] >> (8 * (i % 4)));
  return 0;
}

// The caller sizes out beforehand, since the memory is written through data() and the vector is
// not grown here. The result is 0 even for a short read, so the caller has to look at *read, which
// keeps the low 16 bits of the engine's result.
int CEngineTrcSource::ReadCode(uint32_t address, uint32_t halfwords, std::vector<uint8_t>* out, uint32_t* read) {
  const TargetAddress at{address, 0, 0};
  EngineLockGuard engine(EngineLock());
  *read = umReadMemory(&at, 2, halfwords, out->data()) & 0xFFFF;
  return 0;
}

std::string CEngineTrcSource::Header(int mode, int32_t first, int32_t last) {
  char buffer[kFormatWidth + 1] = {};
  EngineLockGuard engine(EngineLock());
  // A header that cannot be formatted is not worth a message: the error is dropped here, otherwise
  // Refresh would find it and show it on each redraw. The zeroed buffer still yields a valid
  // string.
  if (utFormatFrameHeader(mode, buffer, sizeof buffer, first, last) != 0) ErrorClear();
  return buffer;
}

int CEngineTrcSource::Format(int mode, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) {
  std::vector<char> buffer(3 * (kFormatWidth + 1), 0);
  uint32_t n = 0;
  EngineLockGuard engine(EngineLock());
  // The choice must match the one made in Read, because the record holds what that call delivered.
  // For an instruction trace the display mode plays no part.
  const int r = utIsInstructionTrace() ? utFormatDataFrame(buffer.data(), kFormatWidth, &n, frame, f.record.data())
                                       : utFormatFrame(buffer.data(), kFormatWidth, &n, mode, frame, f.record.data(), 0);
  if (r != 0) return r;
  // The engine's line count is capped at three, which is all the buffer can hold.
  for (uint32_t i = 0; i < n && i < 3; ++i) {
    const char* line = buffer.data() + i * (kFormatWidth + 1);
    // strnlen stops at the line width, so a line that fills its slot does not run on into the next
    // one.
    lines->emplace_back(line, strnlen(line, kFormatWidth));
  }
  return 0;
}

// Looks at up to six bytes, the size of the code array that Read fills.
uint32_t CEngineTrcSource::InstrLength(const uint8_t* code) { return uaGetInstrLength(code, 6); }
uint32_t CEngineTrcSource::DataAccesses(const uint8_t* code) { return utGetFrameDataLength(code[0], code[1]); }
// True outside cycle mode, on the emulator, when the low 12 bits of the chip id are 356. The
// higher bits do not matter: 0x2164 masks to 0x164, which is 356.
bool CEngineTrcSource::Expanded(int mode) {
  return mode != kTrcCycle && engOnEmulator() && (ueChipId() & 0xFFF) == 356;
}

// ---- The kernel's task trace

int CEngineTaskTrcSource::Range(int32_t* first, int32_t* last) {
  EngineLockGuard engine(EngineLock());
  return uoTrcGetFrameRange(first, last);
}

// Reads one kernel trace frame. Any engine failure becomes -1, and out is left untouched in that
// case.
int CEngineTaskTrcSource::Read(int32_t frame, TrcFrame* out) {
  UoTraceFrame f{};
  {
    EngineLockGuard engine(EngineLock());
    if (uoTrcReadFrame(frame, &f) != 0) return -1;
  }
  // Kind 0: no instruction fetch, so nothing is marked as a continuation.
  out->kind = 0;
  out->flags = 0;
  // The order kind, code, value is a private agreement with Format below, which rebuilds the
  // engine's structure from these three words.
  out->record = {f.kind, f.code, f.value};
  return 0;
}

std::string CEngineTaskTrcSource::Header(int, int32_t first, int32_t last) {
  char buffer[kFormatWidth + 1] = {};
  EngineLockGuard engine(EngineLock());
  uoTrcFormatHeader(buffer, sizeof buffer, first, last);
  return buffer;
}

int CEngineTaskTrcSource::Format(int, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) {
  // Refuses a record without the three words stored by Read, since indexing it would run past its
  // end.
  if (f.record.size() < 3) return -1;
  const UoTraceFrame t{uint8_t(f.record[0]), uint16_t(f.record[1]), uint16_t(f.record[2])};
  char buffer[kFormatWidth + 1] = {};
  uint32_t n = 0;
  EngineLockGuard engine(EngineLock());
  const int r = uoTrcFormatFrame(buffer, sizeof buffer, &n, frame, &t);
  if (r != 0) return r;
  // A frame that formats to no line is still a success; the listing then simply gets nothing for
  // it.
  if (n) lines->emplace_back(buffer);
  return 0;
}

// Asked again at each use rather than remembered, since the answer can change with the loaded
// program. Without a core the answer is false, and the engine lock is not taken.
bool TrcTaskTraceSupported() {
  CDebCore* core = GetDebCore();
  if (!core) return false;
  EngineLockGuard engine(EngineLock());
  return core->varEngine.HasKernelTaskTrace() != 0;
}

// ---- CTrcDoc

CTrcDoc::CTrcDoc(std::unique_ptr<TrcFrameSource> source)
    : source_(source ? std::move(source) : sourceFactory() ? sourceFactory()() : std::make_unique<CEngineTrcSource>()),
      cache_(source_.get()),
      taskSource_(std::make_unique<CEngineTaskTrcSource>()),
      taskCache_(taskSource_.get()) {
  SetKind(kTrcWndKind);
  // The name the settings kept from the last window is only remembered:
  // no file is open, so nothing is ever written through it.
  if (CDebCore* core = GetDebCore()) logFileName_ = core->debSetting.TraceListGetFileName();
}

CTrcDoc::~CTrcDoc() {
  // The file is closed directly and not through CloseLog, because CloseLog would empty
  // logFileName_ before the next line stores it in the settings.
  if (logFile_) std::fclose(logFile_);
  if (CDebCore* core = GetDebCore()) core->debSetting.TraceListSetFileName(logFileName_);
}

// The backtrace dialog steps through the frames of this window, so it is closed along with it; the
// log file is released at the same time.
void CTrcDoc::OnClosed() {
  if (backtraceOpen()) TraceFrameDialog().Close();
  CloseLog();
}

int CTrcDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  int r;
  {
    // The inner block limits the lock to the check, so the engine is not held while ErrorsShow
    // presents the messages.
    EngineLockGuard engine(EngineLock());
    r = utCheckEventMode(0);
  }
  if (r != 0) {
    ErrorsShow();
    return 0;
  }
  // Marks that the first view is still to come. The view factory looks at it before passing on a
  // start frame, and the first OnInitialUpdate resets it, so a pane added later does not jump to
  // that frame.
  openPending = 1;
  if (Reload() != 0) {
    ErrorsShow();
    return 0;
  }
  return 1;
}

// A negative n asks for the view commands should act on: the one last focused, else the first.
// From 0 up it is an index, and the null past the last view is what ends the loops in this code.
CTrcView* CTrcDoc::GetView(int n) {
  std::vector<CTrcView*> views;
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CCmnViewWidget*>(w))
      if (auto* t = dynamic_cast<CTrcView*>(v->View())) views.push_back(t);
  if (n < 0) {
    // currentView is only compared with the live views here, not dereferenced, so a pointer that
    // is no longer among them falls back to the first view.
    if (currentView && std::find(views.begin(), views.end(), currentView) != views.end()) return currentView;
    return views.empty() ? nullptr : views.front();
  }
  return size_t(n) < views.size() ? views[size_t(n)] : nullptr;
}

// Rereads the task trace and then the trace. The first failure is returned and leaves stale as it
// was, so a later request can try again; only a complete reload clears it.
int CTrcDoc::Reload() {
  int kind;
  {
    EngineLockGuard engine(EngineLock());
    // The engine is asked for its trace kind only when it is the frame source. Any other source
    // counts as kind 1, that is, as having a trace.
    kind = dynamic_cast<CEngineTrcSource*>(source_.get()) ? utGetTraceKind() : 1;
  }
  traceAvailable = kind != 3;
  // The kernel's task trace: its traced task and range first.
  taskTraceAvailable = TrcTaskTraceSupported() ? 1 : 0;
  int r = 0;
  if (taskTraceAvailable) {
    {
      EngineLockGuard engine(EngineLock());
      r = uoTrcReadId(&taskId);
    }
    if (r == 0) r = taskCache_.Reload();
    if (r != 0) return r;
  } else {
    // An unavailable trace leaves an empty cache, so the Empty tests elsewhere reject requests
    // instead of serving frames from an earlier program.
    taskCache_.Clear();
  }
  if (traceAvailable) {
    r = cache_.Reload();
    // Progress is ended whether the reload worked or not, otherwise a failed read would leave the
    // display running.
    if (CDebCore* core = GetDebCore()) core->ProgressEnd();
  } else {
    cache_.Clear();
  }
  if (r != 0) return r;
  stale = 0;
  return 0;
}

// Refreshes the views by index until GetView runs out. The exception is for a caller that redraws
// that view itself.
void CTrcDoc::redrawAll(CTrcView* except) {
  for (int i = 0;; ++i) {
    CTrcView* v = GetView(i);
    if (!v) break;
    if (v != except) v->Refresh();
  }
}

// Shows the frame at the top of the current view and yields its address, or returns false when the
// frame has no source position. The false result is what lets the stepping queries move on to a
// further frame.
bool CTrcDoc::GotoFrameSource(int32_t frame, uint32_t* address) {
  TrcFrame f;
  if (!cache_.Get(frame, &f)) {
    // Get also fails for a frame that just is not there; a message appears only when the cache
    // recorded a read error.
    if (cache_.LastError()) ErrorsShow();
    return false;
  }
  if (f.kind != 0 && !(f.flags & kTrcHasSource)) return false;
  *address = f.address;
  // The frame lands on row 1 because row 0 is the header, hence highlight row 1. It must be set
  // before Refresh, which uses it up.
  if (CTrcView* v = GetView(-1)) {
    v->ShowAtTop(frame);
    v->highlightRow = backtraceOpen() ? 1 : -1;
    v->Refresh();
  }
  return true;
}

int CTrcDoc::Update(DebWndRequest* r) {
  // A missing request counts as code 0, and codes 0 and 1 do not touch r. The cases that do read r
  // are therefore reached only with a real request.
  const uint32_t code = r ? r->nCode : 0;
  CTrcView* view = GetView(-1);
  // Tells whether at least one view shows something other than the task trace; requests about
  // trace data are skipped when none does.
  const auto anyTraceView = [this] {
    for (int i = 0;; ++i) {
      CTrcView* v = GetView(i);
      if (!v) return false;
      if (v->Mode() != kTrcTask) return true;
    }
  };
  switch (code) {
    case 0: case 1: {
      // Set before the reload so that the fill in redrawAll places the view at the end of the
      // newly read trace. Only the current view is moved; other panes keep their position.
      if (view) view->Listing().reposition = 1;
      const int ok = Reload() == 0;
      // Update reports failure through its result, so the error text is discarded here. The views
      // are redrawn even then, since the caches may have changed.
      if (!ok) ErrorClear();
      redrawAll();
      return ok;
    }
    case 5: {
      // A view of the task trace takes the number against the task range.
      if (!view || view->Listing().Cache()->Empty()) return 0;
      const TrcFrameCache& range = *view->Listing().Cache();
      int32_t frame = int32_t(r->nValue);
      // A frame behind the range is refused, one before it is moved to the first. With frames 100
      // to 200, 250 returns 0 and 50 shows frame 100.
      if (frame > range.Last()) return 0;
      frame = std::max(frame, range.First());
      view->ShowAtTop(frame);
      view->Refresh();
      return 1;
    }
    case 6: case 7:
      // Only noted, not reread at once: the trace is fetched when something needs it, for instance
      // a frame selection under code 22.
      stale = 1;
      return 1;
    // Trace data (12) and trace display settings (13) both read the trace
    // again.
    case 12: case 13: {
      // With nothing but task displays open there is no trace to show, so the costly reload is
      // skipped and the request counts as done.
      if (!anyTraceView()) return 1;
      const int ok = Reload() == 0;
      if (!ok) ErrorClear();
      redrawAll();
      return ok;
    }
    case 14:
      if (view) {
        view->highlightRow = -1;
        view->Refresh();
      }
      return 1;
    case 15: {
      // The counterpart of codes 12 and 13: new task trace data matters only if some view lists
      // the task trace.
      bool task = false;
      for (int i = 0; !task; ++i) {
        CTrcView* v = GetView(i);
        if (!v) break;
        task = v->Mode() == kTrcTask;
      }
      if (!task) return 1;
      const int ok = Reload() == 0;
      if (!ok) ErrorClear();
      redrawAll();
      return ok;
    }
    case 22: {
      // The frame number belongs to the trace, so the first view not in task mode is used, even if
      // a task view has the focus.
      CTrcView* target = nullptr;
      for (int i = 0; !target; ++i) {
        CTrcView* v = GetView(i);
        if (!v) break;
        if (v->Mode() != kTrcTask) target = v;
      }
      if (!target) return 1;
      // An outdated cache must be read again first, or the frame would be looked up in the old
      // range. The target is left out of the redraw because SelectFrame refreshes it once it has
      // found the frame.
      if (stale) {
        if (Reload() != 0) {
          ErrorClear();
          return 0;
        }
        redrawAll(target);
      }
      target->SelectFrame(int32_t(r->nValue));
      return 0;
    }
    case 25: {
      const int mode = int(r->nValue);
      // The task display only while the core reports the task trace.
      if (!view || !(mode == 0 || mode == 1 || mode == 2 || (mode == kTrcTask && TrcTaskTraceSupported()))) return 0;
      // SetMode may switch the view to the other cache, where the old position means nothing, so
      // the listing is repositioned before it is drawn.
      view->SetMode(mode);
      view->Listing().reposition = 1;
      redrawAll();
      return 1;
    }
    case 31:
      if (r->pszLine) WriteLog(r->pszLine);
      return 0;
    default:
      return 0;
  }
}

int CTrcDoc::Execute(DebWndRequest* r) {
  if (!r) return 0;
  switch (r->nCode) {
    case 6:
      // The font of the kind, kept in the settings and applied to both panes.
      if (CDebSetting* s = DebSettings()) s->SetWndFont(kTrcWndKind, int(r->nValue2), r->pszText ? r->pszText : "", nullptr);
      m_nFontSize = int32_t(r->nValue2);
      m_szFontFace = r->pszText ? r->pszText : "";
      for (QWidget* w : Views())
        if (auto* cw = dynamic_cast<CCmnViewWidget*>(w))
          if (QFont* f = CreateViewFont()) cw->ApplyFont(*f);
      // A font change ends like code 7, with a refill of the views, because the text has to be
      // drawn again in the new font.
      [[fallthrough]];
    case 7:
      for (int i = 0;; ++i) {
        CTrcView* v = GetView(i);
        if (!v) break;
        v->Refresh();
      }
      return 1;
    case 17:
      OpenLog(r->pszText ? r->pszText : "", int(r->nValue));
      return 1;
    case 18:
      CloseLog();
      return 1;
    default:
      return 0;
  }
}

// Answers for the current view and returns 0 if there is none, even for codes that read only the
// document's cache.
int CTrcDoc::Query(DebWndRequest* r) {
  CTrcView* view = GetView(-1);
  if (!r || !view) return 0;
  const int mode = view->Mode();
  switch (r->nCode) {
    case 2: {
      if (!view->m_bSelecting || view->m_strSelection.empty() || !r->pszText) return 0;
      // At most 2048 bytes are copied and a zero follows, so the caller's buffer must hold 2049.
      const size_t n = std::min<size_t>(view->m_strSelection.size(), 2048);
      std::memcpy(r->pszText, view->m_strSelection.data(), n);
      r->pszText[n] = 0;
      return 1;
    }
    case 4: {
      // Task frames are excluded because their Read stores no address.
      if (mode == kTrcNone || mode == kTrcTask || cache_.Empty() || !view->Filled()) return 0;
      TrcFrame f;
      if (!cache_.Get(view->Listing().caretPos.frame, &f)) return 0;
      r->addr = TargetAddress{f.address, 0, 0};
      return 1;
    }
    case 5:
      // The caret's frame is written in either case; only the result tells whether the cache has
      // frames and the number means anything.
      r->nValue = uint32_t(view->Listing().caretPos.frame);
      return view->Listing().Cache()->Empty() ? 0 : 1;
    case 18:
      for (int i = 0;; ++i) {
        CTrcView* v = GetView(i);
        if (!v) break;
        v->DumpToCommandWindow();
      }
      return 1;
    // 19 goes to the starting frame itself, 20 searches backwards and 21 forwards. The start is
    // the backtrace dialog's frame if it is open, otherwise the caret's.
    case 19: case 20: case 21: {
      if (mode == kTrcNone || mode == kTrcTask || cache_.Empty()) return 0;
      int32_t frame = backtraceOpen() ? int32_t(TraceFrameDialog().GetFrameNumber()) : view->Listing().caretPos.frame;
      uint32_t address = 0;
      if (r->nCode == 19) {
        if (!GotoFrameSource(frame, &address)) return 0;
      } else {
        // Steps until a frame with a source position turns up or the trace ends. If frames 11 and
        // 12 are data accesses and 10 is a fetch, going back from 13 rejects 12 and 11 and stops
        // at 10.
        for (;;) {
          const bool found = r->nCode == 20 ? view->Listing().PrevFrame(&frame) : view->Listing().NextFrame(&frame);
          if (!found) return 0;
          if (GotoFrameSource(frame, &address)) break;
        }
        // The dialog follows to the frame found, so the next step starts from there.
        if (backtraceOpen()) TraceFrameDialog().SetFrameNumber(uint32_t(frame));
      }
      r->addr = TargetAddress{address, 0, 0};
      return 1;
    }
    case 22:
      r->nValue = uint32_t(mode);
      return 1;
    case 27:
      // Reports the range of the trace, not of the task trace, whatever mode the view is in.
      if (cache_.Empty()) return 0;
      r->nArg[0] = cache_.First();
      r->nArg[1] = cache_.Last();
      return 1;
    default:
      return 0;
  }
}

int CTrcDoc::SaveState() {
  CTrcView* view = GetView(-1);
  if (CDebSetting* s = DebSettings(); s && view) {
    DebTraceWndState state;
    state.viewMode = view->Mode();
    s->SaveWndInfo(kTrcWndKind, "", state);
  }
  return 0;
}

void CTrcDoc::OpenLog(const std::string& name, int append) {
  // Has to come before the assignment below, because closing also empties logFileName_.
  CloseLog();
  logFileName_ = name;
  logAppend_ = append;
  if (name.empty()) return;
  // Only the value 1 appends; any other value starts the file afresh and discards what it held.
  logFile_ = std::fopen(name.c_str(), append == 1 ? "a" : "w");
  if (!logFile_) {
    // Forgets a name that could not be opened, so the destructor does not store it in the
    // settings.
    logFileName_.clear();
    ErrorPushText(kErrOpenFile, name.c_str());
    ErrorsShow();
  }
}

void CTrcDoc::WriteLog(const std::string& line) {
  // Without an open log the line is dropped silently, so code 31 may be sent at any time.
  if (!logFile_) return;
  std::fputs(line.c_str(), logFile_);
  std::fputc('\n', logFile_);
}

void CTrcDoc::CloseLog() {
  if (logFile_) std::fclose(logFile_);
  // The null pointer makes a second close harmless, here and in the destructor.
  logFile_ = nullptr;
  logFileName_.clear();
}

// ---- CTrcView

CTrcView::CTrcView(CTrcDoc* doc) : CCmnView(0), doc_(doc), listing_(doc ? &doc->Cache() : nullptr) {
  m_strDelims += "[](){}<>+-*=/:;!\"#$%&'\\~|,.?^@\t\n";
}

CTrcView::~CTrcView() {
  // The document's pointer is cleared only if it refers to this view; another pane may have taken
  // the focus since.
  if (doc_ && doc_->currentView == this) doc_->currentView = nullptr;
}

int CTrcView::Create(int screenWidth, int screenHeight) {
  // The buffer is sized for a window as large as the screen, plus one cell for a partly visible
  // one: 1920 pixels at 8 per character give 241 columns. The max guards against dividing by a
  // character size of 0.
  const int cols = screenWidth / std::max(1, m_nCharWidth) + 1;
  const int rows = screenHeight / std::max(1, m_nCharHeight) + 1;
  if (ResizeBuffer(cols, rows) <= 0) return -1;
  SetLineCount(rows);
  return 0;
}

// The first view takes its mode and position from the open request, the settings or the engine. A
// later pane copies them from the first, so both start on the same lines.
void CTrcView::OnInitialUpdate(CTrcView* first) {
  if (CDebSetting* s = DebSettings()) {
    const WndColor text = s->GetWndInfo(kTrcWndKind, 0), back = s->GetWndInfo(kTrcWndKind, 1);
    SetColor(0, text, back);
    // Colour pair 4 is the one putRows uses for the highlighted backtrace row.
    SetColor(4, text, s->srcBackTraceColor);
  }
  if (!first || first == this) {
    listing_.reposition = 1;
    if (doc_ && doc_->openAtFrame) {
      // Used once: the request is cleared before it is checked, so a frame that is out of range is
      // reported a single time.
      doc_->openAtFrame = false;
      int32_t frame = doc_->openFrame;
      if (!doc_->Cache().Empty() && frame <= doc_->Cache().Last()) {
        frame = std::max(frame, doc_->Cache().First());
        listing_.topPos = listing_.caretPos = listing_.selEndPos = {frame, 0};
        // The start frame has just set the position; a pending reposition would override it at the
        // next fill.
        listing_.reposition = 0;
      } else {
        ErrorPush(kErrNoFrame);
        ErrorsShow();
      }
    }
    if (doc_) doc_->openPending = 0;
    // -1 stands for no usable saved mode and leads to the engine's trace kind below, as do a value
    // out of range and kTrcNone.
    int mode = -1;
    if (CDebSetting* s = DebSettings()) mode = s->layout.traceViewMode;
    // The saved task display comes back only with the task trace.
    const bool task = TrcTaskTraceSupported();
    if (mode == kTrcTask && !task) mode = -1;
    if (mode < 0 || mode > kTrcTask || mode == kTrcNone) {
      {
        EngineLockGuard engine(EngineLock());
        mode = utGetTraceKind();
      }
      // With no trace on the target but a task trace in the kernel, the window opens on the
      // display that has something to list.
      if (mode == kTrcNone && task) mode = kTrcTask;
    }
    SetMode(mode);
  } else {
    m_nLeftCol = first->m_nLeftCol;
    // The mode comes first because it also selects the cache that the copied positions refer to.
    SetMode(first->listing_.mode);
    listing_.topPos = first->listing_.topPos;
    // The caret starts on the first pane's top line, not at its caret, so it is visible in the new
    // pane.
    listing_.caretPos = listing_.selEndPos = first->listing_.topPos;
  }
  // Until this point OnSize only records the layout; a fill needs the mode and position set above.
  initialised = 1;
}

// Task mode lists the task trace's frames, the other modes the trace's.
void CTrcView::SetMode(int mode) {
  listing_.mode = mode;
  if (doc_) listing_.SetCache(mode == kTrcTask ? &doc_->TaskCache() : &doc_->Cache());
}

void CTrcView::OnSize(int cx, int cy) {
  RecalcLayout(cx, cy);
  // A window that showed the end of the trace keeps showing it.
  if (initialised && m_nVisRows != listing_.visibleRows && listing_.endPos.frame > listing_.Last())
    listing_.reposition = 1;
  // Stored after the comparison above, which needs the previous row count.
  listing_.visibleRows = m_nVisRows;
  if (initialised) Refresh();
}

void CTrcView::putRows(const std::vector<std::string>& rows) {
  rows_ = rows;
  // The row of a backtrace position is drawn once in colour pair 4; the
  // next fill draws it plainly again.
  const int32_t highlight = highlightRow;
  // Reset before drawing, so a highlight lasts for exactly one fill; the local copy serves this
  // one.
  highlightRow = -1;
  // All used rows are blanked, also those without new text, so that a shorter listing leaves
  // nothing of the longer one before it. Row 0 is the header and is not highlighted.
  for (int32_t r = 0; r < m_nBufRowsUsed; ++r) {
    BlankRow(r);
    if (size_t(r) < rows.size()) PutTextAt(0, r, rows[size_t(r)], r == highlight && r > 0 ? 4 : -1);
  }
}

void CTrcView::Refresh() {
  std::vector<std::string> rows;
  listing_.visibleRows = m_nVisRows;
  listing_.Fill(&rows);
  const std::string notFound = CoreString(kStrNotFound);
  // At most one row means just the header, so no frame was listed. A window with fewer than two
  // rows has no room for a frame and says nothing about the trace.
  if (listing_.mode != kTrcNone && rows.size() <= 1 && m_nVisRows >= 2) {
    const std::string shown = MemGetStatusText();
    // The earlier status text is kept only if it is not our own message; otherwise a second empty
    // fill would save "not found" as the text to restore.
    if (!notFoundShown_ || shown != notFound) paneBefore_ = shown;
    notFoundShown_ = true;
    MemSetStatusText(notFound);
  } else if (notFoundShown_) {
    // Frames listed: the window's own "not found" is no longer true.
    notFoundShown_ = false;
    // If something else has written to the status line meanwhile, that text stays.
    if (MemGetStatusText() == notFound) MemSetStatusText(paneBefore_);
  }
  putRows(rows);
  {
    EngineLockGuard engine(EngineLock());
    srcCloseFile();
  }
  syncCaret();
  Host()->SetScrollBar(true, kTrcScrollRange, listing_.ScrollPos());
  Host()->Repaint(false);
  // Errors collected during the fill are shown last, when rows, caret and scroll bar are already
  // consistent.
  if (ErrorGetFirstCode() != 0) ErrorsShow();
}

// The base selection works on rows: the caret and the selection end map
// to them (inside the window their row, after it the last row, before it
// row 1).
void CTrcView::syncCaret() {
  const auto rowOf = [this](TrcLinePos p) -> CmnPoint {
    int row = 0;
    if (listing_.PosToRow(p, &row) && row < m_nVisRows) return {m_ptCaret.x, row};
    if (TrcComparePos(p, listing_.topPos) < 0) return {0, 1};
    return {m_nBufCols - 1, std::max(1, m_nVisRows - 1)};
  };
  const CmnPoint c = rowOf(listing_.caretPos);
  // Only the row is taken over; the caret keeps its column even when its line is outside the
  // window.
  m_ptCaret.y = c.y;
  // During a selection the other end is left alone, so the selection survives a redraw.
  if (!m_bSelecting) m_ptSelEnd = m_ptCaret;
  UpdateCaret();
}

void CTrcView::UpdateCaret() { CCmnView::UpdateCaret(); }

// Both ends of the selection as rows: inside the window their row, after
// it the last shown row at the last column, before it row 1 at column 0;
// with both ends on the same side outside the window no selection shows.
void CTrcView::updateSelectionRows() {
  const int lastRow = std::max(1, m_nVisRows - 1);
  const auto side = [&](TrcLinePos p, int32_t col, CmnPoint* out) {
    int row = 0;
    if (listing_.PosToRow(p, &row) && row <= lastRow && TrcComparePos(p, listing_.endPos) < 0) {
      *out = {col, row};
      // The result tells the side: 0 inside the window, -1 above, 1 below. The caller uses it to
      // recognise a selection that lies wholly outside.
      return 0;
    }
    if (TrcComparePos(p, listing_.topPos) < 0) {
      *out = {0, 1};
      return -1;
    }
    *out = {m_nBufCols - 1, lastRow};
    return 1;
  };
  CmnPoint caret, end;
  const int a = side(listing_.caretPos, m_ptCaret.x, &caret);
  const int b = side(listing_.selEndPos, m_ptSelEnd.x, &end);
  if (!m_bSelecting) {
    m_ptCaret = caret;
    m_ptSelEnd = caret;
    return;
  }
  // Only equal sides hide the selection. With one end above and one below in a window of 20 rows,
  // it runs from row 1, column 0 to the last column of row 19.
  if (a != 0 && a == b) {
    m_ptCaret = m_ptSelEnd = {-1, -1};
    return;
  }
  m_ptCaret = caret;
  m_ptSelEnd = end;
}

// The points are mapped for the picture only: the positions stay what
// the caret and the selection are (the next fill maps them again).
void CTrcView::DumpToCommandWindow() {
  const CmnPoint caret = m_ptCaret, end = m_ptSelEnd;
  updateSelectionRows();
  CCmnView::DumpToCommandWindow();
  m_ptCaret = caret;
  m_ptSelEnd = end;
}

bool CTrcView::SelectFrame(int32_t frame) {
  int row = 0;
  if (!listing_.SelectFrame(frame, &row)) return false;
  // The refresh comes before the points are set, because it maps the caret row again and would
  // overwrite them. The range from column 0 of the row to column 0 of the next covers exactly one
  // line.
  Refresh();
  const CmnPoint a{0, row}, b{0, row + 1};
  m_ptCaret = a;
  m_ptSelEnd = b;
  SelectRange(1, &a, &b);
  return true;
}

void CTrcView::SetVScrollRange() { Host()->SetScrollBar(true, kTrcScrollRange, listing_.ScrollPos()); }

void CTrcView::DoVScroll(int code, int32_t pos) {
  // False means the position did not change, so no redraw is needed.
  if (!listing_.VScroll(code, pos)) return;
  Refresh();
  UpdateCaret();
}

// A click or a base move put the caret on a row: its line becomes the
// caret position (row 0 counts as row 1).
void CTrcView::EnsureVisible(int which) {
  CmnPoint& p = which ? m_ptCaret : m_ptSelEnd;
  // Row 0 is the header and has no trace line. If the row holds no line at all, RowToPos fails and
  // the stored position stays as it is.
  if (p.y < 1) p.y = 1;
  TrcLinePos pos;
  if (listing_.RowToPos(p.y, &pos)) (which ? listing_.caretPos : listing_.selEndPos) = pos;
  UpdateCaret();
}

void CTrcView::OnTrcKey(int key, bool shift) {
  TrcListing& l = listing_;
  const bool forward = key == kCmnKeyRight || key == kCmnKeyDown;
  TrcLinePos pos = l.caretPos;
  int32_t col = m_ptCaret.x;
  // Shift moves the selection end and leaves the caret as the anchor.
  if (shift) pos = l.selEndPos, col = m_ptSelEnd.x;
  else if (m_bSelecting) {
    const int c = TrcComparePos(l.caretPos, l.selEndPos);
    const bool caretLater = c > 0 || (c == 0 && m_ptCaret.x > m_ptSelEnd.x);
    // Without Shift, movement continues from the end of the selection that lies in the key's
    // direction. With the caret on frame 10 and the selection end on 14, Down starts from 14 and
    // Up from 10.
    if (forward != caretLater) pos = l.selEndPos, col = m_ptSelEnd.x;
  }
  switch (key) {
    case kCmnKeyUp: pos = l.MoveUp(pos, 1); break;
    case kCmnKeyDown: pos = l.MoveDown(pos, 1); break;
    case kCmnKeyLeft:
      if (col > 0) --col;
      else if (TrcComparePos(l.MoveUp(pos, 1), pos) != 0) pos = l.MoveUp(pos, 1), col = m_nBufCols - 1;
      break;
    case kCmnKeyRight:
      if (col < m_nBufCols - 1) ++col;
      else pos = l.MoveDown(pos, 1), col = 0;
      break;
    default: return;
  }
  int row = 0;
  const bool shown = l.PosToRow(pos, &row) && row < m_nVisRows && TrcComparePos(pos, l.endPos) < 0;
  bool topChanged = false;
  if (!shown || col < m_nLeftCol || col >= m_nLeftCol + m_nVisCols) {
    // The listing scrolls only if the line is out of view; a column out of view shifts the left
    // edge instead. With 80 visible columns from 0, column 80 makes the left edge 1.
    if (!shown) topChanged = l.EnsureVisibleLine(pos);
    if (col < m_nLeftCol) m_nLeftCol = col;
    else if (col >= m_nLeftCol + m_nVisCols) m_nLeftCol = col - m_nVisCols + 1;
    CCmnView::SetHScrollRange();
    // The other panes follow the horizontal offset.
    for (int i = 0; doc_; ++i) {
      CTrcView* v = doc_->GetView(i);
      if (!v) break;
      if (v != this && v->m_nLeftCol != m_nLeftCol) {
        v->m_nLeftCol = m_nLeftCol;
        v->CCmnView::SetHScrollRange();
        v->Refresh();
      }
    }
    Refresh();
    if (!topChanged) return;
    if (!l.PosToRow(pos, &row)) return;
  }
  if (!shift) {
    SelectRange(0, nullptr, nullptr);
    l.caretPos = l.selEndPos = pos;
    m_ptCaret = m_ptSelEnd = {col, row};
  } else {
    l.selEndPos = pos;
    m_ptSelEnd = {col, row};
    SelectRange(1, &m_ptCaret, &m_ptSelEnd);
  }
  UpdateCaret();
  Host()->Repaint(false);
}

std::vector<std::string> CTrcView::Rows() const {
  std::vector<std::string> out;
  // Goes one row beyond m_nVisRows if the buffer has it, which takes in a partly visible last row.
  for (int32_t r = 0; r <= m_nVisRows && r < m_nBufRowsUsed; ++r) {
    std::string row(RowText(r), size_t(m_nBufCols));
    // Cuts trailing blanks. For a blank row the search gives npos, which wraps to 0 when 1 is
    // added, so the row becomes an empty string.
    row.erase(row.find_last_not_of(' ') + 1);
    out.push_back(row);
  }
  return out;
}

bool CTrcView::WriteListing() {
  if (!doc_) return false;
  CDebCore* core = GetDebCore();
  TrcProgress progress;
  progress.total = [core](uint32_t n) {
    if (core) core->ProgressSetTotal(n);
  };
  // Without a core the step reports false; otherwise it passes on whether ProgressStep returned
  // non-zero.
  progress.step = [core] { return core && core->ProgressStep(1) != 0; };
  progress.end = [core] {
    if (core) core->ProgressEnd();
  };
  // Each line goes to the log as request 31 through the registration.
  CDebWndTemplateQt* t = DebWndTemplateOf(kTrcWndKind);
  listing_.WalkAll(
      [&](const std::string& line) {
        DebWndRequest r;
        r.nCode = 31;
        // Points into the walker's line and is valid only during this call, which is enough
        // because the document writes it at once.
        r.pszLine = line.c_str();
        if (t) t->Update(&r);
        else doc_->WriteLog(line);
        return true;
      },
      &progress);
  if (ErrorGetFirstCode() != 0) ErrorsShow();
  return true;
}

void CTrcView::SaveListing() {
  TrcWndHooks& h = TrcWndHooksOf();
  // A missing hook or a non-zero result means no log was started. Writing then would be pointless,
  // since WriteLog drops lines without an open file.
  if (!h.startLog || h.startLog() != 0) return;
  WriteListing();
  if (h.stopLog) h.stopLog();
}

namespace {
// The task display's own commands in place of the trace's.
uint32_t taskCommandOf(uint32_t id) {
  // 0 means the command has no counterpart in the task display; the callers then treat it like an
  // ordinary one.
  switch (id) {
    case 35444: return 35459;
    case 35445: return 35460;
    case 35449: return 35461;
    default: return 0;
  }
}
}  // namespace

bool CTrcView::OnViewCommand(uint32_t id) {
  // Task mode is checked first, so these commands reach the task display's version. They count as
  // handled even if no analysis hook is set.
  if (Mode() == kTrcTask)
    if (const uint32_t task = taskCommandOf(id)) {
      if (TrcWndHooksOf().analysis) TrcWndHooksOf().analysis(task);
      return true;
    }
  if (id == 35498) {
    SaveListing();
    return true;
  }
  // Refresh: the window's own update 0 reads the trace again and shows its end.
  if (id == 35780 && doc_) {
    DebWndRequest refresh;
    refresh.nCode = 0;
    doc_->Update(&refresh);
    return true;
  }
  if (id == 35454) {
    if (TrcWndHooksOf().analysis) TrcWndHooksOf().analysis(35454);
    return true;
  }
  return false;
}

// 1 or 0 for the four display modes, of which at most one is checked; -1 for commands that carry
// no check mark.
int CTrcView::ViewCommandChecked(uint32_t id) {
  switch (id) {
    case 35441: return Mode() == kTrcInstruction;
    case 35442: return Mode() == kTrcCycle;
    case 35443: return Mode() == kTrcSource;
    case 35458: return Mode() == kTrcTask;
    default: return -1;
  }
}

// 1 enables, 0 disables and -1 leaves the decision to the caller.
int CTrcView::ViewCommandEnabled(uint32_t id) {
  int instruction = 0;
  {
    EngineLockGuard engine(EngineLock());
    instruction = utIsInstructionTrace();
  }
  switch (id) {
    // An instruction trace has no cycle or source display, so both are disabled for it; the
    // details command is the reverse and needs such a trace.
    case 35442: case 35443: return instruction ? 0 : -1;
    case 35454: return instruction ? 1 : 0;
    case 35445: case 35498:
      // Searching or saving needs frames in the cache this view lists. If there are some, the
      // check goes on, as in task mode the hook has the final word on the search.
      if (!listing_.Cache() || listing_.Cache()->Empty()) return 0;
      break;
    default: break;
  }
  if (Mode() == kTrcTask)
    if (const uint32_t task = taskCommandOf(id)) {
      const TrcWndHooks& h = TrcWndHooksOf();
      return h.enabled ? (h.enabled(task) != 0 ? 1 : 0) : -1;
    }
  return -1;
}

int CTrcFrm::CommandEnabled(uint32_t id) {
  if (auto* w = dynamic_cast<CCmnViewWidget*>(View()))
    if (auto* v = dynamic_cast<CTrcView*>(w->View())) return v->ViewCommandEnabled(id);
  return -1;
}

bool CTrcFrm::OwnsCommandState(uint32_t id) const {
  // Claims just the commands that taskCommandOf translates, and only while the view is in task
  // mode.
  if (!taskCommandOf(id)) return false;
  if (auto* w = dynamic_cast<CCmnViewWidget*>(const_cast<CTrcFrm*>(this)->View()))
    if (auto* v = dynamic_cast<CTrcView*>(w->View())) return v->Mode() == kTrcTask;
  return false;
}

// ---- Registration

CTrcWndTemplate::CTrcWndTemplate() : CDebWndTemplateQt(kTrcWndKind, TrcWndClasses()) {}

// Passes requests on to the open document. Without one, only codes 5 and 22 have an effect: they
// open the window, and the rest return 0.
int CTrcWndTemplate::Update(DebWndRequest* r) {
  CCmnDoc* doc = FindDocument(nullptr);
  const uint32_t code = r ? r->nCode : 0;
  if (!doc) {
    if (code == 5 && r) {
      DebWndRequest open;
      // Flag 2 tells the view factory that nArg[0] holds a start frame, so the first view opens on
      // it.
      open.nCode = 2;
      open.nArg[0] = int32_t(r->nValue);
      return Open(0, nullptr, &open);
    }
    if (code == 22 && r) {
      // The window opens without a start frame; the same request is then given to the new
      // document, which selects the frame itself.
      Open(0, nullptr, nullptr);
      CCmnDoc* opened = FindDocument(nullptr);
      return opened ? opened->Update(r) : 0;
    }
    return 0;
  }
  // A program without the kernel's task trace: task views fall back to
  // the target's trace display.
  if (code == 6 && !TrcTaskTraceSupported())
    if (auto* t = dynamic_cast<CTrcDoc*>(doc))
      for (int i = 0;; ++i) {
        CTrcView* v = t->GetView(i);
        if (!v) break;
        if (v->Mode() == kTrcTask) {
          int kind;
          {
            EngineLockGuard engine(EngineLock());
            kind = utGetTraceKind();
          }
          // Changes mode and cache without drawing. Code 6 itself only marks the document as
          // stale, so the new display appears with the next refresh.
          v->SetMode(kind);
        }
      }
  return doc->Update(r);
}

// ---- Classes

namespace {

// The widget owns its model; the arrow keys go to the listing.
class CTrcWidget : public CCmnViewWidget, public DebViewCommandTarget {
 public:
  bool OnViewCommand(uint32_t id) override { return m_model->OnViewCommand(id); }
  int ViewCommandChecked(uint32_t id) override { return m_model->ViewCommandChecked(id); }
  // The order matters: the font sets the character size that Create divides by, Create provides
  // the buffer, OnInitialUpdate sets mode and position, and OnSize then makes the first fill.
  CTrcWidget(CTrcView* view, CTrcDoc* doc) : CCmnViewWidget(view, nullptr, true), m_model(view) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (doc)
      if (QFont* f = doc->CreateViewFont()) ApplyFont(*f);
    QScreen* s = QGuiApplication::primaryScreen();
    const QSize size = s ? s->size() : QSize(1024, 768);
    m_model->Create(size.width(), size.height());
    // May be null or the view being built, depending on whether it is already listed;
    // OnInitialUpdate treats both as the first view.
    CTrcView* first = doc ? doc->GetView(0) : nullptr;
    m_model->OnInitialUpdate(first);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // The base handles the event first, so the viewport size read next is the new one.
    CCmnViewWidget::resizeEvent(e);
    m_model->OnSize(viewport()->width(), viewport()->height());
  }
  void keyPressEvent(QKeyEvent* e) override {
    const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
    switch (e->key()) {
      case Qt::Key_Left: return m_model->OnTrcKey(kCmnKeyLeft, shift);
      case Qt::Key_Right: return m_model->OnTrcKey(kCmnKeyRight, shift);
      case Qt::Key_Up: return m_model->OnTrcKey(kCmnKeyUp, shift);
      case Qt::Key_Down: return m_model->OnTrcKey(kCmnKeyDown, shift);
      default: break;
    }
    CCmnViewWidget::keyPressEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    CCmnViewWidget::focusInEvent(e);
    // Makes this the pane that GetView(-1) returns, and so the one commands and queries work on.
    if (m_model->Doc()) m_model->Doc()->currentView = m_model;
  }

 private:
  CTrcView* m_model;
};

}  // namespace

DebWndClasses TrcWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CTrcDoc; };
  c.frame = [] { return new CTrcFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* doc = dynamic_cast<CTrcDoc*>(d);
    if (doc) {
      // The open request's start frame (flag 2) is the first view's.
      if (CDebWndTemplateQt* t = doc->Template())
        if (DebWndRequest* p = t->OpenParam(); p && (p->nCode & 2) && doc->openPending) {
          // Must be set before the widget is created below, because its constructor runs
          // OnInitialUpdate, which consumes the frame.
          doc->openAtFrame = true;
          doc->openFrame = p->nArg[0];
        }
    }
    return new CTrcWidget(new CTrcView(doc), doc);
  };
  return c;
}

// Finds the document of an open trace window and does not open one; null if the window is closed
// or its kind is not registered.
CTrcDoc* OpenTrcDoc() {
  CDebWndTemplateQt* t = DebWndTemplateOf(kTrcWndKind);
  return t ? dynamic_cast<CTrcDoc*>(t->FindDocument(nullptr)) : nullptr;
}

// The window's pop-up menu (2366).
static const bool g_trcPopup = (RegisterDebPopupMenu(kTrcWndMenu, {{35780, "更新"},
                                                                   {35319, "ｼﾞｬﾝﾌﾟ..."},
                                                                   {35450, "ﾊﾞｯｸﾄﾚｰｽ..."},
                                                                   {0, nullptr},
                                                                   {35441, "ｲﾝｽﾄﾗｸｼｮﾝ"},
                                                                   {35442, "ｻｲｸﾙ"},
                                                                   {35443, "ｿｰｽ"},
                                                                   {35458, "ﾀｽｸ"},
                                                                   {0, nullptr},
                                                                   {35444, "設定..."},
                                                                   {35454, "詳細..."},
                                                                   {35445, "検索..."},
                                                                   {35498, "ｾｰﾌﾞ..."},
                                                                   {35449, "ｸﾘｱ"},
                                                                   {0, nullptr}}),
                               true);
