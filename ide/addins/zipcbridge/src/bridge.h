// zipcbridge's module-wide objects: CDllManage (the hidden command window,
// the link with the VIDA emulator and the request parser) and CParse (the
// request protocol: first words, tokens, scope clauses, replies).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "interface.h"
#include "kzaddin/frame.h"
#include "kzipc/bus.h"
#include "kzsys/module.h"
#include "kzui/strings.h"

namespace zipc {

class CDllManage;

// The sending window of a received text: its bus class, title and process.
struct Sender {
  std::string cls, title;
  pid_t pid = 0;
};

class CParse {
 public:
  static constexpr int kNoWord = 16;
  static constexpr int kNoKeyword = 55;
  static constexpr int kScopeGlobal = 37, kScopeStatic = 38;

  explicit CParse(CDllManage& manage) : m_(manage) {}
  // 1 when a handler served the text without an error.
  int Dispatch(const Sender& from, const char* text);

  // Cursors are null once the text has ended.
  static const char* SkipSpaces(const char* text);
  static int ReadFirstWord(const char*& cursor, std::string& word);
  static int ReadToken(const char*& cursor, std::string& token);
  static int ReadScope(const char*& cursor, std::vector<std::string>& names);
  static const char* FirstWordName(int code);
  static const char* KeywordName(int code);
  // "Ng -%d \"%s\"" (reply form) or "-%d \"%s\""; empty for code 0.
  static std::string FormatError(int code, bool reply_form);

  void SetReply(const std::string& text) { reply_ = text; }
  const std::string& GetReply() const { return reply_; }

 private:
  using Handler = int (CParse::*)(const Sender&, const char*);
  int OnNfBrk(const Sender&, const char*);
  int OnNfEnd(const Sender&, const char*);
  int OnNfRun(const Sender&, const char*);
  int OnNfTrc(const Sender&, const char*);
  int OnNg(const Sender&, const char*);
  int OnOk(const Sender&, const char*);
  int OnTxApp(const Sender&, const char*);
  int OnTxBrk(const Sender&, const char*);
  int OnTxExt(const Sender&, const char*);
  int OnTxFnc(const Sender&, const char*);
  int OnTxIpc(const Sender&, const char*);
  int OnTxMem(const Sender&, const char*);
  int OnTxRun(const Sender&, const char*);
  int OnTxSpt(const Sender&, const char*);
  int OnTxSym(const Sender&, const char*);
  int OnTxTrc(const Sender&, const char*);
  int ReadMemory(const char* rest);
  int WriteMemoryRequest(const char* rest);
  int WriteList(int which, const std::string& path);
  void ParseToolVersion(const char* rest);
  // Breakpoint requests: the three argument forms into a cleared record
  // (0, or the error), the sequencer request, the id walks.
  int ParseSrcBreak(const char*& cursor, YiDebBreakInfo& r);
  int ParseFncBreak(const char*& cursor, YiDebBreakInfo& r);
  int ParseDatBreak(const char*& cursor, YiDebBreakInfo& r);
  int CommitBreak(YiDebBreakInfo& r, uint32_t bit);
  int SetSeqBreak(const char* rest);
  int ChangeBreaks(const char* rest, int32_t operation);
  int ChangeAllBreaks(int32_t operation);
  int GetBreak(const char* rest);
  int ListBreaks();
  // Walks the breakpoints of a kind: f(record) → false stops; false when a
  // read fails.
  template <class F>
  bool WalkBreaks(uint32_t kind, F f);
  // Sends the reply text as a reply (tag of the request served).
  void reply(const std::string& text);

  CDllManage& m_;
  std::string reply_;
};

class CDllManage {
 public:
  static constexpr const char* kToolClass = "VIDA EmulatorV5.0 Class";
  static constexpr uint32_t kSendTimeout = 5000;
  static constexpr size_t kReceiveBuffer = 2048;

  CDllManage(kzshell::ModuleRef common, const char* product, uint16_t language);
  ~CDllManage();

  // InitInstance: the hidden window; false without a main frame.
  bool create_window();
  void customise_menu();
  void bind();  // ReadyForInitInstance
  void unbind() { iface_.reset(); }
  int32_t on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info);
  intptr_t received_message(uint32_t msg, uint64_t wparam, intptr_t lparam);
  void on_close();
  void debugger_info(int32_t kind, const void* data);

