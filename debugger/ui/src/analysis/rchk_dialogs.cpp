// The RAM checker window's dialogs: the channel list, the log file and the
// viewer's choice of a log.
#include "kzdbgui/rchk_dialogs.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/setup_text.h"
#include "kzdbg/var_engine.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/rchkwnd.h"
#include "kzdbgui/ui_texts.h"
#include "kzsys/drives.h"

namespace {

constexpr uint16_t kErrParameter = 6, kErrMissing = 5;
constexpr const char* kSizeNames[3] = {"ﾊﾞｲﾄ", "ﾊｰﾌﾜｰﾄﾞ", "ﾜｰﾄﾞ"};

QString sizeName(int i) { return DebUiText(kSizeNames[std::clamp(i, 0, 2)]); }

std::string addressText(uint32_t a) {
  char t[16];
  std::snprintf(t, sizeof t, "H'%08X", a);
  return t;
}

// Holds just for an existing regular file, so a directory of that name does not count. A relative
// name is looked up under folder; with an empty folder it resolves against the process's current
// directory.
bool fileExists(const std::string& name, const std::string& folder) {
  std::string n = kzsys::to_native(name);
  if (n.empty()) return false;
  if (n[0] != '/' && !folder.empty()) n = folder + "/" + n;
  struct stat st;
  return ::stat(n.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Trailing slashes are trimmed because fileExists joins with one of its own; the size test keeps a
// root of "/" from shrinking to nothing.
std::string projectFolder() {
  std::string f = SetupProjectDir();
  if (!f.empty()) f = kzsys::to_native(f);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

// Swaps the extension of the file-name part, or appends ext when there is none. The search starts
// after the last separator, so "logs.d/run" with ".CSV" gives "logs.d/run.CSV", and the last dot
// wins, so "a.b.ZRL" gives "a.b.CSV". ext must bring its own dot.
std::string RChkReplaceExtension(const std::string& name, const std::string& ext) {
  const size_t part = name.find_last_of("\\/");
  const size_t from = part == std::string::npos ? 0 : part + 1;
  size_t dot = std::string::npos;
  // Double-byte characters are stepped over whole.
  for (size_t i = from; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // These ranges are the lead bytes of Shift-JIS. The extra ++i passes the second byte, so it is
    // not compared with '.'; a lead byte at the very end just ends the loop.
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      continue;
    }
    if (c == '.') dot = i;
  }
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

// Lists the existing files of one log in the order name, its # parts, then each _ number with its
// own # parts: run.ZRL, run#01.ZRL, run_001.ZRL, run_001#01.ZRL. Each series starts at 1 and ends
// at the first missing number, so with run_001 and run_003 on disk just run_001 is found. A
// missing plain file does not stop the other series.
std::vector<std::string> RChkLogFiles(const std::string& name, const std::string& folder) {
  std::vector<std::string> out;
  if (name.empty()) return out;
  if (fileExists(name, folder)) out.push_back(name);
  const size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  char t[32];
  for (int n = 1;; ++n) {
    std::snprintf(t, sizeof t, "#%02d", n);
    const std::string f = base + t + ext;
    if (!fileExists(f, folder)) break;
    out.push_back(f);
  }
  for (int n = 1;; ++n) {
    std::snprintf(t, sizeof t, "_%03d", n);
    const std::string numbered = base + t;
    if (!fileExists(numbered + ext, folder)) break;
    out.push_back(numbered + ext);
    for (int m = 1;; ++m) {
      std::snprintf(t, sizeof t, "#%02d", m);
      const std::string f = numbered + t + ext;
      if (!fileExists(f, folder)) break;
      out.push_back(f);
    }
  }
  return out;
}

// ---- CRChkSetDlg

CRChkSetDlg::CRChkSetDlg(RChkEngine& engine) : CVarDialogBase(2176, 0, "設定"), engine_(engine) {
  auto* listBox = new QGroupBox(DebUiText("ﾁｪｯｸｱﾄﾞﾚｽﾘｽﾄ(&L)"), this);
  list_ = new QTreeWidget(listBox);
  DebNameControl(list_, 3070);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The columns come from setHeaderLabels in OnInitDialog, so the list has none when that returns
  // early.
  list_->setColumnCount(0);
  list_->header()->setStretchLastSection(false);
  auto* listLayout = new QVBoxLayout(listBox);
  listLayout->addWidget(list_);
  form_->addRow(listBox);

  auto* entry = new QGroupBox(DebUiText("ﾃﾞｰﾀ監視条件(&C)"), this);
  auto* entryLayout = new QHBoxLayout(entry);
  auto* fields = new QFormLayout;
  address_ = new QLineEdit(entry);
  DebNameControl(address_, 3071);
  size_ = new QComboBox(entry);
  DebNameControl(size_, 3072);
  fields->addRow(DebUiText("ｱﾄﾞﾚｽ(&A):"), address_);
  fields->addRow(DebUiText("ｻｲｽﾞ(&S):"), size_);
  entryLayout->addLayout(fields);
  auto* access = new QGroupBox(DebUiText("属性(&A)"), entry);
  auto* accessLayout = new QVBoxLayout(access);
  read_ = new QCheckBox(DebUiText("ﾘｰﾄﾞ(&R)"), access);
  DebNameControl(read_, 3098);
  write_ = new QCheckBox(DebUiText("ﾗｲﾄ(&W)"), access);
  DebNameControl(write_, 3099);
  read_->setChecked(true);
  write_->setChecked(true);
  accessLayout->addWidget(read_);
  accessLayout->addWidget(write_);
  entryLayout->addWidget(access);
  form_->addRow(entry);

  auto* buttons = new QHBoxLayout;
  const std::pair<QPushButton**, std::pair<const char*, int>> made[] = {
      {&add_, {"追加(&P)", 3073}}, {&delete_, {"削除(&D)", 3074}}, {&up_, {"上へ(&U)", 3075}}, {&down_, {"下へ(&O)", 3076}}};
  for (const auto& [button, what] : made) {
    *button = new QPushButton(DebUiText(what.first), this);
    DebNameControl(*button, what.second);
    (*button)->setAutoDefault(false);
    buttons->addWidget(*button);
  }
  add_->setDefault(true);
  form_->addRow(buttons);

  auto* intervals = new QHBoxLayout;
  const std::pair<QLineEdit**, std::pair<const char*, int>> edits[] = {{&sampling_, {"ｻﾝﾌﾟﾘﾝｸﾞ(&I)", 3081}},
                                                                       {&monitoring_, {"ﾓﾆﾀﾘﾝｸﾞ(&M)", 3088}}};
  for (const auto& [edit, what] : edits) {
    auto* box = new QGroupBox(DebUiText(what.first), this);
    auto* row = new QHBoxLayout(box);
    *edit = new QLineEdit(box);
    DebNameControl(*edit, what.second);
    row->addWidget(*edit);
    row->addWidget(new QLabel("ms", box));
    intervals->addWidget(box);
  }
  form_->addRow(intervals);

  connect(add_, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(delete_, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(up_, &QPushButton::clicked, this, [this] { OnUp(); });
  connect(down_, &QPushButton::clicked, this, [this] { OnDown(); });
  // clicked is emitted for the user's clicks and not by setChecked, so filling the boxes from a
  // selected row does not run OnAccessCheck.
  connect(read_, &QCheckBox::clicked, this, [this] { OnAccessCheck(true); });
  connect(write_, &QCheckBox::clicked, this, [this] { OnAccessCheck(false); });
  connect(address_, &QLineEdit::textEdited, this, [this] { UpdateButtons(); });
  // The first selected row is copied into the entry fields for editing. Adding it again with the
  // same address replaces the row, see InsertRow. In an attribute bit 0 is read and bit 1 is
  // write, so 3 checks both boxes.
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const std::vector<int> rows = selectedRows();
    if (!rows.empty()) {
      QTreeWidgetItem* item = list_->topLevelItem(rows.front());
      address_->setText(item->text(0));
      size_->setCurrentIndex(size_->findText(item->text(1)));
      const uint32_t a = m_attributes[size_t(rows.front())];
      read_->setChecked(a & 1);
      write_->setChecked(a & 2);
    }
    UpdateButtons();
  });
  resize(480, 420);
}

int CRChkSetDlg::RowCount() const { return list_->topLevelItemCount(); }

std::vector<int> CRChkSetDlg::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    if (list_->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

// Evaluates an address expression and keeps its low 32 bits; on failure value is left untouched.
// With show the errors are displayed, for text the user has just submitted. Without it they are
// dropped, as the checks of listed rows and of half-typed text would otherwise pile them up.
bool CRChkSetDlg::eval(const std::string& text, uint32_t* value, bool show) {
  uint64_t v = 0;
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = CVarEngine::EvalAddress(text.c_str(), &v);
  }
  if (r != 0) {
    if (show) ErrorsShow();
    else ErrorClear();
    return false;
  }
  *value = uint32_t(v);
  return true;
}

bool CRChkSetDlg::OnInitDialog() {
  address_->setText(QString::fromStdString(addressText(0)));
  m_channels = engine_.MaxChannel();
  // With -1 the sizes and columns stay empty but the dialog still opens. The negative m_channels
  // then makes InsertRow refuse rows, keeps the add button disabled in UpdateButtons and gives
  // OnOK no channel to cancel.
  if (m_channels == -1) return true;
  for (int i = 0; i < 3; ++i) size_->addItem(sizeName(i));
  size_->setCurrentIndex(2);
  list_->setHeaderLabels({"address", "size", "symbol", "attribute"});
  const int widths[4] = {70, 60, 70, 70};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, widths[c] * 3 / 2);
  for (int n = 0; n < m_channels; ++n) {
    uint32_t a = 0, s = 0, mode = 0;
    // Channels that give no address are skipped, so the rows close up and a row number need not
    // equal the channel it came from. OnOK writes the rows back from channel 0 on.
    if (engine_.GetAddress(n, &a, &s, &mode) == 0) AddRow(a, int(s), mode);
    else ErrorClear();
  }
  sampling_->setText(QString::number(m_sampling));
  monitoring_->setText(QString::number(m_monitoring));
  // The two fields show what the caller put into m_sampling and m_monitoring before DoModal. As
  // they are disabled, OnOK reads the same numbers back.
  sampling_->setEnabled(false);
  monitoring_->setEnabled(false);
  UpdateButtons();
  return true;
}

const char* CRChkSetDlg::GetAttributeText(uint32_t a) {
  return a == 1 ? "Read" : a == 2 ? "Write" : a == 3 ? "Read/Write" : "";
}

void CRChkSetDlg::AddRow(uint32_t address, int size, uint32_t attribute) {
  InsertRow(-1, addressText(address), size, attribute);
}

// Inserts at index; with -1 it appends, or replaces the row whose address has the same value,
// however that is spelled. Text that does not evaluate adds nothing. The list and m_attributes
// must change together, since the attribute of row i is found at m_attributes[i].
void CRChkSetDlg::InsertRow(int index, const std::string& text, int size, uint32_t attribute) {
  uint32_t value = 0;
  if (!eval(text, &value, false)) return;
  if (index == -1) {
    index = RowCount();
    // The row of the same address is replaced in place.
    for (int i = 0; i < RowCount(); ++i) {
      uint32_t other = 0;
      if (eval(list_->topLevelItem(i)->text(0).toStdString(), &other, false) && other == value) {
        index = i;
        delete list_->takeTopLevelItem(i);
        m_attributes.erase(m_attributes.begin() + i);
        break;
      }
    }
  }
  // Keeps the list within the channel count. With 4 channels and 4 rows a new address gets index 4
  // and is dropped, while a replaced row has freed its own index and passes.
  if (index >= m_channels) return;
  auto* item = new QTreeWidgetItem;
  item->setText(0, QString::fromStdString(text));
  // The size code is kept as item data because column 1 holds just its display name; GetRow and
  // MoveRow read the code back from here.
  item->setData(0, Qt::UserRole, size);
  item->setText(1, sizeName(size));
  std::string symbol;
  if (DlgEng().VarEngineEvalText(TargetAddress{value, 0, 0}, &symbol) != 0) symbol.clear();
  item->setText(2, QString::fromStdString(symbol));
  item->setText(3, GetAttributeText(attribute));
  list_->insertTopLevelItem(index, item);
  m_attributes.insert(m_attributes.begin() + index, attribute);
}

bool CRChkSetDlg::GetRow(int index, uint32_t* address, int* size, uint32_t* attribute) {
  QTreeWidgetItem* item = list_->topLevelItem(index);
  if (!item || !eval(item->text(0).toStdString(), address, false)) return false;
  *size = item->data(0, Qt::UserRole).toInt();
  *attribute = m_attributes[size_t(index)];
  return true;
}

// Takes a row out and puts it back at to, an index counted after the removal. The item is deleted
// on the way, so its text, size and attribute are copied first and InsertRow builds a new one.
void CRChkSetDlg::MoveRow(int from, int to) {
  QTreeWidgetItem* item = list_->topLevelItem(from);
  if (!item) return;
  const std::string text = item->text(0).toStdString();
  const int size = item->data(0, Qt::UserRole).toInt();
  const uint32_t attribute = m_attributes[size_t(from)];
  delete list_->takeTopLevelItem(from);
  m_attributes.erase(m_attributes.begin() + from);
  InsertRow(to, text, size, attribute);
}

void CRChkSetDlg::OnAdd() {
  const std::string text = address_->text().trimmed().toStdString();
  if (text.empty()) {
    ErrorPush(kErrMissing);
    ErrorsShow();
    address_->setFocus();
    return;
  }
  uint32_t address = 0;
  if (!eval(text, &address, true)) {
    address_->setFocus();
    return;
  }
  const int size = size_->currentIndex();
  // Rounds down to the boundary of the size: H'00001003 becomes H'00001002 for size 1 and
  // H'00001000 for size 2, so the row can show a lower address than the one typed.
  if (size == 1) address &= ~1u;
  if (size == 2) address &= ~3u;
  const uint32_t bytes = size == 0 ? 1 : size == 1 ? 2 : 4;
  if (size < 0 || size > 2 || address > 0xFFFFFFFFu - (bytes - 1)) {
    ErrorPush(kErrParameter);
    ErrorsShow();
    address_->setFocus();
    return;
  }
  AddRow(address, size, (read_->isChecked() ? 1u : 0u) + (write_->isChecked() ? 2u : 0u));
  UpdateButtons();
}

void CRChkSetDlg::OnDelete() {
  std::vector<int> rows = selectedRows();
  // Going from the last row upwards keeps the remaining numbers valid: with rows 1 and 3 selected,
  // removing 1 first would turn 3 into 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
    delete list_->takeTopLevelItem(*it);
    m_attributes.erase(m_attributes.begin() + *it);
  }
  UpdateButtons();
}

void CRChkSetDlg::OnUp() {
  const std::vector<int> rows = selectedRows();
  if (rows.size() != 1 || rows[0] == 0) return;
  // The neighbour is moved, not the selected row, so the selected item survives together with its
  // selection. With row 2 selected, row 1 is taken out, the selected item becomes row 1 and the
  // neighbour goes back in at 2. OnDown mirrors this with the row below.
  MoveRow(rows[0] - 1, rows[0]);
  UpdateButtons();
}

void CRChkSetDlg::OnDown() {
  const std::vector<int> rows = selectedRows();
  if (rows.size() != 1 || rows[0] + 1 >= RowCount()) return;
  MoveRow(rows[0] + 1, rows[0]);
  UpdateButtons();
}

void CRChkSetDlg::OnAccessCheck(bool read) {
  // At least one of the two stays checked.
  if (!read_->isChecked() && !write_->isChecked()) {
    QApplication::beep();
    (read ? read_ : write_)->setChecked(true);
  }
}

// Runs after the rows, the selection or the typed address change. Up and down need exactly one
// selected row with a neighbour on that side. The evaluation here is silent because it happens on
// each keystroke.
void CRChkSetDlg::UpdateButtons() {
  const std::vector<int> rows = selectedRows();
  delete_->setEnabled(!rows.empty());
  bool add = RowCount() != m_channels;
  if (!add && m_channels > 0) {
    // A full list takes only a listed address (the add replaces its row).
    uint32_t value = 0;
    if (eval(address_->text().toStdString(), &value, false))
      for (int i = 0; i < RowCount() && !add; ++i) {
        uint32_t other = 0;
        add = eval(list_->topLevelItem(i)->text(0).toStdString(), &other, false) && other == value;
      }
  }
  add_->setEnabled(add && m_channels > 0);
  up_->setEnabled(rows.size() == 1 && rows[0] > 0);
  down_->setEnabled(rows.size() == 1 && rows[0] + 1 < RowCount());
}

// Writes the rows to channels 0, 1, 2 and on in list order. The first failure leaves n at the
// failing row, so the second loop cancels that channel and the ones after it. With 3 rows and 8
// channels, 0 to 2 are set and 3 to 7 cancelled.
void CRChkSetDlg::OnOK() {
  m_sampling = sampling_->text().toUInt();
  m_monitoring = monitoring_->text().toUInt();
  int n = 0;
  for (; n < RowCount(); ++n) {
    uint32_t address = 0, attribute = 0;
    int size = 0;
    if (!GetRow(n, &address, &size, &attribute) || engine_.SetAddress(n, address, uint32_t(size), attribute) == -1) break;
  }
  for (; n < m_channels; ++n)
    if (engine_.CancelAddress(n) == -1) break;
  EndDialog(1);
}

// ---- CRChkFileDlg

CRChkFileDlg::CRChkFileDlg(RChkEngine& engine) : CVarDialogBase(2177, 0, "ﾌｧｲﾙ設定"), engine_(engine) {
  auto* nameBox = new QGroupBox(DebUiText("ﾌｧｲﾙ名(&F)"), this);
  auto* nameRow = new QHBoxLayout(nameBox);
  name_ = new QLineEdit(nameBox);
  DebNameControl(name_, 3083);
  auto* browse = new QPushButton(DebUiText("参照(&R)..."), nameBox);
  DebNameControl(browse, 3084);
  browse->setAutoDefault(false);
  nameRow->addWidget(name_, 1);
  nameRow->addWidget(browse);
  form_->addRow(nameBox);
  auto* formatBox = new QGroupBox(DebUiText("ﾌｧｲﾙ形式"), this);
  auto* formatRow = new QVBoxLayout(formatBox);
  raw_ = new QRadioButton(DebUiText("VELTRIX形式(&S)"), formatBox);
  DebNameControl(raw_, 3085);
  csv_ = new QRadioButton(DebUiText("CSV形式(&C)"), formatBox);
  DebNameControl(csv_, 3086);
  formatRow->addWidget(raw_);
  formatRow->addWidget(csv_);
  form_->addRow(formatBox);
  auto* renameBox = new QGroupBox(DebUiText("ﾌｧｲﾙの上書き制御"), this);
  auto* renameRow = new QVBoxLayout(renameBox);
  rename_ = new QCheckBox(DebUiText("同一ﾌｧｲﾙ名への書き込みは、自動的に別名で保存(&A)\r\nfilename.xxx -> filename_001.xxx")
                              .replace("\r\n", "\n"),
                          renameBox);
  DebNameControl(rename_, 3087);
  renameRow->addWidget(rename_);
  form_->addRow(renameBox);
  // The setChecked call in OnInitDialog emits no clicked, so opening the dialog leaves the
  // extension of the stored name alone until the user picks a format.
  connect(raw_, &QRadioButton::clicked, this, [this] { OnFormat(0); });
  connect(csv_, &QRadioButton::clicked, this, [this] { OnFormat(1); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  resize(440, 0);
}

bool CRChkFileDlg::OnInitDialog() {
  // The format comes from the engine, but m_name and m_rename must be set by the caller before
  // DoModal.
  m_format = engine_.LogFormat() ? 1 : 0;
  name_->setText(QString::fromStdString(m_name));
  (m_format ? csv_ : raw_)->setChecked(true);
  rename_->setChecked(m_rename);
  return true;
}

void CRChkFileDlg::OnFormat(int csv) {
  m_format = csv;
  // Switching the format rewrites the extension.
  name_->setText(QString::fromStdString(RChkReplaceExtension(name_->text().toStdString(), csv ? ".CSV" : ".ZRL")));
}

void CRChkFileDlg::OnBrowse() {
  std::string path;
  if ((m_format ? AskFileKind13(&path) : AskFileKind12(&path)) == 0 && !path.empty())
    name_->setText(QString::fromStdString(path));
}

void CRChkFileDlg::OnOK() {
  m_name = name_->text().toStdString();
  m_rename = rename_->isChecked();
  // CRChkDoc::SelectLogFile depends on this call: after the dialog it asks the engine for the
  // format to choose the extension.
  engine_.SetLogFormat(m_format);
  if (m_name.empty()) {
    ErrorPush(kErrMissing);
    ErrorsShow();
    name_->setFocus();
    return;
  }
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
  EndDialog(1);
}

// ---- CRChkViewerDlg

CRChkViewerDlg::CRChkViewerDlg() : CVarDialogBase(2178, 0, "ビューワの起動") {
  name_ = new QLineEdit(this);
  DebNameControl(name_, 3089);
  name_->setEnabled(false);
  auto* nameLabel = new QLabel(DebUiText("設定ﾛｸﾞﾌｧｲﾙ名(&F):"), this);
  nameLabel->setBuddy(name_);
  form_->addRow(nameLabel);
  form_->addRow(name_);
  auto* listLabel = new QLabel(DebUiText("表示可能ﾌｧｲﾙﾘｽﾄ(&L):"), this);
  form_->addRow(listLabel);
  list_ = new QListWidget(this);
  listLabel->setBuddy(list_);
  DebNameControl(list_, 3090);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  form_->addRow(list_);
  // The button is found by its object name "1" and relabelled as the start button. findChild can
  // return null, hence the test of start_ at each use.
  start_ = findChild<QPushButton*>("1");
  if (start_) start_->setText(DebUiText("起動(&E)..."));
  connect(list_, &QListWidget::itemSelectionChanged, this,
          [this] { if (start_) start_->setEnabled(!list_->selectedItems().isEmpty()); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  resize(420, 320);
}

bool CRChkViewerDlg::OnInitDialog() {
  name_->setText(QString::fromStdString(m_logName));
  // The names are checked against the project folder but listed as they were built, so a relative
  // name stays relative and has to be opened from that folder.
  for (const std::string& f : RChkLogFiles(m_logName, projectFolder())) list_->addItem(QString::fromStdString(f));
  if (start_) start_->setEnabled(false);
  return true;
}

std::vector<std::string> CRChkViewerDlg::Files() const {
  std::vector<std::string> out;
  for (int i = 0; i < list_->count(); ++i) out.push_back(list_->item(i)->text().toStdString());
  return out;
}

void CRChkViewerDlg::OnOK() {
  const QList<QListWidgetItem*> chosen = list_->selectedItems();
  // Without a selection the dialog stays open, so a result of 1 means that m_chosen was taken from
  // a list entry.
  if (chosen.isEmpty()) return;
  m_chosen = chosen.front()->text().toStdString();
  EndDialog(1);
}
