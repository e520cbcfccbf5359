// kzdbgui/trcwnd.h: the trace window (kind 0x1009): the execution history
// of the target's trace buffer as numbered frames. CTrcWndTemplate is the
// kind's registration (requests reach a closed window too), CTrcDoc the
// document (the frame cache over the engine, the window requests, the
// source of a trace line and the log file of the save), CTrcView a pane's
// model (the listing on the common line-buffer view).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/trc_listing.h"
#include "kzdbgui/wnd_template.h"
#include "kzdbgmod/dialogs.h"

inline constexpr uint32_t kTrcWndKind = 0x1009;
inline constexpr uint32_t kTrcWndMenu = 2366;

class CTrcView;

// What the window reaches of the command side (dbgmod installs them):
// the trace-log start (the file chooser and the append question, then
// request 17; 0 when a log was asked for) and stop, and the analysis
// command operations of the window's menu.
struct TrcWndHooks {
  std::function<int()> startLog;
  std::function<int()> stopLog;
  std::function<int(uint32_t id)> analysis;
  // Whether the module's command state enables a command.
  std::function<int(uint32_t id)> enabled;
};
TrcWndHooks& TrcWndHooksOf();

// The frame source over the engine's trace buffer.
class CEngineTrcSource : public TrcFrameSource {
 public:
  int Range(int32_t* first, int32_t* last) override;
  int Read(int32_t frame, TrcFrame* out) override;
  int ReadCode(uint32_t address, uint32_t halfwords, std::vector<uint8_t>* out, uint32_t* read) override;
  std::string Header(int mode, int32_t first, int32_t last) override;
  int Format(int mode, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) override;
  uint32_t InstrLength(const uint8_t* code) override;
  uint32_t DataAccesses(const uint8_t* code) override;
  bool Expanded(int mode) override;

 private:
  int32_t base_ = 0;
};

// The kernel's task trace (records kind, code, value) as a frame source.
class CEngineTaskTrcSource : public TrcFrameSource {
 public:
  int Range(int32_t* first, int32_t* last) override;
  int Read(int32_t frame, TrcFrame* out) override;
  std::string Header(int mode, int32_t first, int32_t last) override;
  int Format(int mode, int32_t frame, const TrcFrame& f, std::vector<std::string>* lines) override;
};

// Whether the debugger core reports the kernel's task trace (the loaded
// program has the kernel's task-trace data).
bool TrcTaskTraceSupported();

class CTrcDoc : public CCmnDoc {
 public:
  // Null source: the engine's trace buffer.
  explicit CTrcDoc(std::unique_ptr<TrcFrameSource> source = nullptr);
  ~CTrcDoc() override;
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  int SaveState() override;
  void OnClosed() override;

  // n < 0: the current view (while it is one of the document's), else the
  // first; n >= 0 the n-th view.
  CTrcView* GetView(int n);
  int Reload();
  bool GetFrame(int32_t frame, TrcFrame* out) { return cache_.Get(frame, out); }
  TrcFrameCache& Cache() { return cache_; }
  // The task trace's frames (empty without task-trace support).
  TrcFrameCache& TaskCache() { return taskCache_; }
  // The frame's source position: true with its address (the view shows
  // the frame at the top).
  bool GotoFrameSource(int32_t frame, uint32_t* address);
  // The log facility of the save: open (17), one line (31), close (18).
  void OpenLog(const std::string& name, int append);
  void WriteLog(const std::string& line);
  void CloseLog();
  bool LogOpen() const { return logFile_ != nullptr; }
  const std::string& LogName() const { return logFileName_; }

  CTrcView* currentView = nullptr;
  int openPending = 0;
  int stale = 0;
  int traceAvailable = 1;
  // Task-trace support at the last reload and the task the kernel traces.
  int taskTraceAvailable = 0;
  uint16_t taskId = 0;
  // The open request's start frame (flag 2), taken by the first view.
  bool openAtFrame = false;
  int32_t openFrame = 0;

 private:
  void redrawAll(CTrcView* except = nullptr);
  std::unique_ptr<TrcFrameSource> source_;
  TrcFrameCache cache_;
  std::unique_ptr<TrcFrameSource> taskSource_;
  TrcFrameCache taskCache_;
  // The log: the name kept from the settings is never written through;
  // only a file this document opened is.
  FILE* logFile_ = nullptr;
  std::string logFileName_;
  int logAppend_ = 0;
};

// A pane's model: the listing, its rows on the cell buffer, the keys and
// the bars.
class CTrcView : public CCmnView {
 public:
  explicit CTrcView(CTrcDoc* doc);
  ~CTrcView() override;
  CTrcDoc* Doc() const { return doc_; }
  TrcListing& Listing() { return listing_; }

  // The buffer for a screen of the size (pixels); -1 when it fails.
  int Create(int screenWidth, int screenHeight);
  void OnInitialUpdate(CTrcView* first);
  void OnSize(int cx, int cy);
  // Fills the rows again (with reposition first to the end).
  void Refresh();
  void ShowAtTop(int32_t frame) { listing_.ShowAtTop(frame); }
  bool SelectFrame(int32_t frame);
  void SetMode(int mode);
  int Mode() const { return listing_.mode; }
  int Filled() const { return listing_.filled; }
  // The arrow keys with Shift.
  void OnTrcKey(int key, bool shift);
  // The rows as shown (trailing blanks cut), header first.
  std::vector<std::string> Rows() const;
  // The save (35498): the log started, every line written, the log
  // stopped.
  void SaveListing();
  bool WriteListing();
  // The window's pop-up commands it answers itself, and their states.
  bool OnViewCommand(uint32_t id);
  int ViewCommandChecked(uint32_t id);
  int ViewCommandEnabled(uint32_t id);

  void DoVScroll(int code, int32_t pos) override;
  void SetVScrollRange() override;
  void EnsureVisible(int which) override;
  void UpdateCaret() override;
  // Query 18: the selection rows recomputed from the positions, then the
  // pane's picture written into the command window.
  void DumpToCommandWindow() override;

  int initialised = 0;
  int highlightRow = -1;
  // The status pane's message before this view said "not found", put back
  // by the next fill that lists frames while the pane still says so.
  bool notFoundShown_ = false;
  std::string paneBefore_;

 private:
  void putRows(const std::vector<std::string>& rows);
  void syncCaret();
  void updateSelectionRows();
  CTrcDoc* doc_;
  TrcListing listing_;
  std::vector<std::string> rows_;
};

class CTrcFrm : public CSplitFrame {
 public:
  CTrcFrm() { SetKind(kTrcWndKind); }
  int CommandEnabled(uint32_t id) override;
  // In task mode the settings, search and clear items follow the task
  // trace's commands.
  bool OwnsCommandState(uint32_t id) const override;
};

class CTrcWndTemplate : public CDebWndTemplateQt {
 public:
  CTrcWndTemplate();
  int Update(DebWndRequest* request) override;
};

DebWndClasses TrcWndClasses();
// The open trace document, or null.
CTrcDoc* OpenTrcDoc();
// The trace window's frame source for the documents made from now on
// (null: the engine); the bench and the tests put theirs in.
void SetTrcSourceFactory(std::function<std::unique_ptr<TrcFrameSource>()> factory);
// The analysis dialogs of the dialogs seam: true when the dialog is one
// of them, with its answer.
bool ShowAnalysisDialog(DebDialog which, DebDialogData& data, int* result);
