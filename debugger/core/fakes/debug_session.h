// debug_session.h: a whole debug session without a display, for the
// test aids (dbgsession, dbgcli) and tests. DebugSession stands in for the
// IDE: it makes the main object (CDebCore) with the tool root's bin/ as its
// module folder, a queued main window (QueuedHostFrame) that receives the
// notices, a headless user interface (or the host's own), and binds the
// project manager's exports through the resolver the host gives (the test
// aids give the in-process stand-in of the fakes library, which names the
// setup file and the chip and answers the chip's CPU-information items from
// its row of the tool root's CPU information). Start runs the session start
// of the main object on that setup file; End ends the session and drops the
// main object. Nothing is loaded into the target.
//
// One session at a time per process.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzdbg/core_ui.h"
#include "kzdbg/host_frame.h"

class CDebCore;

struct DebugSessionOptions {
  // A debug setup file; empty: a simulator setup naming BACKEND.so, made
  // in a temporary folder and removed by End.
  std::string sup;
  std::string backend = "simlink";
  // The chip the project manager names; empty: the first chip of the tool
  // root's CPU information.
  std::string cpu = "QC44010";
  // The tool root (ends with '/'); empty: KVTOOL, else build/kvtool beside
  // the program's folder (build/aids).
  std::string toolRoot;
  // The answer to the question whether the project may run its start-up
  // command files (never stored).
  bool trust = false;
  // Command-window lines, message boxes and error lines; console input.
  FILE* out = stderr;
  FILE* in = nullptr;
  // The user interface of the session instead of a HeadlessCoreUi on
  // out and in (the caller keeps it; its trust answer is its own).
  DebCoreUi* ui = nullptr;
  // The project manager's exports by name (null: none bound).
  void* (*projectExports)(const char* name) = nullptr;
  // The base folder of relative source paths; empty: the current folder.
  std::string sourceBase;
  // The cmnmod handle for the emulator start-up check (tgtboot), given the
  // setup file and the chip's CPU-information items; null: none.
  std::function<void*(const std::string& sup, const std::vector<std::string>& chipItems)> startCheckModule;
};

// The emulator's start-up check through the in-process stand-ins of cmnmod
// and prjmod in the standin folder beside the program (build/aids/standin),
// told the setup file and the chip (as DebugSessionOptions::startCheckModule
// takes it); null when the stand-ins are not there.
void* DebugSessionStandInCheck(const std::string& sup, const std::vector<std::string>& chipItems);

class DebugSession {
 public:
  DebugSession();
  ~DebugSession();  // ends a started session
  DebugSession(const DebugSession&) = delete;
  DebugSession& operator=(const DebugSession&) = delete;

  // 0 started; -1 not started (the error lines have been written to out,
  // and StartError says in one line what failed and where).
  int Start(const DebugSessionOptions& options);
  const std::string& StartError() const { return startError_; }
  // Ends the session (stopping a run first) and drops the main object:
  // 0, or -1 when the target could not be stopped.
  int End();
  bool Started() const { return started_; }

  CDebCore& Core() { return *core_; }
  QueuedHostFrame& Frame() { return frame_; }
  DebCoreUi& Ui() { return ui_ ? *ui_ : *hostUi_; }
  const std::string& SupPath() const { return sup_; }
  const std::string& ToolRoot() const { return root_; }
  const std::string& Cpu() const { return cpu_; }
  // The chip's CPU-information items (item n is column n of its row).
  const std::vector<std::string>& ChipItems() const { return chipItems_; }
  // The session of the process (null: none).
  static DebugSession* Current();

  // KVTOOL (with a final '/'), else build/kvtool beside the program's folder.
  static std::string DefaultToolRoot();
  // The first chip of the tool root's CPU information ("" when none).
  static std::string FirstChip(const std::string& toolRoot);
  // The chip has a row in the tool root's CPU information.
  static bool ChipListed(const std::string& toolRoot, const std::string& chip);

 private:
  std::unique_ptr<CDebCore> core_;
  std::unique_ptr<HeadlessCoreUi> ui_;
  DebCoreUi* hostUi_ = nullptr;
  QueuedHostFrame frame_;
  std::string root_, sup_, tempDir_, cpu_, startError_;
  std::vector<std::string> chipItems_;  // the chip's CPU-information items
  bool started_ = false;
};
