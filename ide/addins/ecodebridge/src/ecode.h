// ecodebridge: the debugger's link with the EasyCODE program. EasyCODE is
// started with /AddIn=PID (the IDE's process id) and talks to the add-in's
// bus endpoint (class "ecodebridge", title that pid) by "EasyAddInData"
// records; the add-in tells it the shown file, the stop line and the
// breakpoint lines, and runs the debugger commands it asks for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzaddin/frame.h"
#include "kzdbgmod/exports.h"
#include "kzipc/bus.h"
#include "kzui/busendpoint.h"
#include "kzshell/names.h"
#include "kzsys/wrap.h"
#include "kzui/strings.h"

namespace ecode {

using kzshell::ModuleRef;
using W = intptr_t;

// The record: 72 bytes of head, then the data (at least 4 bytes).
struct EasyAddInData {
  static constexpr size_t kHead = 72, kShortest = 76;
  static constexpr const char* kSignature = "EasyAddInData";
  uint32_t window = 0, pid = 0, thread = 0, reply = 0, code = 0, first = 0, second = 0, length = 0;
  std::string data;
  std::string encode() const;
  // False when the bytes are no record (short, or the signature differs).
  static bool decode(const std::string& bytes, EasyAddInData& out);
};

inline constexpr uint32_t kEnd = 0x80000001, kShowFile = 0x80000002, kStopLine = 0x80000003, kBreakLines = 0x80000005,
                          kCursor = 0x80000008;

#define ECODE_NAMES(X)                                              \
  X(YciFrmGetDebugMode, int32_t, (), 0)                             \
  X(YciDebGetActiveSourceWindow, W, (), 0)                          \
  X(YciDebGetFirstBreakpoint, W, (int32_t), 0)                      \
  X(YciDebGetNextBreakpoint, int32_t, (W*, YiDebBreakInfo*), -2)    \
  X(YciDebSetBreakpoint, int32_t, (YiDebBreakInfo*), -2)            \
  X(YciDebGo, void, (), )                                           \
  X(YciDebStepInto, void, (), )                                     \
  X(YciDebStepOver, void, (), )                                     \
  X(YciDebStepOut, void, (), )                                      \
  X(YciDebReset, void, (), )                                        \
  X(YciDebStop, void, (), )
KZ_WRAP_TABLE(Calls, ECODE_NAMES);

class CDllManage {
 public:
  explicit CDllManage(ModuleRef common);
  ~CDllManage();

  bool create_window();
  void customise_menu();
  int32_t on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) { return window_.on_cmd_msg(id, code, extra, info); }
  void on_close();
  void debugger_info(int32_t kind, const void* data);
  std::vector<std::string> report(const std::string& item) const;

 private:
  void Start();
  void LinkCheck();
  bool linked() const { return pid_ != 0; }
  void clear_link();
  uint64_t Receive(kzipc::Receipt& r);
  // Sends a record to the registered window; its answer (0 without one).
  uint64_t Send(uint32_t code, uint32_t first, uint32_t second, uint32_t length, const std::string& data);
  void SendFile(const std::string& path);
  void SendBreakLines();
  // The code breaks, walked as the debugger gives them; false on an error.
  bool WalkBreaks(std::vector<YiDebBreakInfo>& out);
  void ToggleBreak();
  void RunCommand(uint32_t mode, uint32_t command);

  ModuleRef common_;
  Calls calls_;
  kzaddin::AddinWindow window_;
  kzipc::Bus bus_;
  std::unique_ptr<kzui::BusEndpoint> endpoint_;
  pid_t pid_ = 0;
  std::optional<kzipc::Endpoint> peer_;  // EasyCODE's, once it registered
  uint32_t peer_window_ = 0;
  std::string file_;
  std::string pending_file_;  // the active source at Start, sent once EasyCODE registers
  int32_t cursor_ = 0;
  kzipc::Receipt* serving_ = nullptr;
};

kzui::ModuleStrings& strings();
QString text(uint32_t id);
std::string text_local(uint32_t id);

}  // namespace ecode
