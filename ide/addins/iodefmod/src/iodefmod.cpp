// bin/iodefmod.so: the external I/O interface add-in. One command (41472,
// menu 129 at the fourth top-level popup) opens dialog 130, which stores
// the path of an external interface library and whether it is used, as
// "PathName" and "Flag" under <product root>\EXT_Interface. Nothing in the
// suite reads them; the add-in only keeps them.
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdint>
#include <memory>
#include <string>

#include "kzaddin/frame.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzshell/names.h"
#include "kzsys/version.h"
#include "kzsys/wrap.h"
#include "kzui/appprofile.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/strings.h"

KZ_VERSION_INFO(1, 0, 0, 0, "1, 0, 0, 0", "iodefmod", "iodefmod", "Korvane", "(C) Korvane");

namespace iodef {

namespace {

using kzshell::ModuleRef;

#define IODEF_CMN_NAMES(X)                                \
  X(YciCmnGetDLLInstance, ModuleRef, (int32_t), nullptr)  \
  X(YciCmnDisplayString, int32_t, (const char*, int32_t), 0) \
  X(YciCmnGetVeltrixRootRegistry, int32_t, (char*, int32_t, int32_t), 0)
KZ_WRAP_TABLE(CmnCalls, IODEF_CMN_NAMES);

constexpr uint32_t kSetup = 41472;

kzui::ModuleStrings& strings() {
  static kzui::ModuleStrings s = kzaddin::loaded_strings("iodefmod");
  return s;
}
QString text(uint32_t id) { return strings().current().text(id); }

// The stored values: the path and the flag (0 enabled, 1 disabled).
struct Setting {
  std::string path;
  uint32_t flag = 1;
};

kzsettings::Registry& registry() {
  kzsettings::Profile* p = kzui::app_profile();
  return p ? p->registry() : kzsettings::Registry::user();
}

class SetupDialog : public kzui::Dialog {
 public:
  SetupDialog(const Setting& stored, QWidget* parent) : kzui::Dialog(parent), stored_(stored) {}
  std::string new_path;
  int flag = 1;

 protected:
  void build() override {
    setObjectName("130");
    kzui::set_control_id(this, 130);
    setWindowTitle(text(130));
    auto* group = new QGroupBox(text(13001), this);
    enable_ = new QRadioButton(text(1003), group);
    kzui::set_control_id(enable_, 1003);
    disable_ = new QRadioButton(text(1006), group);
    kzui::set_control_id(disable_, 1006);
    auto* radios = new QHBoxLayout(group);
    radios->addWidget(enable_);
    radios->addWidget(disable_);
    radios->addStretch(1);
    auto* file_label = new QLabel(text(13002), this);
    file_ = new QLineEdit(this);
    file_->setMaxLength(259);
    file_->setMinimumWidth(280);
    kzui::set_control_id(file_, 1001);
    browse_ = new QPushButton(text(1002), this);
    kzui::set_control_id(browse_, 1002);
    browse_->setFixedWidth(32);
    auto* stored_label = new QLabel(text(13003), this);
    stored_edit_ = new QLineEdit(this);
    kzui::set_control_id(stored_edit_, 1000);
    stored_edit_->setEnabled(false);
    auto* grid = new QGridLayout;
    grid->addWidget(file_label, 0, 0);
    grid->addWidget(file_, 0, 1);
    grid->addWidget(browse_, 0, 2);
    grid->addWidget(stored_label, 1, 0);
    grid->addWidget(stored_edit_, 1, 1, 1, 2);
    QPushButton* cancel = cancel_button();
    cancel->setText(text(13004));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_button());
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    connect(enable_, &QRadioButton::clicked, this, [this] {
      show_state(true);
      file_->setText(QString::fromStdString(stored_.path));
    });
    connect(disable_, &QRadioButton::clicked, this, [this] { show_state(false); });
    connect(browse_, &QPushButton::clicked, this, [this] { Browse(); });
    kzui::bind_label_mnemonics(this);
  }

  bool on_init_dialog() override {
    stored_edit_->setText(QString::fromStdString(stored_.path));
    const bool enabled = stored_.flag == 0;
    (enabled ? enable_ : disable_)->setChecked(true);
    show_state(enabled);
    if (enabled) file_->setText(QString::fromStdString(stored_.path));
    return kzui::Dialog::on_init_dialog();
  }

  void on_ok() override {
    new_path = file_->text().toStdString();
    flag = disable_->isChecked() ? 1 : 0;
    kzui::Dialog::on_ok();
  }

 private:
  void show_state(bool enabled) {
    file_->setEnabled(enabled);
    browse_->setEnabled(enabled);
  }
  void Browse() {
    kzui::FileDialogRequest r;
    r.open = true;
    r.default_ext = QStringLiteral("so");
    r.filter = QStringLiteral("DLL (*.so)|*.so|All Files (*)|*||");
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
    if (res.ok && !res.paths.isEmpty()) file_->setText(res.paths.front());
  }

