// The I/O port setting sheet: the input and output port pages over the
// core's port table.
#include "kzdbgui/port_sheet.h"
#include "kzdbgui/ui_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "base/errors.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/port_table.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/file_dialogs.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"

namespace {

// Shows the ports of a port table on an input page and an output page and adds or deletes them
// there. Each page keeps its settings in members, and Exchange carries them to and from the
// controls. List rows are written by PortSheetLine and read back word by word when a row is
// selected or deleted, so the row layout ties these steps together. Adding and deleting change the
// table at once and then refill the list from it. The sheet remembers the active page, so that
// Enter adds a port on that page alone.
constexpr const char* kTerminalName = "$TERMINAL";
constexpr uint32_t kAllFiles = 8426;
constexpr uint16_t kErrPortTooFew = 5;
// The output page's ids follow the input page's from 3622 on in the same
// order; the cycle count (3604, 3605) has no counterpart.
constexpr int kOutputShift = 3622 - 3600;
constexpr int kOutputShiftAfterCycles = 3626 - 3606;

QString portText(const char* text) { return DebUiText(text); }

// The text flag wins over the size code, and a code other than 0 and 1 reads as WORD. OnSelChange
// turns these words back into m_kind and m_size.
const char* sizeWord(const IoPortSlot& p) {
  if (p.text) return "ASC";
  switch (p.sizeCode) {
    case 0: return "BYTE";
    case 1: return "HALF";
    default: return "WORD";
  }
}

// Runs of blanks count as one separator, so the padding of a list row gives no empty words.
std::vector<std::string> portWords(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The text after the first `skip` words of a line and the blanks that
// follow them: the file name, blanks in it kept.
std::string portRest(const std::string& line, size_t skip) {
  // With skip 3, the row "1000     FF       BYTE my data.txt" gives "my data.txt". A line that
  // ends before or with the last skipped word gives an empty string.
  size_t at = 0;
  for (size_t i = 0; i < skip; ++i) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return std::string();
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos) return std::string();
  }
  at = line.find_first_not_of(" \t", at);
  return at == std::string::npos ? std::string() : line.substr(at);
}

// The cast is needed because toupper is undefined for negative char values, which bytes above 0x7F
// in a file name can be.
std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// The word order is a contract with OnSelChange and OnDelete: address, mask, size, on input rows
// the cycles, then the name. Address and mask are bare hex, the cycles decimal. An input port at
// 0x1000 with mask 0xFF, HALF and 100 cycles starts "1000     FF       HALF      100". The name
// comes last because it may contain blanks.
std::string PortSheetLine(const IoPortSlot& p, bool output) {
  char address[16], mask[16], line[700];
  std::snprintf(address, sizeof address, "%X", p.address.offset);
  std::snprintf(mask, sizeof mask, "%X", p.mask);
  if (output) {
    std::snprintf(line, sizeof line, "%-8s %-8s %-4s %-s", address, mask, sizeWord(p), p.name);
  } else {
    char cycles[16];
    std::snprintf(cycles, sizeof cycles, "%u", p.interval);
    std::snprintf(line, sizeof line, "%-8s %-8s %-4s %8s %-s", address, mask, sizeWord(p), cycles, p.name);
  }
  return line;
}

// ---- Pages ----

CSetupPortPage::CSetupPortPage(bool output, CSetupPortSheet* sheet)
    : kzui::PropertyPage(portText(output ? "出力ﾎﾟｰﾄ" : "入力ﾎﾟｰﾄ")), m_output(output), m_pOwner(sheet) {
  // The count is decimal here because the list prints it with %u and OnSelChange feeds that text
  // back without a prefix.
  m_cycles.ExprValueSetRadix(10);
  m_fileName.limit = 520;
  m_fileName.SetRequired();
}

// On the output page 3603 becomes 3625 and 3606 becomes 3626. The ids 3604 and 3605 must not be
// passed there: they would become 3624 and 3625, the ids of the mask's label and edit.
int CSetupPortPage::Id(int inputId) const {
  if (!m_output) return inputId;
  return inputId + (inputId < 3604 ? kOutputShift : kOutputShiftAfterCycles);
}

