// The debugger's file dialogs.
#include "kzdbgui/file_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace {

CDebFileDlg::Runner g_runner;
constexpr uint32_t kCmdLoadBinary = 35203;
constexpr uint32_t kIdcName = 1152, kIdcPlaceholder = 1119;

QString text(uint32_t id) { return QString::fromStdString(CoreString(id)); }

// Asks the application's hook whether a command is available. With no hook installed every command
// counts as enabled, so the dialogs work without a host.
bool commandEnabled(uint32_t id) {
  DebSettingHooks& h = DebSettingHooksOf();
  return h.commandEnabled ? h.commandEnabled(id) != 0 : true;
}

}  // namespace

void CDebFileDlg::SetRunner(Runner runner) { g_runner = std::move(runner); }

// Builds the part shared by the file dialogs: name row, empty form, OK and Cancel. Base
// constructors run first, so the form already exists when a derived constructor calls addAddress
// or addCheck to put its own rows in it.
CDebFileDlg::CDebFileDlg(bool open, uint32_t templateId, uint32_t helpId, std::string defaultExt, std::string filter,
                         std::string fileName)
    : open_(open), templateId_(templateId), helpId_(helpId), defaultExt_(std::move(defaultExt)), filter_(std::move(filter)) {
  // Object names are control ids written in decimal; later lookups with findChild depend on them.
  // A zero template id falls back to the help id.
  setObjectName(QString::number(templateId ? templateId : helpId));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  name_ = new QLineEdit(QString::fromStdString(fileName), this);
  DebNameControl(name_, int(kIdcName));
  auto* browse = new QPushButton("...", this);
  row->addWidget(name_);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* placeholder = new QWidget(this);
  placeholder->setObjectName(QString::number(kIdcPlaceholder));
  placeholder->setLayout(new QFormLayout);
  layout->addWidget(placeholder);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  DebNameControl(buttons->button(QDialogButtonBox::Ok), 1);
  DebNameControl(buttons->button(QDialogButtonBox::Cancel), 2);
  layout->addWidget(buttons);
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  // OK goes through Accept() and not straight to QDialog::accept(), so a failed check can keep the
  // dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  // The frame's title-bar help button goes; F1 opens the dialog's help.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CDebFileDlg::~CDebFileDlg() = default;

// Appends a labelled edit to the placeholder form. The edit is named after editId, which is how
// OnFileNameOK in the derived dialogs refers to it again.
QLineEdit* CDebFileDlg::addAddress(uint32_t labelId, uint32_t labelText, uint32_t editId) {
  // The cast is unchecked: it relies on the constructor having given the placeholder a
  // QFormLayout.
  auto* form = static_cast<QFormLayout*>(findChild<QWidget*>(QString::number(kIdcPlaceholder))->layout());
  auto* label = new QLabel(text(labelText), this);
  label->setObjectName(QString::number(labelId));
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::number(editId));
  form->addRow(label, edit);
  return edit;
}

QCheckBox* CDebFileDlg::addCheck(uint32_t id, uint32_t textId) {
  auto* form = static_cast<QFormLayout*>(findChild<QWidget*>(QString::number(kIdcPlaceholder))->layout());
  auto* box = new QCheckBox(text(textId), this);
  box->setObjectName(QString::number(id));
  form->addRow(box);
  return box;
}

void CDebFileDlg::OnInitDialog() {}

// Returns the typed name, with the default extension added in lower case when the last path
// component has no dot. An empty name stays empty.
std::string CDebFileDlg::GetPathName() const {
  std::string p = name_->text().toStdString();
  // The search for a dot starts at the last separator, so dots in folder names don't count. With
  // ".BIN", "C:\a.b\prog" has its last separator at index 6 and no dot after it, giving
  // "C:\a.b\prog.bin"; "prog.x" is left as typed.
  if (!p.empty() && !defaultExt_.empty() && p.find('.', p.find_last_of("\\/") == std::string::npos ? 0 : p.find_last_of("\\/")) == std::string::npos) {
    std::string ext = defaultExt_;
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    p += ext;
  }
  return p;
}

// Lets the user pick a file with the common dialog, starting from the name typed so far.
// Cancelling leaves the edit as it was, and only the first chosen path is taken.
void CDebFileDlg::Browse() {
  kzui::FileDialogRequest r;
  r.open = open_;
  r.folder = QString::fromStdString(initialDir_);
  r.file_name = name_->text();
  r.filter = QString::fromStdString(filter_);
  r.default_ext = QString::fromStdString(defaultExt_);
  const kzui::FileDialogResult got = kzui::common_dialogs().choose_file(this, r);
  if (got.ok && !got.paths.isEmpty()) name_->setText(got.paths.front());
}

// The check run by Accept before closing. Dialogs with fields replace it to copy their controls
// into members; returning false keeps the dialog open.
bool CDebFileDlg::OnFileNameOK() { return true; }

