// kzdbgui/rchkwnd.h: the RAM checker window (kind 0x1014): the channels
// the emulator samples, as bits and values, and the log of a monitored run.
// CRChkWndTemplate is the registration (requests open a closed window; the
// window manager's monitoring calls), CRChkDoc the document (the log
// writer over the engine, requests), CRChkView a pane's model (the lines
// on the common line-buffer view). RChkEngine is the window's and its
// dialogs' one road to the engine's RAM checker; a test installs another.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbgui/cmnview.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/rchk_lines.h"
#include "kzdbgui/wnd_template.h"
#include "kzramlog/ramlog.h"

inline constexpr uint32_t kRChkWndKind = 0x1014;
inline constexpr uint32_t kRChkWndMenu = 2388;
inline constexpr uint32_t kCmdRChkOpen = 35516, kCmdRChkSettings = 35517, kCmdRChkFile = 35518,
                          kCmdRChkViewer = 35519, kCmdRChkLogging = 34046;

// The engine's RAM checker (uk*) beyond what the log writer asks. A call
// that fails leaves its error on the engine's error stack.
class RChkEngine : public ramlog::Engine {
 public:
  virtual int SamplingMode() = 0;  // -1 unknown
  virtual int SetSampling(uint32_t mode) = 0;
  virtual uint32_t MonitorInterval() = 0;
  virtual void SetMonitorInterval(uint32_t ms) = 0;
  virtual int SetChannel(int n, uint32_t address, uint32_t size) = 0;
  // The channel with its attribute (1 read, 2 write, 3 both): 0 when set.
  virtual int GetAddress(int n, uint32_t* address, uint32_t* size, uint32_t* mode) = 0;
  virtual int SetAddress(int n, uint32_t address, uint32_t size, uint32_t mode) = 0;
  virtual int CancelAddress(int n) = 0;
  // ukEnable: 0, else its failure.
  virtual int Switch(bool on) = 0;
  virtual void SetLogFormat(int csv) = 0;
  virtual void SetSaveMode(int mode) = 0;
  // The two characters printed for a 0 and a 1 bit.
  virtual std::string BitMode() = 0;
  // The bytes of a channel (size code 0-2) as in target memory: 0, else
  // the read failed.
  virtual int ReadValue(uint32_t address, uint32_t size, uint8_t out[4]) = 0;
  virtual bool CommandEnabled(uint32_t id) = 0;
  virtual bool Running() = 0;
};

// The production binding: the engine under its lock.
std::unique_ptr<RChkEngine> MakeEngineRChk();
// The engine of the documents and dialogs made from now on (null: the
// engine's own).
void SetRChkEngineFactory(std::function<std::unique_ptr<RChkEngine>()> factory);
std::unique_ptr<RChkEngine> MakeRChkEngine();

class CRChkView;

class CRChkDoc : public CCmnDoc {
 public:
  CRChkDoc();
  ~CRChkDoc() override;
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  CRChkView* GetView(int n);
  void RefreshAll();
  RChkEngine& Eng() { return *engine_; }
  ramlog::Writer& Writer() { return *writer_; }
  bool LogActive() const { return writer_->Active(); }

  // The log of a monitored run (the writer's steps; the views follow).
  int PrepareLogHeader();
  int StartLogging();
  int UpdateLog();
  int StopLogging();
  // The log file dialog: 1 chosen, 0 cancelled.
  int SelectLogFile();

  CRChkView* currentView = nullptr;
  int samplingMode = 39998;
  int maxChannels = 0;

 private:
  // Runs on the user-interface thread: now when there, else queued.
  void onUiThread(std::function<void()> f);
  void setCloseEnabled(bool on);
  std::unique_ptr<RChkEngine> engine_;
  std::unique_ptr<ramlog::Disk> disk_;
  std::unique_ptr<ramlog::Questions> questions_;
  std::unique_ptr<ramlog::Writer> writer_;
};

class CRChkView : public CCmnView {
 public:
  explicit CRChkView(CRChkDoc* doc);
  ~CRChkView() override;
  CRChkDoc* Doc() const { return doc_; }
  int Create(int screenWidth, int screenHeight);
  void OnInitialUpdate();
  void OnSize(int cx, int cy);
  // The latest logged values while logging, else the full display.
  void OnUpdate();
  // The channels' current values from target memory.
  void FullDisplay();
  // Sample 15 of the last bank of the writer's last read.
  void LoggedDisplay();
  // A dropped symbol or address becomes a channel: 1, or 0 with its error
  // shown (17, 35, 295).
  int OnDrop(const std::string& text);
  bool OnViewCommand(uint32_t id);
  int ViewCommandChecked(uint32_t id);
  int ViewCommandEnabled(uint32_t id);
  std::vector<std::string> Rows() const;
  // The change marks of each row ('1' under a changed character).
  std::vector<std::string> Marks() const { return marks_; }
  RChkLines& Lines() { return lines_; }

  void SetHScrollRange() override {}

  int initialised = 0;

 private:
  void show(const std::vector<RChkRow>& rows);
  std::vector<RChkChannel> channels(bool fromLog);
  CRChkDoc* doc_;
  RChkLines lines_;
  std::vector<std::string> marks_;
};

class CRChkFrm : public CCmnFrame {
 public:
  CRChkFrm() { SetKind(kRChkWndKind); }
  int CommandEnabled(uint32_t id) override;
  // 34046 is the window's own (the target stopped and 35516 enabled); the
  // module's command state knows no word for it.
  bool OwnsCommandState(uint32_t id) const override { return id == kCmdRChkLogging; }
};

class CRChkWndTemplate : public CDebWndTemplateQt {
 public:
  CRChkWndTemplate();
  int Update(DebWndRequest* request) override;
  int MonitorInterval() override;
  int MonitorPrepare() override;
  void MonitorStart() override;
  void MonitorTick() override;
  void MonitorEnd() override;
};

DebWndClasses RChkWndClasses();
CRChkDoc* OpenRChkDoc();
