// CDllManage: the hidden command window, the menu, the link with the VIDA
// emulator over the same-user window bus (find, start, attach, send with
// tags, receive, disconnect), the chooser and About boxes, and the
// debugger's event reports.
#include <strings.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "bridge.h"
#include "kzaddin/brkinfo.h"
#include "kzsettings/profile.h"
#include "kzsys/cmdline.h"
#include "kzsys/trusted.h"
#include "kzui/appprofile.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace zipc {

namespace {

constexpr const char* kFrameClass = "VeltrixDesk604";
constexpr uint32_t kStartWaitMs = 10000;

// Menu resource 150: the popup "&VIDA" (a second popup follows in the
// resource that the add-in never inserts).
const std::vector<kzaddin::MenuLine>& menu150() {
  static const std::vector<kzaddin::MenuLine> m = {
      {0, 0, "&VIDA"},        {1, 0, "&Emu"},          {2, 40992, "&Start"}, {2, 40993, "&Termination"},
      {2, 40995, "&Option..."}, {2, 0, nullptr},        {2, 40994, "&About..."}, {1, 0, "&REZ"},
      {2, 40996, "&Start"},   {2, 40997, "&Termination"}};
  return m;
}

kzsettings::Profile* profile() { return kzui::app_profile(); }
std::string profile_string(const char* entry) {
  kzsettings::Profile* p = profile();
  return p ? p->get_string(text_local(8001), entry, "") : std::string();
}

// The VIDA id of an event's record (none without a record).
bool vida_id(const YiDebBreakInfo* r, uint32_t& id, bool known_kind_only) {
  return r && kzaddin::CBrkInfo::vida_id(*r, id, !known_kind_only);
}

class ChooserDialog : public kzui::Dialog {
 public:
  ChooserDialog(const std::vector<kzipc::Endpoint>& found, QWidget* parent) : kzui::Dialog(parent), found_(found) {}
  int chosen = -1;

 protected:
  void build() override {
    setObjectName("1001");
    kzui::set_control_id(this, 1001);
    setWindowTitle(text(1001));
    list_ = new QListWidget(this);
    kzui::set_control_id(list_, 1503);
    for (const kzipc::Endpoint& e : found_) list_->addItem(QString::fromStdString(e.title));
    if (!found_.empty()) list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel_button());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(320, 200);
  }
  void on_ok() override {
    chosen = list_->currentRow();
    kzui::Dialog::on_ok();
  }

 private:
  std::vector<kzipc::Endpoint> found_;
  QListWidget* list_ = nullptr;
};

class AboutDialog : public kzui::Dialog {
 public:
  AboutDialog(QString status, QWidget* parent) : kzui::Dialog(parent), status_(std::move(status)) {}

 protected:
  void build() override {
    setObjectName("1002");
    kzui::set_control_id(this, 1002);
    setWindowTitle(text(1002));
    // Two static fields of at most 256 characters.
    auto* notice = new QLabel(text(8010).left(256), this);
    kzui::set_control_id(notice, 1504);
    auto* status = new QLabel(status_.left(256), this);
    status->setFrameShape(QFrame::StyledPanel);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status->setMinimumHeight(80);
    kzui::set_control_id(status, 1506);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice);
    layout->addWidget(status);
    layout->addLayout(buttons);
    resize(380, 220);
  }

 private:
  QString status_;
};

}  // namespace

CDllManage::CDllManage(kzshell::ModuleRef common, const char* product, uint16_t language)
    : common_(common), language_(language), product_(product ? product : ""), parse_(*this) {
  if (kzsettings::Profile* p = profile()) wsp_mode_ = p->get_int("Manager", "Wsp", 0) != 0 ? 1 : 0;
  refresh_identity();
  trace_.find(bus_, profile() && profile()->get_int(text_local(8001), "Trace", 0) == 1);
  trace_calls_ = trace_.active();
  load_vida_library();
}

CDllManage::~CDllManage() = default;

const CInterface& CDllManage::calls() const {
  static const CInterface* none = new CInterface(nullptr, nullptr);
  return iface_ ? *iface_ : *none;
}

void CDllManage::refresh_identity() {
  std::string title;
  {
    kzaddin::HostScope host;
    if (kzui::MainFrame* f = kzui::main_frame()) title = f->windowTitle().toStdString();
  }
  bus_.set_identity(kFrameClass, title);
}

bool CDllManage::create_window() {
  if (!window_.create()) return false;
  kzui::CommandMap& m = window_.commands();
  auto debugger_ok = [this] {
    const CInterface& c = calls();
    const int32_t kind = c.host(c.frm.YciFrmGetKindOfDebugger);
    return c.host(c.frm.YciFrmGetDebugMode) != 0 && (kind == 0 || kind == 1);
  };
  m.on(40992, [this] { Start(); });
  m.on(40993, [this] { Disconnect(true); });
  m.on(40994, [this] { About(); });
  m.on_update(40992, [this, debugger_ok](kzui::CmdUI& ui) { ui.enable(debugger_ok() && !connected()); });
  m.on_update(40993, [this, debugger_ok](kzui::CmdUI& ui) { ui.enable(debugger_ok() && connected()); });
  m.on(40996, [this] { RezStart(); });
  m.on(40997, [this] { RezTermination(); });
  m.on_update(40996, [this](kzui::CmdUI& ui) { ui.enable(rez_start_enabled()); });
  m.on_update(40997, [this](kzui::CmdUI& ui) { ui.enable(rez_end_enabled()); });
  add_option_commands();
  return true;
}