  Setting stored_;
  QRadioButton* enable_ = nullptr;
  QRadioButton* disable_ = nullptr;
  QLineEdit* file_ = nullptr;
  QLineEdit* stored_edit_ = nullptr;
  QPushButton* browse_ = nullptr;
};

class CDllManage {
 public:
  explicit CDllManage(ModuleRef common) : common_(common) {}

  bool create_window() {
    if (!window_.create()) return false;
    window_.commands().on(kSetup, [this] { Setup(); });
    // Always enabled: the update handler changes nothing.
    window_.commands().on_update(kSetup, [](kzui::CmdUI&) {});
    return true;
  }
  void bind() { cmn_.bind([this](const char* n) -> void* { return common_ ? common_->symbol(n) : nullptr; }); }
  void customise_menu() {
    const std::string popup = text(129).toStdString(), item = text(12901).toStdString();
    window_.customise_menu(3, {{0, 0, popup.c_str()}, {1, kSetup, item.c_str()}});
  }
  int32_t on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) { return window_.on_cmd_msg(id, code, extra, info); }

  // The key, "" when the root cannot be had.
  std::string key() const {
    char root[260] = {};
    cmn_.YciCmnGetVeltrixRootRegistry(root, static_cast<int32_t>(sizeof root), 0);
    root[sizeof root - 1] = 0;
    if (root[0] == 0) return {};
    return std::string(root) + "\\EXT_Interface";
  }

  Setting read() const {
    Setting s;
    const std::string k = key();
    kzsettings::Registry& reg = registry();
    if (k.empty() || reg.key_exists(kzsettings::Root::current_user, k) != kzsettings::Status::ok) return s;
    kzsettings::Value v;
    if (reg.get(kzsettings::Root::current_user, k, "PathName", v) == kzsettings::Status::ok && v.type == kzsettings::ValueType::sz)
      s.path = v.data.substr(0, 259);
    // A missing flag reads as disabled.
    if (reg.get(kzsettings::Root::current_user, k, "Flag", v) == kzsettings::Status::ok && v.type == kzsettings::ValueType::dword)
      s.flag = v.number;
    return s;
  }

  void Setup() {
    const Setting stored = read();
    SetupDialog d(stored, nullptr);
    if (d.do_modal() != kzui::kIdOk) return;
    const std::string k = key();
    if (k.empty()) return;
    kzsettings::Registry& reg = registry();
    kzsettings::Registry::Batch batch(reg);
    reg.set(kzsettings::Root::current_user, k, "PathName", kzsettings::Value::sz(d.new_path));
    reg.set(kzsettings::Root::current_user, k, "Flag", kzsettings::Value::dword(static_cast<uint32_t>(d.flag)));
    batch.commit();
  }

 private:
  ModuleRef common_;
  CmnCalls cmn_;
  kzaddin::AddinWindow window_;
};

std::unique_ptr<CDllManage>& manage() {
  static std::unique_ptr<CDllManage> m;
  return m;
}

}  // namespace

}  // namespace iodef

#define IODEF_API extern "C" __attribute__((visibility("default")))

using Scope = kzaddin::ModuleScope;
using iodef::manage;

IODEF_API void InitDLL(const void* common, const char*, uint16_t) {
  Scope scope(iodef::strings());
  manage() = std::make_unique<iodef::CDllManage>(static_cast<kzshell::ModuleRef>(common));
}

IODEF_API int32_t InitInstance() {
  Scope scope(iodef::strings());
  return manage() && manage()->create_window() ? 1 : 0;
}

IODEF_API void ReadyForInitInstance() {
  Scope scope(iodef::strings());
  if (manage()) manage()->bind();
}

IODEF_API void SetCustomizeMenu() {
  Scope scope(iodef::strings());
  if (manage()) manage()->customise_menu();
}

IODEF_API int32_t OnCmdMsg(uint32_t id, int32_t code, void* extra, void* info) {
  Scope scope(iodef::strings());
  return manage() ? manage()->on_cmd_msg(id, code, extra, info) : 0;
}

IODEF_API void GetMessageString(uint32_t id, std::string* text) {
  Scope scope(iodef::strings());
  if (!text) return;
  bool found = false;
  const QString t = iodef::strings().current().text(id, &found);
  *text = found && id == iodef::kSetup ? kzui::qstring_to_cp932(kzui::first_line(t)) : std::string();
}

// One function of two arguments that does nothing serves both names.
IODEF_API void AddMenuItem(intptr_t, const void*) {}
extern "C" __attribute__((visibility("default"), alias("AddMenuItem"))) void UpdateDebuggerInfo(intptr_t, const void*);

IODEF_API void UpdateManagerInfo(int32_t) {}
IODEF_API int32_t ExitInstance() { return 1; }

IODEF_API void ExitDLL() {
  Scope scope(iodef::strings());
  manage().reset();
}
