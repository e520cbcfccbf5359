// The add-members file dialog.
#include "kzprjmod/member_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzprjmod {

namespace {

bool member_japanese() { return CManagerModule::instance().language() == 17; }

class CManGuiPrjMbr : public kzui::Dialog {
 public:
  CManGuiPrjMbr(const FileChooserRequest& r, QWidget* parent) : kzui::Dialog(parent), request_(r) {}
  FileChooserAnswer answer;

 protected:
  void build() override {
    kzui::set_control_id(this, 5205);
    setWindowTitle(QString::fromStdString(request_.title));
    // The standard controls: an embedded chooser whose Open and Cancel end
    // this dialog.
    files_ = new QFileDialog(this, QString(), QString::fromStdString(request_.folder));
    files_->setWindowFlags(Qt::Widget);
    files_->setOption(QFileDialog::DontUseNativeDialog, true);
    files_->setOption(QFileDialog::ReadOnly, false);
    files_->setOption(QFileDialog::HideNameFilterDetails, true);
    files_->setAcceptMode(QFileDialog::AcceptOpen);
    files_->setFileMode(request_.multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    QStringList filters;
    for (const auto& [text, patterns] : kzui::parse_file_filter(QString::fromStdString(request_.filter)))
      filters << text + " (" + patterns.join(' ') + ")";
    if (!filters.isEmpty()) files_->setNameFilters(filters);
    kzui::set_control_id(files_, kMemberStandardPlace);
    connect(files_, &QFileDialog::filesSelected, this, [this](const QStringList& chosen) {
      answer.paths.clear();
      for (const QString& p : chosen) answer.paths.push_back(p.toStdString());
      answer.path = answer.paths.empty() ? "" : answer.paths.front();
      on_ok();
    });
    connect(files_, &QFileDialog::rejected, this, [this] { on_cancel(); });

    auto* kind_label = new QLabel(QString::fromUtf8(member_japanese() ? "ﾒﾝﾊﾞの種類(&M):" : "&Member kind:"), this);
    kzui::set_control_id(kind_label, 5450);
    kinds_ = new QComboBox(this);
    kzui::set_control_id(kinds_, kMemberKindList);
    kind_label->setBuddy(kinds_);
    auto* pos_label = new QLabel(QString::fromUtf8(member_japanese() ? "挿入位置(&I):" : "&Insert position:"), this);
    kzui::set_control_id(pos_label, 6099);
    positions_ = new QComboBox(this);
    kzui::set_control_id(positions_, kInsertPositionList);
    pos_label->setBuddy(positions_);
    auto* grid = new QGridLayout;
    grid->addWidget(kind_label, 0, 0);
    grid->addWidget(kinds_, 0, 1);
    grid->addWidget(pos_label, 1, 0);
    grid->addWidget(positions_, 1, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(files_, 1);
    layout->addLayout(grid);
    // F1 anywhere in the dialog asks help for its template.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WidgetWithChildrenShortcut);
    connect(help, &QShortcut::activated, this, [] { kzui::show_help(0x20000 + 5205); });
    resize(640, 460);
  }

  bool on_init_dialog() override {
    for (const auto& [text, kind] : request_.member_kinds) kinds_->addItem(QString::fromStdString(text), kind);
    kinds_->setCurrentIndex(kinds_->count() ? 0 : -1);
    int selected = -1;
    const QString wanted = QString::fromStdString(request_.position);
    for (const std::string& p : request_.positions) {
      positions_->addItem(QString::fromStdString(p));
      if (selected < 0 && QString::fromStdString(p).compare(wanted, Qt::CaseInsensitive) == 0)
        selected = positions_->count() - 1;
    }
    positions_->setCurrentIndex(selected >= 0 ? selected : (positions_->count() ? 0 : -1));
    return true;
  }

  void on_ok() override {
    answer.member_kind = kinds_->currentIndex() < 0 ? 0 : kinds_->currentData().toInt();
    answer.position = positions_->currentIndex() < 0 ? "" : positions_->currentText().toStdString();
    kzui::Dialog::on_ok();
  }

 private:
  const FileChooserRequest& request_;
  QFileDialog* files_ = nullptr;
  QComboBox* kinds_ = nullptr;
  QComboBox* positions_ = nullptr;
};

}  // namespace

bool RunMemberFileDialogQt(const FileChooserRequest& request, FileChooserAnswer& answer) {
  CManGuiPrjMbr d(request, static_cast<QWidget*>(request.parent));
  if (d.do_modal() != kzui::kIdOk) return false;
  answer = d.answer;
  return !answer.paths.empty();
}

}  // namespace kzprjmod
