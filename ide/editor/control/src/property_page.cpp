// The control's property page (template 301) and the Properties verb: a
// modal property frame holding that one page. The page exchanges no
// properties; OK and Cancel change nothing.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "control.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"

namespace kzedctl {

// The page belongs to the given parent, and the layout and label to the page, so Qt deletes them
// together.
QWidget* MakePropertyPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName("page301");
  // 250 x 62 dialog units.
  page->setMinimumSize(375, 101);
  auto* v = new QVBoxLayout(page);
  auto* text = new QLabel(QString::fromUtf8("TODO: editctl Control のﾌﾟﾛﾊﾟﾃｨを処理するｺﾝﾄﾛｰﾙを配置"), page);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  v->addWidget(text);
  return page;
}

void EditorControl::ShowProperties() {
  // The dialog lives on the stack and its child widgets go with it when the function returns, so
  // none may be kept or deleted elsewhere.
  QDialog d(this);
  std::string caption;
  // The control's strings are Shift_JIS and are converted to UTF-8 before Qt gets them.
  kzsys::sjis_to_utf8(String(kStrUserType), caption);
  d.setWindowTitle(QString::fromStdString(caption) + (english_ ? " Properties" : QString::fromUtf8(" ﾌﾟﾛﾊﾟﾃｨ")));
  auto* v = new QVBoxLayout(&d);
  auto* tabs = new QTabWidget(&d);
  std::string general;
  kzsys::sjis_to_utf8(String(kStrPageCaption), general);
  tabs->addTab(MakePropertyPage(tabs), QString::fromStdString(general));
  v->addWidget(tabs);
  auto* box = new QDialogButtonBox(&d);
  QPushButton* ok = box->addButton(english_ ? "OK" : "OK", QDialogButtonBox::AcceptRole);
  QPushButton* cancel = box->addButton(english_ ? "Cancel" : QString::fromUtf8("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  kzui::set_control_id(ok, kzui::kIdOk);
  kzui::set_control_id(cancel, kzui::kIdCancel);
  // Both buttons end the dialog with their own kzui ids as its result, not with Qt's accept and
  // reject codes. Capturing d by reference holds because the buttons do not outlive it.
  QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdOk); });
  QObject::connect(cancel, &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdCancel); });
  v->addWidget(box);
  RunDialog(kDlgPropertyPage, &d);
}

}  // namespace kzedctl
