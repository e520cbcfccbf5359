// ecodebridge's CDllManage: the start of EasyCODE, the link check, the
// records both ways and the debugger's events reported to EasyCODE.
#include "ecode.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "entry.h"
#include "kzaddin/brkinfo.h"
#include "kzaddin/options.h"
#include "kzsettings/profile.h"
#include "kzsys/cmdline.h"
#include "kzsys/process.h"
#include "kzsys/trusted.h"
#include "kzui/appprofile.h"
#include "kzui/reports.h"
#include "kzui/services.h"

namespace ecode {

namespace {

// Links one EasyCODE process to the debugger. Start runs the program and keeps its process id in
// pid_, but nothing can be sent until that process registers with code 1 and Receive fills peer_.
// From then on Receive turns incoming records into debugger calls, while debugger_info turns
// debugger events into records that go out through Send. file_ holds the file name EasyCODE last
// reported, and it decides which breakpoints are listed and whether a stop sends its file first.
// The functions at the end give the exports one shared CDllManage.
constexpr uint32_t kStart = 40960, kTermination = 40961, kOption = 40962;

// Little-endian whatever the host order. It writes in place and doesn't grow the string, so at + 4
// must be within its size.
void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // The step through unsigned char matters where char is signed: byte 0x80 would otherwise widen
  // to 0xFFFFFF80 and set all the higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

// The name part of a path (either separator).
std::string name_part(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// With no profile the result is empty, the same as for an unset key, so Start reports both as a
// file not found.
std::string profile_string(const char* key) {
  kzsettings::Profile* p = kzui::app_profile();
  return p ? p->get_string(text_local(8000), key, "") : std::string();
}

// The text of a record from byte 8 (a file name), at most 260 bytes.
std::string record_file(const void* data) {
  const char* t = static_cast<const char*>(data) + 8;
  return std::string(t, strnlen(t, 260));
}

}  // namespace

// Bytes 56 to 59 and 64 to 67 belong to no field and stay zero. Empty data is padded with four
// NULs to 76 bytes, because decode refuses anything shorter.
std::string EasyAddInData::encode() const {
  std::string s(kHead, '\0');
  std::memcpy(&s[0], kSignature, std::strlen(kSignature));
  put32(s, 32, window);
  put32(s, 36, pid);
  put32(s, 40, thread);
  put32(s, 44, reply);
  put32(s, 48, code);
  put32(s, 52, first);
  put32(s, 60, second);
  put32(s, 68, length);
  s += data;
  if (s.size() < kShortest) s.resize(kShortest, '\0');
  return s;
}

// On false, out is left untouched. On success data is everything from byte 72 on, so a record sent
// without data still yields its four padding NULs; Receive therefore cuts the text at the first
// NUL.
bool EasyAddInData::decode(const std::string& bytes, EasyAddInData& out) {
  if (bytes.size() < kShortest) return false;
  // The signature exactly, NUL-padded to 32 bytes.
  char sig[32] = {};
  std::memcpy(sig, kSignature, std::strlen(kSignature));
  if (std::memcmp(bytes.data(), sig, sizeof sig) != 0) return false;
  out.window = get32(bytes, 32);
  out.pid = get32(bytes, 36);
  out.thread = get32(bytes, 40);
  out.reply = get32(bytes, 44);
  out.code = get32(bytes, 48);
  out.first = get32(bytes, 52);
  out.second = get32(bytes, 60);
  out.length = get32(bytes, 68);
  out.data = bytes.substr(kHead);
  return true;
}

// The endpoint's title is this process id, the same number Start passes in /AddIn=, which is how
// EasyCODE finds it. Receipts don't come in through an export, so the callback opens its own
// ModuleScope.
CDllManage::CDllManage(ModuleRef common) : common_(common) {
  calls_.bind([this](const char* n) -> void* { return common_ ? common_->symbol(n) : nullptr; });
  const std::string me = std::to_string(::getpid());
  bus_.set_identity("ecodebridge", me);
  endpoint_ = std::make_unique<kzui::BusEndpoint>(
      bus_, "ecodebridge", me,
      [this](kzipc::Receipt& r) {
        kzaddin::ModuleScope scope(strings());
        return Receive(r);
      },
      "ecodebridge");
}

// endpoint_ is declared after bus_, so it is destroyed first, while the bus it was built on still
// exists.
CDllManage::~CDllManage() = default;

bool CDllManage::create_window() {
  if (!window_.create()) return false;
  kzui::CommandMap& m = window_.commands();
  m.on(kStart, [this] {
    LinkCheck();
    Start();
  });
  // Only asks EasyCODE to end. The link stays until a code 2 record arrives or LinkCheck finds the
  // process or its endpoint gone.
  m.on(kTermination, [this] {
    LinkCheck();
    Send(kEnd, 0, 0, 0, "");
  });
  m.on(kOption, [] {
    kzaddin::ProgramOptions o;
    o.caption = text(8002);
    o.program_label = QStringLiteral("Where is &EasyCODE executable file:");
    o.options_label = QStringLiteral("Command-line options:");
    o.filter = QStringLiteral("EasyCODE File (*)|*|All Files (*)|*||");
    o.section = text_local(8000);
    o.program_key = text_local(8001);
    o.options_key = text_local(8003);
    kzaddin::run_program_options(o);
  });
  // The link is checked on the debugger's events and the commands, not on
  // every update request.
  m.on_update(kStart, [this](kzui::CmdUI& ui) { ui.enable(calls_.YciFrmGetDebugMode() != 0 && !linked()); });
  m.on_update(kTermination, [this](kzui::CmdUI& ui) { ui.enable(calls_.YciFrmGetDebugMode() != 0 && linked()); });
  return true;
}

// The texts are kept in named strings because the menu entries hold bare pointers into them, which
// must stay valid during the call.
void CDllManage::customise_menu() {
  const std::string popup = text_local(122), start = text_local(12201), end = text_local(12202),
                    option = text_local(12203);
  window_.customise_menu(3, {{0, 0, popup.c_str()},
                             {1, kStart, start.c_str()},
                             {1, kTermination, end.c_str()},
                             {1, 0, nullptr},
                             {1, kOption, option.c_str()}});
}

void CDllManage::Start() {
  const std::string path = profile_string("DebugEditor");
  if (path.empty()) {
    kzui::message_box(QStringLiteral("File not found."));
    return;
  }
  std::vector<std::string> argv{path, "/AddIn=" + std::to_string(::getpid())};
  for (std::string& a : kzsys::SplitCommandLine(profile_string("CommandOptions"))) argv.push_back(std::move(a));
  // Only an absolute path of a file no other user can change is run.
  const pid_t pid = path[0] == '/' && kzsys::trusted_file(path) ? bus_.spawn_paired(argv) : -1;
  if (pid <= 0) {
    kzui::message_box(QStringLiteral("Illegal file.\n%1").arg(QString::fromStdString(path)));
    return;
  }
  // Must come before pid_ is set, since it zeroes pid_. It also drops the previous peer, so
  // nothing is sent to an old endpoint while the new process has yet to register.
  clear_link();
  pid_ = pid;
  // The file goes once EasyCODE has registered its window.
  const char* active = reinterpret_cast<const char*>(calls_.YciDebGetActiveSourceWindow());
  pending_file_ = active ? active : "";
}

void CDllManage::clear_link() {
  pid_ = 0;
  peer_.reset();
  peer_window_ = 0;
}

// A started process that hasn't registered has no peer_, so only its exit can end the link;
// afterwards a vanished endpoint does so too. Outside debug mode EasyCODE is told to end, which
// does nothing without a peer.
void CDllManage::LinkCheck() {
  if (pid_ != 0) {
    int status = 0;
    if (kzsys::try_wait_process(pid_, status) || (peer_ && !bus_.alive(*peer_))) clear_link();
  }
  if (calls_.YciFrmGetDebugMode() == 0) Send(kEnd, 0, 0, 0, "");
}

void CDllManage::on_close() {
  if (linked()) Send(kEnd, 0, 0, 0, "");
}

// The early reply happens even when there is no peer. A result of 0 can mean no peer, a timeout or
// a real answer of 0, so ToggleBreak and code 4 then take the cursor line as 0.
uint64_t CDllManage::Send(uint32_t code, uint32_t first, uint32_t second, uint32_t length, const std::string& data) {
  // A record being served is answered first, so that EasyCODE's own send
  // has returned before this one reaches it.
  if (serving_) serving_->reply_early(1);
  if (!peer_) return 0;
  EasyAddInData r;
  r.window = static_cast<uint32_t>(::getpid());
  r.pid = static_cast<uint32_t>(::getpid());
  r.thread = static_cast<uint32_t>(::gettid());
  r.reply = 0;
  r.code = code;
  r.first = first;
  r.second = second;
  r.length = length;
  r.data = data;
  const uint64_t answer = bus_.send(*peer_, 0, r.encode());
  return bus_.timed_out() ? 0 : answer;
}

void CDllManage::SendFile(const std::string& path) {
  // For "main.asm" this is 76 + 8 + 1 = 85, the last 1 being the NUL.
  const uint32_t length = static_cast<uint32_t>(EasyAddInData::kShortest + path.size() + 1);
  Send(kShowFile, 1, 0, length, path + '\0');
  SendBreakLines();
}

// The debugger advances position through the pointer, and 0 ends the walk. Each round prepares a
// fresh record. On an error, out keeps what was read so far, and the callers here give up without
// using it.
bool CDllManage::WalkBreaks(std::vector<YiDebBreakInfo>& out) {
  W position = calls_.YciDebGetFirstBreakpoint(1);
  while (position != 0) {
    kzaddin::CBrkInfo b;
    b.record()->itemClass = 1;
    b.record()->flags = 0x0100;
    if (calls_.YciDebGetNextBreakpoint(&position, b.record()) != 0) return false;
    out.push_back(*b.record());
  }
  return true;
}

void CDllManage::SendBreakLines() {
  std::vector<YiDebBreakInfo> breaks;
  if (!WalkBreaks(breaks)) return;
  std::string lines;
  uint32_t n = 0;
  for (const YiDebBreakInfo& b : breaks) {
    const std::string f(b.text, strnlen(b.text, sizeof b.text));
    if (strcasecmp(f.c_str(), file_.c_str()) != 0) continue;
    std::string w(4, '\0');
    put32(w, 0, static_cast<uint32_t>(b.line));
    lines += w;
    ++n;
  }
  Send(kBreakLines, n, 0, 4 * n, lines);
}

// Asks EasyCODE for its cursor line first, then looks for a break there. notify stays 0 to set a
// new break and becomes 1 when one exists on that line of file_, which deletes it.
void CDllManage::ToggleBreak() {
  cursor_ = static_cast<int32_t>(Send(kCursor, 0, 0, 0, ""));
  kzaddin::CBrkInfo r;
  YiDebBreakInfo* rec = r.record();
  rec->notify = 0;
  rec->flags = 0x0103;
  std::snprintf(rec->text, sizeof rec->text, "%s", file_.c_str());
  rec->line = cursor_;
  rec->itemClass = 1;
  std::vector<YiDebBreakInfo> breaks;
  if (!WalkBreaks(breaks)) return;
  for (const YiDebBreakInfo& b : breaks)
    if (b.line == cursor_ && strcasecmp(b.text, file_.c_str()) == 0) rec->notify = 1;
  calls_.YciDebSetBreakpoint(rec);
}

void CDllManage::RunCommand(uint32_t mode, uint32_t command) {
  // An exact match, not a bit test: mode 3 runs nothing, though Receive still answers 1.
  if (mode != 1 && mode != 2 && mode != 4 && mode != 8) return;
  switch (command) {
    case 9501: calls_.YciDebGo(); break;
    case 9502: calls_.YciDebStepInto(); break;
    case 9503: calls_.YciDebStepOver(); break;
    case 9504: calls_.YciDebStepOut(); break;
    case 9505: ToggleBreak(); break;
    case 9506: calls_.YciDebReset(); break;
    case 9507: calls_.YciDebStop(); break;
    default: break;
  }
}

uint64_t CDllManage::Receive(kzipc::Receipt& r) {
  EasyAddInData d;
  if (r.kind != kzipc::Receipt::Kind::Copy || !linked() || !EasyAddInData::decode(r.bytes, d)) return 0;
  // The sender is the process this add-in started, by the bus's own
  // credentials, and the record says so; its reply word is named.
  if (d.reply == 0 || r.from_pid != pid_ || d.pid != static_cast<uint32_t>(r.from_pid)) return 0;
  // Serving can nest, so the outer receipt is put back at the end; Send answers whichever receipt
  // serving_ points to.
  kzipc::Receipt* outer = serving_;
  serving_ = &r;
  uint64_t answer = 1;
  switch (d.code) {
    case 1:
      peer_window_ = d.window;
      // Cleared first, so that peer_ stays empty if no endpoint has both the sender's process id
      // and its class.
      peer_.reset();
      for (const kzipc::Endpoint& e : bus_.find_all())
        if (e.pid == r.from_pid && e.cls == r.from_class) peer_ = e;
      if (!pending_file_.empty()) {
        // Taken out before the send, so a registration arriving meanwhile doesn't send the file
        // again.
        const std::string f = pending_file_;
        pending_file_.clear();
        SendFile(f);
      }
      break;
    case 2: clear_link(); break;
    case 3: {
      if (serving_) serving_->reply_early(1);
      const std::string path(d.data.c_str(), strnlen(d.data.c_str(), d.data.size()));
      // Length 0 or "*" means no file is shown. Otherwise only the name is kept: "/p/main.asm"
      // becomes "main.asm".
      file_ = d.length != 0 && path != "*" ? name_part(path).substr(0, 259) : std::string();
      break;
    }
    case 4:
      if (serving_) serving_->reply_early(1);
      cursor_ = static_cast<int32_t>(Send(kCursor, 0, 0, 0, ""));
      break;
    case 5:
      if (serving_) serving_->reply_early(1);
      RunCommand(d.first, d.second);
      break;
    case 6:
      if (serving_) serving_->reply_early(1);
      SendBreakLines();
      break;
    default: answer = 0; break;
  }
  serving_ = outer;
  return answer;
}

void CDllManage::debugger_info(int32_t kind, const void* data) {
  // Runs for every kind, even those ignored below, so any event can drop a dead link.
  LinkCheck();
  switch (kind) {
    case 0: SendBreakLines(); return;
    case 1:
    case 10: {
      if (!data) return;
      const std::string f = record_file(data);
      // SendFile doesn't change file_; only a code 3 record does. Until EasyCODE reports the file,
      // each stop sends it again before the line.
      if (file_.empty() || strcasecmp(file_.c_str(), name_part(f).c_str()) != 0) SendFile(f);
      const auto* b = static_cast<const YiDebBreakInfo*>(data);
      Send(kStopLine, 0, static_cast<uint32_t>(b->line), 0, "");
      return;
    }
    case 2: {
      if (!data) return;
      const std::string f = record_file(data);
      if (!f.empty()) SendFile(f);
      return;
    }
    default: return;
  }
}

// An empty result means an unknown item, which the callback in init_dll turns into false.
std::vector<std::string> CDllManage::report(const std::string& item) const {
  if (item != "link") return {};
  if (!linked()) return {"link none"};
  return {"link " + std::to_string(pid_) + " window " + (peer_ ? "1" : "0") + " file \"" + file_ + "\" cursor " +
          std::to_string(cursor_)};
}

// The module's objects behind the exports.
kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = kzaddin::loaded_strings("ecodebridge");
  return s;
}

QString text(uint32_t id) { return strings().current().text(id); }
std::string text_local(uint32_t id) { return text(id).toStdString(); }

namespace {
std::unique_ptr<CDllManage>& manage() {
  static std::unique_ptr<CDllManage> m;
  return m;
}
}  // namespace

void init_dll(const void* common) {
  manage() = std::make_unique<CDllManage>(static_cast<ModuleRef>(common));
  kzui::register_report("ecodebridge", [](const std::string& item, std::vector<std::string>& lines) {
    if (!manage()) return false;
    lines = manage()->report(item);
    return !lines.empty();
  });
}
// The null tests here and below make calls before init_dll or after exit_dll return 0 or do
// nothing.
int32_t init_instance() { return manage() && manage()->create_window() ? 1 : 0; }
void customise_menu() {
  if (manage()) manage()->customise_menu();
}
int32_t cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  return manage() ? manage()->on_cmd_msg(id, code, extra, info) : 0;
}
void close_link() {
  if (manage()) manage()->on_close();
}
void debugger_info(int32_t kind, const void* data) {
  if (manage()) manage()->debugger_info(kind, data);
}
// Sends no end record; that is close_link's part, which needs the object still alive.
void exit_dll() {
  kzui::unregister_report("ecodebridge");
  manage().reset();
}

}  // namespace ecode
