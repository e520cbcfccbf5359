// The font dialog of template 4304: the face box 1136 and the size box 1138
// with their labels, OK and Cancel, and the sample group 1073 with the
// sample 1092 drawn in the chosen font. The template's style, effects,
// colour and script controls are hidden, so they are not made.
//
// The sample is drawn from the face text as it stands, installed or not
// (the toolkit's substitute stands in): a face the list does not hold, such
// as the defaults "FixedSys" and "ＭＳ ゴシック", still gives a sample.
#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "bars/cmndlg.h"
#include "cmnmod.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {

const int kFontDlgSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

class CFontTemplateDlg : public QDialog {
 public:
  CFontTemplateDlg(QWidget* parent, const kzui::FontDialogRequest& r) : QDialog(parent) {
    setWindowTitle(r.title.isEmpty() ? text(4304) : r.title);
    auto* grid = new QGridLayout(this);
    face_ = new QComboBox(this);
    face_->setEditable(true);
    face_->setInsertPolicy(QComboBox::NoInsert);
    for (const QString& f : QFontDatabase::families())
      if (!QFontDatabase::isPrivateFamily(f) && (!r.fixed_pitch_only || QFontDatabase::isFixedPitch(f)))
        face_->addItem(f);
    kzui::set_control_id(face_, 1136);
    size_ = new QComboBox(this);
    size_->setEditable(true);
    size_->setInsertPolicy(QComboBox::NoInsert);
    for (int s : kFontDlgSizes) size_->addItem(QString::number(s));
    size_->lineEdit()->setValidator(new QDoubleValidator(1.0, 1638.0, 1, size_));
    kzui::set_control_id(size_, 1138);
    auto* faceLabel = new QLabel(text(1088), this);
    kzui::set_control_id(faceLabel, 1088);
    faceLabel->setBuddy(face_);
    auto* sizeLabel = new QLabel(text(1090), this);
    kzui::set_control_id(sizeLabel, 1090);
    sizeLabel->setBuddy(size_);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(face_, 1, 0);
    grid->addWidget(size_, 1, 1);
    auto* group = new QGroupBox(text(1073), this);
    kzui::set_control_id(group, 1073);
    auto* gl = new QVBoxLayout(group);
    sample_ = new QLabel(text(1092), group);
    kzui::set_control_id(sample_, 1092);
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(200, 48);
    gl->addWidget(sample_);
    grid->addWidget(group, 2, 0, 1, 2);
    ok_ = new QPushButton(text(8096), this);
    kzui::set_control_id(ok_, kzui::kIdOk);
    ok_->setDefault(true);
    auto* cancel = new QPushButton(text(8097), this);
    kzui::set_control_id(cancel, kzui::kIdCancel);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The initial face and size stand in the boxes even when not listed.
    face_->setEditText(r.initial.family());
    const double points = r.initial.pointSizeF() > 0 ? r.initial.pointSizeF() : 9.0;
    size_->setEditText(QString::number(points, 'g', 4));
    connect(face_, &QComboBox::currentTextChanged, this, [this] { refresh(); });
    connect(size_, &QComboBox::currentTextChanged, this, [this] { refresh(); });
    refresh();
  }

  // The face as typed or chosen and the size in points; OK is enabled only
  // with a face and a size above 0.
  QFont chosen() const {
    QFont f(face_->currentText().trimmed());
    f.setPointSizeF(std::max(points(), 1.0));
    return f;
  }

 private:
  double points() const {
    bool ok = false;
    const double p = size_->currentText().trimmed().toDouble(&ok);
    return ok ? p : 0.0;
  }
  void refresh() {
    const bool usable = !face_->currentText().trimmed().isEmpty() && points() > 0.0;
    ok_->setEnabled(usable);
    if (usable) sample_->setFont(chosen());
  }

  QComboBox* face_;
  QComboBox* size_;
  QLabel* sample_;
  QPushButton* ok_;
};

}  // namespace

std::optional<QFont> run_font_template(QWidget* parent, const kzui::FontDialogRequest& r) {
  CFontTemplateDlg d(parent, r);
  if (kzui::run_modal(&d) != QDialog::Accepted) return std::nullopt;
  return d.chosen();
}

QDialog* make_font_template(QWidget* parent, const kzui::FontDialogRequest& r) {
  return new CFontTemplateDlg(parent, r);
}

QFont font_template_choice(const QDialog* dialog) {
  const auto* d = dynamic_cast<const CFontTemplateDlg*>(dialog);
  return d ? d->chosen() : QFont();
}

}  // namespace kzcmn