  // The link.
  uint64_t Send(int mode, int code, const std::string& text);
  // Copy data from a sender: 1 served, 0 refused.
  int Receive(const Sender& from, uint32_t tag, const void* bytes, size_t size);
  void Attach(const kzipc::Endpoint& e);
  void Disconnect(bool notify);
  void Start();
  void About();
  void ShowAbout();
  bool connected() const { return tool_.has_value(); }
  const std::optional<kzipc::Endpoint>& tool() const { return tool_; }
  // The tool window := the sender (txIpc); false when it is not on the bus.
  bool take_sender(const Sender& from);
  void forget_tool() { tool_.reset(); }
  uint32_t request_tag() const { return request_tag_; }
  int last_request() const { return last_request_; }
  // The tag of the bridge's last request (the one a tool's answer names).
  uint32_t last_sent_tag() const { return last_sent_tag_; }

  // The VIDA access library (InitDLL) and the REZ link.
  void load_vida_library();
  const kzsys::ModuleHandle& vida_library() const { return vida_library_; }
  std::string vida_folder_native() const;
  void RezStart();
  void RezTermination();
  intptr_t RezNotify(uint64_t wparam, intptr_t lparam);
  void UpdateMcuPort(uint32_t port, int32_t direction, int32_t size_code, void* value);
  void UpdateTimeout(int32_t id);
  bool rez_up() const { return rez_flag_ != 0; }

  // The output window (kind 1) and the trace channel.
  void output(const std::string& line);
  kzaddin::TraceChannel& trace() { return trace_; }

  const CInterface* iface() const { return iface_.get(); }
  // An unbound table while CInterface does not exist.
  const CInterface& calls() const;
  CParse& parse() { return parse_; }
  kzaddin::AddinWindow& window() { return window_; }

  // Tool version record: company, file version, copyright, product, product version.
  std::string version_[5];
  std::string description_;
  // The chooser's choice for tests of the link without a display: the
  // dialog runs unless a driver answers it.
  std::vector<std::string> report(const std::string& item) const;
  bool trace_calls_ = false;

 private:
  std::optional<kzipc::Endpoint> endpoint_of(const Sender& from);
  void refresh_identity();
  void trace_binding();
  template <class F, class... A>
  auto rez(const F& f, A... a);
  bool rez_start_enabled();
  bool rez_end_enabled();
  void rez_close();
  void rez_reset();
  void add_option_commands();
  intptr_t ProjectRequest(uint64_t wparam, intptr_t lparam);
  bool configurator_present();
  bool rtos_check();
  W FolderChain(const std::string& folder);
  void DeleteFolderChain(std::string folder);
  intptr_t MemberList();
  void RezPortList(uint32_t n);
  intptr_t RezMemory(uint32_t address, bool to_target);
  void rez_report(std::vector<std::string>& lines) const;

  struct RezPort {
    int32_t item = -1;
    std::string text;
    uint32_t address = 0;
    uint16_t width = 0, direction = 0;
  };

  kzshell::ModuleRef common_;
  uint16_t language_;
  std::string product_;
  std::unique_ptr<CInterface> iface_;
  CParse parse_;
  kzaddin::AddinWindow window_;
  kzaddin::TraceChannel trace_;
  kzipc::Bus bus_;
  std::optional<kzipc::Endpoint> tool_;
  std::vector<kzipc::Endpoint> found_;
  int last_request_ = 16;
  bool accept_ = true;
  uint32_t request_tag_ = 0;
  uint32_t sequence_ = 1;
  uint32_t last_sent_tag_ = 0;
  int wsp_mode_ = 0;
  std::string vida_folder_;
  kzsys::ModuleHandle vida_library_;
  int rez_flag_ = 0;
  int configurator_known_ = -1;
  bool rez_busy_ = false;
  std::vector<RezPort> rez_ports_;
  // The last link events for the report: chooser rows and the last answer.
  uint64_t last_answer_ = 0;
};

// The module's string tables and its state.
kzui::ModuleStrings& strings();
QString text(uint32_t id);
std::string text_local(uint32_t id);

}  // namespace zipc
