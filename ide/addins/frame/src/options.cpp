// The program option sheet of the add-ins (see options.h).
#include "kzaddin/options.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kzaddin/frame.h"
#include "kzsettings/profile.h"
#include "kzui/appprofile.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzui/sheet.h"

namespace kzaddin {

namespace {

constexpr int kMaxChars = 259;

class SetupPage : public kzui::PropertyPage {
 public:
  explicit SetupPage(const ProgramOptions& o) : kzui::PropertyPage(QStringLiteral("Setup")), o_(o) {}

 protected:
  void build() override {
    setObjectName("1000");
    kzui::set_control_id(this, 1000);
    auto* grid = new QGridLayout(this);
    program_ = new QLineEdit(this);
    program_->setMaxLength(kMaxChars);
    program_->setMinimumWidth(300);
    kzui::set_control_id(program_, 1501);
    auto* browse = new QPushButton(QStringLiteral("&Browse"), this);
    kzui::set_control_id(browse, 1500);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    options_ = new QLineEdit(this);
    options_->setMaxLength(kMaxChars);
    kzui::set_control_id(options_, 1502);
    grid->addWidget(new QLabel(o_.program_label, this), 0, 0, 1, 2);
    grid->addWidget(program_, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(new QLabel(o_.options_label, this), 2, 0, 1, 2);
    grid->addWidget(options_, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    kzui::bind_label_mnemonics(this);
  }

  bool on_init_dialog() override {
    kzsettings::Profile* p = kzui::app_profile();
    std::string program = p ? p->get_string(o_.section, o_.program_key, "") : std::string();
    if (program.empty() && !o_.proposal.empty() && p) {
      // Written as soon as the page opens, kept even when it is cancelled.
      program = o_.proposal;
      p->write_string(o_.section, o_.program_key.c_str(), program.c_str());
      p->write_string(o_.section, o_.options_key.c_str(), "");
    }
    const std::string options = p ? p->get_string(o_.section, o_.options_key, "") : std::string();
    program_->setText(QString::fromStdString(program));
    options_->setText(QString::fromStdString(options));
    return kzui::PropertyPage::on_init_dialog();
  }

  bool on_apply() override {
    if (kzsettings::Profile* p = kzui::app_profile()) {
      p->write_string(o_.section, o_.program_key.c_str(), program_->text().toStdString().c_str());
      p->write_string(o_.section, o_.options_key.c_str(), options_->text().toStdString().c_str());
    }
    return kzui::PropertyPage::on_apply();
  }

 private:
  void Browse() {
    kzui::FileDialogRequest r;
    r.open = true;
    r.filter = o_.filter;
    kzui::FileDialogResult res;
    {
      HostScope host;
      res = kzui::common_dialogs().choose_file(this, r);
    }
    if (res.ok && !res.paths.isEmpty()) program_->setText(res.paths.front());
  }

  ProgramOptions o_;
  QLineEdit* program_ = nullptr;
  QLineEdit* options_ = nullptr;
};

class OptionSheet : public kzui::PropertySheet {
 public:
  explicit OptionSheet(const ProgramOptions& o) : kzui::PropertySheet(o.caption) {
    set_no_apply(true);
    add_page(new SetupPage(o));
  }

 protected:
  void showEvent(QShowEvent* event) override {
    kzui::PropertySheet::showEvent(event);
    if (QPushButton* help = button(9)) help->hide();
  }
};

}  // namespace

bool run_program_options(const ProgramOptions& o) {
  OptionSheet sheet(o);
  return sheet.do_modal() == kzui::kIdOk;
}

}  // namespace kzaddin