// Closes the dialog with success only if a name is given and OnFileNameOK agrees. The result tells
// the caller whether it really closed.
bool CDebFileDlg::Accept() {
  if (name_->text().isEmpty()) return false;
  if (!OnFileNameOK()) return false;
  ended_ = true;
  accept();
  return true;
}

// Returns 1 for OK and 2 for Cancel, the same numbers the two buttons carry as ids. OnInitDialog
// runs on each call, so members set after construction still reach the controls.
int CDebFileDlg::DoModal() {
  OnInitDialog();
  if (g_runner) {
    // Cleared so that an earlier accepted run of the same object can't count for this one. A
    // runner that returns true without a successful Accept() still yields 2.
    ended_ = false;
    const bool ok = g_runner(*this);
    return ok && ended_ ? 1 : 2;
  }
  // Through the modal runner, which answers it in tests.
  return kzui::run_modal(this) == QDialog::Accepted ? 1 : 2;
}

void CDebFileDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && helpId_) {
    kzui::show_help(HelpContext());
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- The four dialogs with fields -------------------------------------------------------------

CFileSaveBinDlg::CFileSaveBinDlg(const std::string& filter, const std::string& fileName)
    : CDebFileDlg(false, 2100, 2100, ".BIN", filter, fileName) {
  addAddress(2608, 9200, 2609);
  addAddress(2610, 9201, 2611);
}

// The end address is looked at only if the start address was accepted; a failure in either one
// keeps the dialog open.
bool CFileSaveBinDlg::OnFileNameOK() {
  CDataExchange dx{this, true};
  return DDX_ExprValue(dx, 2609, m_start) && DDX_ExprValue(dx, 2611, m_end);
}

CFileLoadAbsDlg::CFileLoadAbsDlg(const std::string& filter, const std::string& fileName)
    : CDebFileDlg(true, 2105, 2105, ".ABS", filter, fileName) {
  // When the load command is disabled the flag starts at 1, and OnInitDialog disables its check
  // box too, so the user can't clear it.
  m_debugInfoOnly = commandEnabled(kCmdLoadBinary) ? 0 : 1;
  addCheck(2618, 9202);
  addCheck(2619, 9203);
  addCheck(2623, 9204);
}

// Fits the check boxes to the debugger's present state, then loads them from the members. Hiding a
// box doesn't clear it: OnFileNameOK reads hidden boxes as well, so their members keep the value
// they came in with.
void CFileLoadAbsDlg::OnInitDialog() {
  CDebCore* core = GetDebCore();
  auto* info = findChild<QCheckBox*>("2618");
  auto* map = findChild<QCheckBox*>("2619");
  auto* demand = findChild<QCheckBox*>("2623");
  // Without a core the box stays visible; it is hidden only when a core exists and its debug type
  // is not the simulator.
  if (core && core->debSetting.GetDebugType() != kDebSimulator) map->hide();
  info->setEnabled(commandEnabled(kCmdLoadBinary));
  // On-demand loading needs a monitor program with both bits 0x40 and 0x20.
  const uint32_t monitor = core && core->IsConnected() ? uint32_t(PqdiEnvGetMonitorIDW()) : 0;
  // Both bits must be set: 0x40 masks to 0x40 and hides the box, 0x70 masks to 0x60 and shows it.
  // With no connection the value is 0, which hides it.
  if ((monitor & 0x60) != 0x60) demand->hide();
  info->setChecked(m_debugInfoOnly != 0);
  map->setChecked(m_autoMap != 0);
  demand->setChecked(m_onDemand != 0);
}

bool CFileLoadAbsDlg::OnFileNameOK() {
  m_debugInfoOnly = findChild<QCheckBox*>("2618")->isChecked() ? 1 : 0;
  m_autoMap = findChild<QCheckBox*>("2619")->isChecked() ? 1 : 0;
  m_onDemand = findChild<QCheckBox*>("2623")->isChecked() ? 1 : 0;
  return true;
}

CFileLoadBinDlg::CFileLoadBinDlg(const std::string& filter, const std::string& fileName)
    : CDebFileDlg(true, 2107, 2107, ".BIN", filter, fileName) {
  addAddress(2620, 9200, 2621);
}

bool CFileLoadBinDlg::OnFileNameOK() {
  CDataExchange dx{this, true};
  return DDX_ExprValue(dx, 2621, m_start);
}

CFileLoadPrcDlg::CFileLoadPrcDlg(const std::string& filter, const std::string& fileName)
    : CDebFileDlg(true, 2110, 2110, ".PRC", filter, fileName) {
  addCheck(2622, 9206);
}

bool CFileLoadPrcDlg::OnFileNameOK() {
  m_minimised = findChild<QCheckBox*>("2622")->isChecked() ? 1 : 0;
  return true;
}