void CSetupPortPage::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // The edit's id is the label's plus one, which is how Exchange finds it: label 3600 goes with
  // edit 3601.
  auto field = [&](int row, int labelId, const char* label) {
    grid->addWidget(DebWithId(new QLabel(portText(label), this), Id(labelId)), row, 0);
    grid->addWidget(DebWithId(new QLineEdit(this), Id(labelId + 1)), row, 1);
  };
  field(0, 3600, "ﾎﾟｰﾄｱﾄﾞﾚｽ(&O):");
  field(1, 3602, "ﾏｽｸﾃﾞｰﾀ(&M):");
  if (!m_output) field(2, 3604, "更新ｻｲｸﾙ数(&C):");
  auto* add = DebWithId(new QPushButton(portText("追加(&P)"), this), Id(3606));
  grid->addWidget(add, 0, 2);
  layout->addLayout(grid);

  auto* groups = new QHBoxLayout;
  auto* kind = DebWithId(new QGroupBox(portText("ﾃﾞｰﾀｻｲｽﾞ"), this), Id(3607));
  auto* kindRows = new QGridLayout(kind);
  // Qt makes radio buttons exclusive among those with the same parent, so each pair has its own
  // group box as parent. With the page as parent, all four would exclude one another.
  auto* ascii = DebWithId(new QRadioButton(portText("ｱｽｷｰ(&A)"), kind), Id(3608));
  auto* binary = DebWithId(new QRadioButton(portText("ﾊﾞｲﾅﾘ(&B)"), kind), Id(3609));
  kindRows->addWidget(ascii, 0, 0);
  kindRows->addWidget(binary, 1, 0);
  kindRows->addWidget(DebWithId(new QLabel(portText("ｻｲｽﾞ(&S):"), kind), Id(3610)), 1, 1);
  m_pSize = DebWithId(new QComboBox(kind), Id(3611));
  m_pSize->setMinimumContentsLength(8);
  kindRows->addWidget(m_pSize, 1, 2);
  groups->addWidget(kind);
  auto* source = DebWithId(new QGroupBox(portText(m_output ? "ﾃﾞｰﾀの出力先" : "ﾃﾞｰﾀの入力元"), this), Id(3612));
  auto* sourceRows = new QGridLayout(source);
  auto* terminal = DebWithId(new QRadioButton(portText("ﾀｰﾐﾅﾙ(&T)"), source), Id(3613));
  auto* file = DebWithId(new QRadioButton(portText("ﾌｧｲﾙ(&F)"), source), Id(3614));
  sourceRows->addWidget(terminal, 0, 0);
  sourceRows->addWidget(file, 1, 0);
  sourceRows->addWidget(DebWithId(new QLabel(portText("ﾌｧｲﾙ名(&N):"), source), Id(3615)), 2, 0);
  auto* name = DebWithId(new QLineEdit(source), Id(3616));
  name->setMaxLength(520);
  sourceRows->addWidget(name, 2, 1);
  auto* browse = DebWithId(new QPushButton(portText("参照(&R)..."), source), Id(3617));
  sourceRows->addWidget(browse, 2, 2);
  groups->addWidget(source, 1);
  layout->addLayout(groups);

  auto* list = DebWithId(new QGroupBox(portText(m_output ? "出力ﾎﾟｰﾄ一覧(&L)" : "入力ﾎﾟｰﾄ一覧(&L)"), this), Id(3618));
  auto* rows = new QVBoxLayout(list);
  const QFont fixed = DebDialogFont();
  auto* header = DebWithId(new QLabel(m_output ? portText("ｱﾄﾞﾚｽ    ﾏｽｸﾃﾞｰﾀ  ﾓｰﾄﾞ  出力先")
                                               : portText("ｱﾄﾞﾚｽ    ﾏｽｸﾃﾞｰﾀ  ｻｲｽﾞ  ｻｲｸﾙ     入力元"),
                                      list),
                           Id(3619));
  header->setFont(fixed);
  rows->addWidget(header);
  m_pList = DebWithId(new QListWidget(list), Id(3620));
  // Several rows can be deleted at once, while the fields above follow the topmost selected row.
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setFont(fixed);
  rows->addWidget(m_pList);
  m_pDelete = DebWithId(new QPushButton(portText("削除(&E)"), list), Id(3621));
  rows->addWidget(m_pDelete, 0, Qt::AlignRight);
  layout->addWidget(list, 1);

  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
  // The clicked signal comes from the user and not from setChecked, so Exchange(false) can set the
  // buttons without running OnSource or OnKind again.
  for (QRadioButton* r : {terminal, file}) connect(r, &QRadioButton::clicked, this, [this] { OnSource(); });
  for (QRadioButton* r : {ascii, binary}) connect(r, &QRadioButton::clicked, this, [this] { OnKind(); });
}

