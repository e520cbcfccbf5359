// C entries of the module for the IDE's test probe over the break sheet:
// the engine road the dialogs take (a script-driven engine from a file, or
// the production one again), its call log, and the sheets and dialogs of
// the break commands opened as the commands open them, without the
// command state.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "kzdbgmod/dialogs.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/env_sheet.h"
#include "script_dlg_engine.h"
#include "../../core/exports/src/module_state.h"

namespace {

std::unique_ptr<ScriptDlgEngine> g_script;

void brkCopyOut(const std::string& text, char* out, int32_t size) {
  if (!out || size <= 0) return;
  const size_t n = std::min(text.size(), size_t(size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

// file: a script for ScriptDlgEngine, or "real"; 0, or -1 with the reason.
extern "C" __attribute__((visibility("default"))) int32_t DebDlgEngineInstall(const char* file, char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  const std::string name = file ? file : "";
  if (name == "real") {
    DlgEngineInstall(nullptr);
    g_script.reset();
    return 0;
  }
  std::ifstream in(name);
  if (!in) return brkCopyOut("cannot read " + name, out, size), -1;
  std::stringstream text;
  text << in.rdbuf();
  auto engine = std::make_unique<ScriptDlgEngine>();
  std::string error;
  if (!engine->Load(text.str(), &error)) return brkCopyOut(error, out, size), -1;
  DlgEngineInstall(engine.get());
  g_script = std::move(engine);
  return 0;
}

// The calls since the last log ("| NAME ARG..." lines); -1 without a script.
extern "C" __attribute__((visibility("default"))) int32_t DebDlgEngineLog(char* out, int32_t size) {
  if (!g_script) return brkCopyOut("no script engine", out, size), -1;
  brkCopyOut(g_script->TakeLog(), out, size);
  return 0;
}

// The sheet of a break command (35561 first page, 35562 code, 35563 data,
// 35564 task dispatch, 35565 system call) with the initial address text, or the event list (35580): what the
// dialog answered (1 OK, 0 Cancel or not shown), -1 for another id.
extern "C" __attribute__((visibility("default"))) int32_t DebBreakOpen(uint32_t id, const char* text) {
  dbgmod::ExportGuard guard;
  DebDialogData d;
  d.id = id;
  d.text = text ? text : "";
  if (id == 35580) return DebDialogs::Instance().Show(DebDialog::EventList, d);
  if (id == 35564 || id == 35565) d.page = int32_t(id - 35561);
  else if (id < 35561 || id > 35563) return -1;
  else d.page = int32_t(id - 35561);
  d.caption = 8138;
  return DebDialogs::Instance().Show(DebDialog::BreakSheet, d);
}

// The environment sheet built now and run on the page of id (35707 and
// 35708 select none), without the command state: 1 OK, 2 Cancel, 0 not
// shown; -1 for an id of no sheet.
extern "C" __attribute__((visibility("default"))) int32_t DebEnvOpen(uint32_t id) {
  dbgmod::ExportGuard guard;
  // The dialogs of their own: 1 OK, 2 Cancel.
  if (id == 35700 || id == 35560 || id == 35727 || id == 35732) {
    DebDialogData d;
    d.id = id;
    const DebDialog which = id == 35700 ? DebDialog::MemoryMap : id == 35560 ? DebDialog::UserVoltage
                            : id == 35727 ? DebDialog::DebugFunction : DebDialog::Colour;
    return DebDialogs::Instance().Show(which, d) == 1 ? 1 : 2;
  }
  if (id != 35707 && id != 35708 && (id < 35710 || id > 35745)) return -1;
  return RunEnvSheet(id);
}

// The pages the sheet would add now, "page SLOT ID "CAPTION"" lines.
extern "C" __attribute__((visibility("default"))) int32_t DebEnvPages(char* out, int32_t size) {
  dbgmod::ExportGuard guard;
  std::string text;
  for (const auto& [slot, id] : CSetupEnvSheet::ChoosePages())
    text += "page " + std::to_string(slot) + " " + std::to_string(id) + " \"" +
            CSetupEnvSheet::SlotCaption(slot).toStdString() + "\"\n";
  brkCopyOut(text, out, size);
  return 0;
}