void CDllManage::customise_menu() { window_.customise_menu(3, menu150()); }

void CDllManage::bind() {
  iface_ = std::make_unique<CInterface>(common_, vida_library_.is_open() ? &vida_library_ : nullptr);
  trace_binding();
}

int32_t CDllManage::on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  return window_.on_cmd_msg(id, code, extra, info);
}

intptr_t CDllManage::received_message(uint32_t msg, uint64_t wparam, intptr_t lparam) {
  static const uint32_t rez_message = kzipc::register_message("VIDA-REZ INTERFACE");
  static const uint32_t project_message = kzipc::register_message("VIDA-Veltrix Project");
  if (msg == rez_message) return RezNotify(wparam, lparam);
  if (msg == project_message) return ProjectRequest(wparam, lparam);
  return 0;
}

void CDllManage::output(const std::string& line) {
  const CInterface& c = calls();
  c.host(c.cmn.YciCmnDisplayString, line.c_str(), 1);
}

std::optional<kzipc::Endpoint> CDllManage::endpoint_of(const Sender& from) {
  for (const kzipc::Endpoint& e : bus_.find(from.cls))
    if (e.pid == from.pid && e.title == from.title) return e;
  return std::nullopt;
}

bool CDllManage::take_sender(const Sender& from) {
  std::optional<kzipc::Endpoint> e = endpoint_of(from);
  if (e) tool_ = e;
  return e.has_value();
}

uint64_t CDllManage::Send(int mode, int code, const std::string& text) {
  if (!tool_ || !bus_.alive(*tool_)) {
    tool_.reset();
    description_.clear();
    return 0;
  }
  const char* word = CParse::FirstWordName(code);
  const std::string message = word ? std::string(word) + " " + text : text;
  last_request_ = code;
  uint32_t tag = 0;
  if (mode == 0) {
    if (sequence_ == 0) sequence_ = 1;
    tag = sequence_++;
    last_sent_tag_ = tag;
  } else if (mode == 1) {
    tag = request_tag_;
  }
  refresh_identity();
  trace_.line("Send: %u \"%s\"\r\n", tag, message.c_str());
  const uint64_t answer = bus_.send(*tool_, tag, message, kSendTimeout);
  if (bus_.timed_out()) output(text_local(8101) + "\r\n");
  last_answer_ = answer;
  return answer;
}

int CDllManage::Receive(const Sender& from, uint32_t tag, const void* bytes, size_t size) {
  if (!tool_) {
    if (strcasecmp(from.cls.c_str(), kToolClass) != 0) return 0;
    // Before an attach only an emulator this IDE started may talk to it.
    std::optional<kzipc::Endpoint> e = endpoint_of(from);
    if (!e || !e->paired) {
      output("VIDA: a request from process " + std::to_string(from.pid) + " that this IDE did not start was refused\r\n");
      return 0;
    }
  } else if (from.pid != tool_->pid || from.cls != tool_->cls) {
    return 0;
  }
  if (!accept_) return 0;
  accept_ = false;
  const CInterface& c = calls();
  int32_t mask = 0;
  c.host(c.deb.YciDebIsPrintErrorToDialog, &mask);
  c.host(c.deb.YciDebSetPrintErrorToDialog, 42);
  request_tag_ = tag;
  if (size >= kReceiveBuffer) {
    // Too long for the receive buffer: refused whole, nothing served.
    parse_.SetReply(CParse::FormatError(2, true));
    Send(1, CParse::kNoWord, parse_.GetReply());
    output("VIDA Request: " + CParse::FormatError(2, false) + "\r\n");
  } else {
    const std::string text(static_cast<const char*>(bytes), size);
    trace_.line("Receive: %u \"%s\"\r\n", tag, text.c_str());
    parse_.Dispatch(from, text.c_str());
  }
  c.host(c.deb.YciDebSetPrintErrorToDialog, mask);
  accept_ = true;
  return 1;
}

void CDllManage::Attach(const kzipc::Endpoint& e) {
  tool_ = e;
  sequence_ = 0;
  Send(0, 8, "Connect");
}

void CDllManage::Disconnect(bool notify) {
  if (notify) Send(2, 1, "");
  tool_.reset();
  description_.clear();
}