// With save set, the controls are read into the members; otherwise the members are written to the
// controls. Size, kind and source are stored before the expression fields are checked, so they are
// already new when this returns false. The file name is stored last, after all checks.
bool CSetupPortPage::Exchange(bool save) {
  CDataExchange dx{this, save};
  auto* ascii = kzui::find_control_as<QRadioButton>(this, Id(3608));
  auto* binary = kzui::find_control_as<QRadioButton>(this, Id(3609));
  auto* terminal = kzui::find_control_as<QRadioButton>(this, Id(3613));
  auto* file = kzui::find_control_as<QRadioButton>(this, Id(3614));
  if (!save) {
    m_pSize->setCurrentIndex(m_size);
    ascii->setChecked(m_kind == 0);
    binary->setChecked(m_kind == 1);
    terminal->setChecked(m_source == 0);
    file->setChecked(m_source == 1);
  } else {
    // A combo box without a selection has index -1, which is taken as size 0.
    m_size = m_pSize->currentIndex() < 0 ? 0 : m_pSize->currentIndex();
    m_kind = binary->isChecked() ? 1 : 0;
    m_source = file->isChecked() ? 1 : 0;
  }
  if (!DDX_ExprValue(dx, Id(3601), m_address) || dx.failed) return false;
  if (!DDX_ExprValueEx(dx, Id(3603), m_mask) || dx.failed) return false;
  if (!m_output && (!DDX_ExprValueEx(dx, 3605, m_cycles) || dx.failed)) return false;
  auto* name = kzui::find_control_as<QLineEdit>(this, Id(3616));
  if (!save) {
    name->setText(QString::fromLocal8Bit(m_fileName.text.c_str()));
    return true;
  }
  // The limit is applied to the converted bytes, since the edit's own maximum counts characters
  // and one character can take more than one byte.
  const std::string text = name->text().toLocal8Bit().left(int(m_fileName.limit)).toStdString();
  if (m_source == 1 && text.empty() && !m_fileName.mayBeEmpty) {
    // A file source needs its name.
    ErrorPush(kErrPortTooFew);
    ErrorsShow();
    name->setFocus();
    return false;
  }
  m_fileName.text = text;
  return true;
}

// ASCII data has no size of its own, so choosing it resets the size to 0; going back to binary
// therefore starts at the first entry. The file name is only disabled for the terminal source and
// keeps its text.
void CSetupPortPage::enableStates() {
  kzui::find_control(this, Id(3616))->setEnabled(m_source == 1);
  kzui::find_control(this, Id(3617))->setEnabled(m_source == 1);
  m_pSize->setEnabled(m_kind == 1);
  if (m_kind == 0) {
    m_size = 0;
    m_pSize->setCurrentIndex(0);
  }
}

// The combo box must be filled before Exchange(false) selects an entry in it. A new page starts
// with address 0, a mask of all ones and 0 cycles.
bool CSetupPortPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  m_pSize->clear();
  for (int i = 0; i < 3; ++i)
    if (const uint32_t id = GetSizeNameId(i)) m_pSize->addItem(QString::fromStdString(CoreString(id)));
  m_size = 0;
  m_address.ExprValueSetWord(0);
  m_mask.ExprValueSetSize(4);
  m_mask.ExprValueSetWord(0xFFFFFFFF);
  m_cycles.ExprValueSetSize(4);
  m_cycles.ExprValueSetWord(0);
  Refill();
  Exchange(false);
  enableStates();
  return true;
}

// Recorded here so that on_apply can tell which page's fields the user is working on.
bool CSetupPortPage::on_set_active() {
  m_pOwner->m_pActivePort = this;
  return kzui::PropertyPage::on_set_active();
}

// The fields are read when used.
bool CSetupPortPage::on_kill_active() { return true; }

// An inactive page agrees without reading its fields, so its leftover values are not added. The
// active page returns false even after a successful add, as true would let the sheet go on to
// close.
bool CSetupPortPage::on_apply() {
  // Enter on this page adds its port and keeps the sheet open.
  if (m_pOwner->m_pActivePort != this) return true;
  OnAdd();
  return false;
}

// Entries that PortGet refuses are left out, so a row number need not equal the table's index;
// OnDelete goes by address for that reason. Without a table the list stays empty.
void CSetupPortPage::Refill() {
  m_pList->clear();
  if (CPortTable* table = m_pOwner->Table()) {
    const int kind = m_output ? 1 : 0;
    for (int n = 0, total = table->PortCount(kind); n < total; ++n) {
      IoPortSlot port;
      if (table->PortGet(kind, n, &port) == 0) m_pList->addItem(QString::fromLocal8Bit(PortSheetLine(port, m_output).c_str()));
    }
  }
  // Clearing a list widget need not signal a selection change, so the delete button is brought up
  // to date here. With nothing selected the fields keep what was typed, ready for the next port.
  OnSelChange();
}

