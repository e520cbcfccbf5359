// The option sheet (command 40995): one page, dialog 1000 "Setup", with the
// emulator program (1501, Browse 1500) and its parameters (1502), kept in
// the IDE profile under "AddinDLL\Vida". A first use with a known VIDA tool
// folder proposes the folder's emulator and writes the proposal at once.
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bridge.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/appprofile.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"
#include "kzui/sheet.h"

namespace zipc {

namespace {

constexpr int kMaxChars = 259;

class COptSetup : public kzui::PropertyPage {
 public:
  explicit COptSetup(std::string tool_folder) : kzui::PropertyPage(QStringLiteral("Setup")), folder_(std::move(tool_folder)) {}

 protected:
  void build() override {
    setObjectName("1000");
    kzui::set_control_id(this, 1000);
    auto* grid = new QGridLayout(this);
    auto* program_label = new QLabel(QStringLiteral("&VidaEmu program:"), this);
    program_ = new QLineEdit(this);
    program_->setMaxLength(kMaxChars);
    program_->setMinimumWidth(300);
    kzui::set_control_id(program_, 1501);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    kzui::set_control_id(browse, 1500);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    auto* options_label = new QLabel(QStringLiteral("&Parameters:"), this);
    options_ = new QLineEdit(this);
    options_->setMaxLength(kMaxChars);
    kzui::set_control_id(options_, 1502);
    grid->addWidget(program_label, 0, 0, 1, 2);
    grid->addWidget(program_, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(options_label, 2, 0, 1, 2);
    grid->addWidget(options_, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    kzui::bind_label_mnemonics(this);
  }

  bool on_init_dialog() override {
    kzsettings::Profile* p = kzui::app_profile();
    const std::string section = text_local(8001);
    std::string program = p ? p->get_string(section, text_local(8002), "") : std::string();
    if (program.empty() && !folder_.empty() && p) {
      // The proposal is written as soon as the page opens.
      program = folder_ + "/VidaEmu";
      p->write_string(section, text_local(8002).c_str(), program.c_str());
      p->write_string(section, text_local(8003).c_str(), "");
    }
    const std::string options = p ? p->get_string(section, text_local(8003), "") : std::string();
    program_->setText(QString::fromStdString(program));
    options_->setText(QString::fromStdString(options));
    return kzui::PropertyPage::on_init_dialog();
  }

  bool on_apply() override {
    if (kzsettings::Profile* p = kzui::app_profile()) {
      const std::string section = text_local(8001);
      p->write_string(section, text_local(8002).c_str(), program_->text().toStdString().c_str());
      p->write_string(section, text_local(8003).c_str(), options_->text().toStdString().c_str());
    }
    return kzui::PropertyPage::on_apply();
  }

 private:
  void Browse() {
    kzui::FileDialogRequest r;
    r.open = true;
    r.filter = QStringLiteral("VidaEmu File (VidaEmu)|VidaEmu|All Files (*)|*||");
    kzui::FileDialogResult res;
    {
      kzaddin::HostScope host;
      res = kzui::common_dialogs().choose_file(this, r);
    }
    if (res.ok && !res.paths.isEmpty()) program_->setText(res.paths.front());
  }

  std::string folder_;
  QLineEdit* program_ = nullptr;
  QLineEdit* options_ = nullptr;
};

class COptionSheet : public kzui::PropertySheet {
 public:
  explicit COptionSheet(const std::string& folder) : kzui::PropertySheet(text(8103)) {
    kzui::set_control_id(this, 40995);
    set_no_apply(true);
    add_page(new COptSetup(folder));
  }

 protected:
  void showEvent(QShowEvent* event) override {
    kzui::PropertySheet::showEvent(event);
    // No help here.
    if (QPushButton* help = button(9)) help->hide();
  }
};

}  // namespace

void CDllManage::add_option_commands() {
  kzui::CommandMap& m = window_.commands();
  m.on(40995, [this] {
    COptionSheet sheet(vida_folder_native());
    sheet.do_modal();
  });
}

}  // namespace zipc