void CDllManage::Start() {
  found_ = bus_.find(kToolClass);
  if (found_.empty()) {
    const std::string app = profile_string("AppName");
    if (app.empty()) return;
    // Only an absolute path to a file no other user can change is run.
    if (app[0] != '/' || !kzsys::trusted_file(app)) {
      output("VIDA: \"" + app + "\" is not started: the path is not absolute or another user can change it\r\n");
      return;
    }
    std::vector<std::string> argv{app};
    for (std::string& a : kzsys::SplitCommandLine(profile_string("CommandOptions"))) argv.push_back(std::move(a));
    if (bus_.spawn_paired(argv) < 0) return;
    if (std::optional<kzipc::Endpoint> e = bus_.wait_endpoint(kToolClass, kStartWaitMs)) {
      found_ = bus_.find(kToolClass);
      Attach(*e);
      return;
    }
    found_.clear();
  }
  QWidget* parent;
  {
    kzaddin::HostScope host;
    parent = kzui::main_frame();
  }
  ChooserDialog d(found_, parent);
  if (d.do_modal() == kzui::kIdOk && d.chosen >= 0 && static_cast<size_t>(d.chosen) < found_.size())
    Attach(found_[static_cast<size_t>(d.chosen)]);
}

void CDllManage::About() {
  if (tool_ && description_.empty()) {
    Send(0, 4, "GetCompanyName, GetFileVersion, GetLegalCopyright, GetProductName, GetProductVersion");
    return;
  }
  ShowAbout();
}

void CDllManage::ShowAbout() {
  // Once per question: a later "Ok" opens nothing.
  last_request_ = CParse::kNoWord;
  const QString status = description_.empty() ? QStringLiteral("No Connected\r\n")
                                              : QStringLiteral("Connected\r\n\r\n") + QString::fromStdString(description_);
  QWidget* parent;
  {
    kzaddin::HostScope host;
    parent = kzui::main_frame();
  }
  AboutDialog d(status, parent);
  d.do_modal();
}

void CDllManage::on_close() {
  if (tool_) Disconnect(true);
  rez_close();
}

void CDllManage::debugger_info(int32_t kind, const void* data) {
  const auto* r = static_cast<const YiDebBreakInfo*>(data);
  char buffer[400];
  uint32_t id = 0;
  switch (kind) {
    case 0: {
      static const char* const kOps[4] = {"Changed", "Deleted", "Enabled", "Disabled"};
      if (!vida_id(r, id, false) || r->notify < 0 || r->notify > 3) return;
      std::snprintf(buffer, sizeof buffer, "%s 0x%X", kOps[r->notify], id);
      Send(2, 0, buffer);
      return;
    }
    case 1:
    case 10: {
      std::string s;
      if (vida_id(r, id, true)) {
        std::snprintf(buffer, sizeof buffer, "0x%X", id);
        s = buffer;
      }
      Send(2, 2, "Stop " + s);
      if (trace_.active()) {
        const CInterface& c = calls();
        uint32_t lo = 0, hi = 0;
        c.host(c.deb.YciDebGetTotalCycle, &lo, &hi);
        trace_.line("CmdExecuted = %u,%u\r\n", lo, hi);
      }
      return;
    }
    case 4: Send(2, 2, "Go"); return;
    case 5: Send(2, 2, "StepOut"); return;
    case 6: Send(2, 2, "StepInto"); return;
    case 7: Send(2, 2, "StepOver"); return;
    case 8: {
      Send(2, 2, "Reset");
      rez_reset();
      return;
    }
    case 9: {
      if (!r) return;
      // A file record: the path follows two 32-bit words.
      const char* path = reinterpret_cast<const char*>(data) + 8;
      std::snprintf(buffer, sizeof buffer, "Download \"%.*s\"", 260, path);
      Send(2, 2, buffer);
      return;
    }
    case 11: {
      if (tool_ && bus_.alive(*tool_)) Disconnect(true);
      tool_.reset();
      const CInterface& c = calls();
      if (rez_flag_ != 0 && c.host(c.frm.YciFrmGetDebugMode) == 0) RezTermination();
      return;
    }
    default: return;
  }
}

std::vector<std::string> CDllManage::report(const std::string& item) const {
  std::vector<std::string> lines;
  if (item == "link") {
    if (!tool_) {
      lines.push_back("link none");
    } else {
      char b[600];
      std::snprintf(b, sizeof b, "link \"%s\" next %u accept %d last %d", tool_->title.c_str(), sequence_, accept_ ? 1 : 0,
                    last_request_);
      lines.push_back(b);
    }
    std::string d;
    for (char ch : description_) d += ch == '\r' ? std::string("\\r") : ch == '\n' ? std::string("\\n") : std::string(1, ch);
    lines.push_back("description \"" + d + "\"");
  } else if (item == "binding") {
    const CInterface& c = calls();
    size_t i = 0;
    for (const CInterface::Binding& b : c.bindings()) lines.push_back("bind " + std::to_string(i++) + " " + b.name + " " + b.from);
  } else if (item == "rez") {
    rez_report(lines);
  } else if (item == "vida") {
    lines.push_back(vida_library_.is_open() ? "vida \"" + vida_library_.path() + "\"" : std::string("vida none"));
  } else if (item == "trace") {
    lines.push_back(std::string("trace ") + (trace_.active() ? "on" : "off"));
  }
  return lines;
}

}  // namespace zipc