void CSetupPortPage::OnSelChange() {
  QListWidgetItem* first = nullptr;
  for (int i = 0; i < m_pList->count() && !first; ++i)
    if (m_pList->item(i)->isSelected()) first = m_pList->item(i);
  m_pDelete->setEnabled(first != nullptr);
  if (!first) return;
  const std::string line = first->text().toLocal8Bit().toStdString();
  const std::vector<std::string> w = portWords(line);
  // One word fewer is accepted as a row without a name.
  const size_t need = m_output ? 4 : 5;
  if (w.size() < need - 1) return;
  // The row holds bare hex digits, so the H' prefix goes with them: "1000" is read as H'1000. A
  // failed conversion is dropped silently, as the user has only selected a row.
  if (m_address.ExprValueSetTextWithPrefix(w[0].c_str(), "H'") != 0) dbgClearErrors();
  if (m_mask.ExprValueSetTextWithPrefix(w[1].c_str(), "H'") != 0) dbgClearErrors();
  if (!m_output && m_cycles.ExprValueSetText(w[3].c_str()) != 0) dbgClearErrors();
  const std::string& size = w[2];
  if (size == "ASC") {
    m_kind = 0;
  } else {
    m_kind = 1;
    m_size = size == "BYTE" ? 0 : size == "HALF" ? 1 : 2;
  }
  const std::string name = w.size() >= need ? portRest(line, need - 1) : std::string();
  // The comparison ignores case. For the terminal, m_fileName keeps its earlier text.
  if (upper(name) == kTerminalName) {
    m_source = 0;
  } else {
    m_source = 1;
    m_fileName.text = name;
  }
  Exchange(false);
  enableStates();
}

// The name is optional during this exchange, since a user who has just chosen the file source has
// had no chance to type one. If another field cannot be read, a switch from terminal to file still
// stands: before is 0, m_source becomes 1, and the members are written back to the controls.
void CSetupPortPage::OnSource() {
  m_fileName.SetOptional();
  const int before = m_source;
  if (!Exchange(true)) m_source = before == 0 ? 1 : 0, Exchange(false);
  m_fileName.SetRequired();
  enableStates();
}

// The result can be ignored: Exchange stores m_kind before it reads the fields, so enableStates
// sees the new kind even when a field is bad.
void CSetupPortPage::OnKind() {
  m_fileName.SetOptional();
  Exchange(true);
  m_fileName.SetRequired();
  enableStates();
}

void CSetupPortPage::OnBrowse() {
  CFileReferDlg dlg(0, "", CoreString(kAllFiles), "");
  if (dlg.DoModal() == kzui::kIdOk) m_fileName.text = dlg.GetPathName();
  else Exchange(true);
  Exchange(false);
  enableStates();
}

// Nothing reaches the table unless all fields were read. The list is refilled whether or not the
// table took the port.
void CSetupPortPage::OnAdd() {
  if (!Exchange(true)) return;
  IoPortSlot port;
  port.address = m_address.ExprValueGetAddress();
  port.dataFile = uint32_t(m_source);
  port.text = m_kind == 0 ? 1 : 0;
  port.sizeCode = uint32_t(m_size);
  port.mask = m_mask.ExprValueGetLowWord();
  port.interval = m_output ? 0 : m_cycles.ExprValueGetLowWord();
  // A terminal port is stored under this reserved name, by which OnSelChange recognises it later.
  const std::string name = m_source == 1 ? m_fileName.text : kTerminalName;
  std::snprintf(port.name, sizeof port.name, "%s", name.c_str());
  if (CPortTable* table = m_pOwner->Table()) {
    const int r = m_output ? table->PortSetOutput(port) : table->PortSetInput(port);
    if (r != 0) ErrorsShow();
  }
  Refill();
}

// The addresses are collected first and the ports cleared by address, so a table that closes up
// its entries cannot shift the ones still to go. A row starting "1F00" clears 0x1F00.
void CSetupPortPage::OnDelete() {
  CPortTable* table = m_pOwner->Table();
  if (!table) return;
  std::vector<uint32_t> addresses;
  for (int i = 0; i < m_pList->count(); ++i) {
    if (!m_pList->item(i)->isSelected()) continue;
    const std::vector<std::string> w = portWords(m_pList->item(i)->text().toLocal8Bit().toStdString());
    if (!w.empty()) addresses.push_back(uint32_t(std::strtoul(w[0].c_str(), nullptr, 16)));
  }
  for (uint32_t a : addresses) table->PortClearAt(m_output ? 1 : 0, TargetAddress{a, 0, 0});
  Refill();
}

// ---- The sheet ----

CSetupPortSheet::CSetupPortSheet(CPortTable* table, QWidget* parent, int page)
    : DebCloseSheet(portText("I/Oﾎﾟｰﾄ設定"), parent), m_pTable(table) {
  // A null table means the debugger core's own. With no core either it stays null, and the pages
  // check for that before each use.
  if (!m_pTable)
    if (CDebCore* core = GetDebCore()) m_pTable = &core->portTable;
  for (int i = 0; i < 2; ++i) {
    m_pages[i] = new CSetupPortPage(i == 1, this);
    add_page(m_pages[i]);
  }
  // A page number other than 1 opens the input page.
  set_active_page(page == 1 ? 1 : 0);
}
