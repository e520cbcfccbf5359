// The file-properties sheet (YciCmnProperty).
#include "bars/propsheet.h"

#include <sys/stat.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "cmnmod.h"
#include "editor/find.h"
#include "kzsys/module.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {

// The default: the active file by name from cmnmod's own export.
struct ByExport : ActiveFileAccess {
  bool active_path(std::string& path) override {
    using Get = const char* (*)();
    // Looked up afresh on each call, so nothing is cached between sheets. The symbol is cast to
    // Get unchecked, so the export must keep exactly that signature.
    kzshell::ModuleRef self = module().self;
    auto get = self ? reinterpret_cast<Get>(self->symbol("YciCmnGetActiveFilename")) : nullptr;
    const char* p = get ? get() : nullptr;
    // No module reference, no such export, a null name and an empty name all end here, with path
    // left untouched.
    if (!p || !*p) return false;
    path = p;
    return true;
  }
  // The constructor fills the tab field only for values of 0 or more, so -1 leaves it blank.
  int32_t tab_size() override { return -1; }
  void set_tab_size(int32_t) override {}
};

ActiveFileAccess* fallback_access() {
  static ByExport f;
  return &f;
}

// Returns the pointer by reference so that set_active_file_access can assign through it. The local
// static is set up on first use, so no static initialisation order matters.
ActiveFileAccess*& access() {
  static ActiveFileAccess* a = fallback_access();
  return a;
}

}  // namespace

// The object is not owned and never deleted here, so it must stay alive while installed.
void set_active_file_access(ActiveFileAccess* a) { access() = a ? a : fallback_access(); }

CPropSheet::CPropSheet(QWidget* parent) : QDialog(parent) {
  // The caption reads as the properties of "ﾌｧｲﾙ".
  char caption[256];
  // Text 9035 is itself the printf format and may consume only the one string argument, text 8048.
  std::snprintf(caption, sizeof caption, text_cp932(9035).c_str(), text_cp932(8048).c_str());
  setWindowTitle(kzui::cp932_to_qstring(caption));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  page->setObjectName("4302");
  auto* form = new QFormLayout(page);
  name_ = new QLineEdit(page);
  name_->setReadOnly(true);
  kzui::set_control_id(name_, 4447);
  size_ = new QLabel(page);
  kzui::set_control_id(size_, 4448);
  time_ = new QLabel(page);
  kzui::set_control_id(time_, 4449);
  tab_ = new QLineEdit(page);
  kzui::set_control_id(tab_, 4450);
  form->addRow(text(9031), name_);
  form->addRow(text(9032), size_);
  form->addRow(text(9033), time_);
  form->addRow(text(9034), tab_);
  tabs->addTab(page, text(4302));
  // No OK or Apply: one close button in the help button's place, the default.
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* close = buttons->addButton(text(8067), QDialogButtonBox::RejectRole);
  kzui::set_control_id(close, kzui::kIdCancel);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { done(kzui::kIdCancel); });
  auto* box = new QVBoxLayout(this);
  box->addWidget(tabs);
  box->addWidget(buttons);

  std::string path;
  struct stat st;
  // When either test fails, all four fields stay blank and filled_ stays false, which keeps done()
  // from writing a tab size.
  if (access()->active_path(path) && ::stat(path.c_str(), &st) == 0) {
    filled_ = true;
    name_->setText(kzui::cp932_to_qstring(path));
    char b[512];
    // The cast matches the long that the format in text 8049 has to expect.
    std::snprintf(b, sizeof b, text_cp932(8049).c_str(), static_cast<long>(st.st_size));
    size_->setText(kzui::cp932_to_qstring(b));
    struct tm local;
    const time_t t = st.st_mtime;
    // strftime returns 0 when the result does not fit, and the buffer is then unspecified, so the
    // label is left empty.
    if (::localtime_r(&t, &local) && std::strftime(b, sizeof b, text_cp932(8050).c_str(), &local) > 0)
      time_->setText(kzui::cp932_to_qstring(b));
    const int32_t tab = access()->tab_size();
    if (tab >= 0) tab_->setText(QString::number(tab));
  }
  // Comes after the layout is complete, as the height is taken from its size hint.
  resize(360, sizeHint().height());
}

void CPropSheet::done(int result) {
  // An emptied tab field means no change rather than a tab size of 0.
  if (result == kzui::kIdOk && filled_ && !tab_->text().isEmpty())
    access()->set_tab_size(std::atoi(tab_->text().toLatin1().constData()));
  QDialog::done(result);
}

}  // namespace kzcmn

using namespace kzcmn;

// For the active editor window (its tab size too).
CMN_API void YciCmnProperty() { run_property_sheet(); }
