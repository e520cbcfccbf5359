// The command substitution sheet: the alias, variable and macro pages over
// the command language's tables (every change takes effect at once).
#include "kzdbgui/cmd_sheet.h"
#include "kzdbgui/ui_texts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "kzdbg/cmdlang.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/cmd_dialogs.h"

namespace {

struct PageIds {
  const char* title;
  int dialog, name, value, add, list, del;
  const char* nameLabel;
  const char* valueLabel;
  const char* group;
};
constexpr PageIds kPageIds[3] = {
    {"ｴｲﾘｱｽ", 2183, 3116, 3118, 3119, 3122, 3123, "別名(&I):", "ｺﾏﾝﾄﾞ(&C):", "ｴｲﾘｱｽ一覧(&L)"},
    {"変数", 2184, 3125, 3127, 3128, 3131, 3132, "変数(&V):", "文字列(&S):", "ﾃﾞﾊﾞｯｸﾞ変数一覧(&L)"},
    {"ﾏｸﾛ", 2185, 3134, 3136, 3137, 3140, 3141, "ﾏｸﾛ名(&M):", "ｺﾏﾝﾄﾞ(&C):", "ﾏｸﾛ一覧(&L)"},
};
constexpr int kNameLimit = 32, kValueLimit = 2048, kCommandLimit = 2047;
constexpr uint16_t kErrTooFew = 5;

QString sheetText(const char* text) { return DebUiText(text); }
QString sheetLocal(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }
std::string sheetFromLocal(const QString& s) { return s.toLocal8Bit().toStdString(); }

// The texts of a multi-text (each NUL-ended, the list ended by 0xFF).
std::vector<std::string> multiTexts(const char* p) {
  std::vector<std::string> out;
  while (p && *p && static_cast<unsigned char>(*p) != 0xFF) {
    out.emplace_back(p);
    p += out.back().size() + 1;
  }
  return out;
}

std::string firstWord(const std::string& line) {
  size_t from = line.find_first_not_of(" \t");
  if (from == std::string::npos) return std::string();
  size_t to = line.find_first_of(" \t", from);
  return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

}  // namespace

std::string CmdSheetLine(const std::string& name, const std::string& value) {
  char line[64];
  std::snprintf(line, sizeof line, "%-15s ", name.c_str());
  return line + value;
}

// ---- Pages ----

CViewCmdPage::CViewCmdPage(Kind kind, CViewCmdSheet* sheet)
    : kzui::PropertyPage(sheetText(kPageIds[kind].title)), m_kind(kind), m_pOwner(sheet) {}

void CViewCmdPage::build() {
  const PageIds& ids = kPageIds[m_kind];
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_pName = DebWithId(new QLineEdit(this), ids.name);
  m_pName->setMaxLength(kNameLimit);
  grid->addWidget(new QLabel(sheetText(ids.nameLabel), this), 0, 0);
  grid->addWidget(m_pName, 0, 1);
  grid->addWidget(new QLabel(sheetText(ids.valueLabel), this), 1, 0, Qt::AlignTop);
  if (m_kind == kMacro) {
    m_pCommands = DebWithId(new QPlainTextEdit(this), ids.value);
    m_pCommands->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pCommands->setTabChangesFocus(true);
    grid->addWidget(m_pCommands, 1, 1);
  } else {
    m_pValue = DebWithId(new QLineEdit(this), ids.value);
    m_pValue->setMaxLength(kValueLimit);
    grid->addWidget(m_pValue, 1, 1);
  }
  m_pAdd = DebWithId(new QPushButton(sheetText("追加(&A)"), this), ids.add);
  grid->addWidget(m_pAdd, 0, 2);
  layout->addLayout(grid);
  auto* group = new QGroupBox(sheetText(ids.group), this);
  auto* rows = new QVBoxLayout(group);
  auto* header = new QLabel(m_kind == kAlias ? sheetText("別名            ｺﾏﾝﾄﾞ")
                            : m_kind == kVariable ? sheetText("変数            文字列")
                                                  : sheetText("ﾏｸﾛ名           ｺﾏﾝﾄﾞ"),
                            group);
  const QFont fixed = DebDialogFont();
  header->setFont(fixed);
  rows->addWidget(header);
  m_pList = DebWithId(new QListWidget(group), ids.list);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setFont(fixed);
  rows->addWidget(m_pList);
  m_pDelete = DebWithId(new QPushButton(sheetText("削除(&D)"), group), ids.del);
  rows->addWidget(m_pDelete, 0, Qt::AlignRight);
  layout->addWidget(group, 1);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
}

int CViewCmdPage::count() const {
  return m_kind == kAlias ? cmdAliasCount() : m_kind == kVariable ? cmdVarCount() : cmdMacroCount();
}

std::string CViewCmdPage::nameAt(int n) const {
  const char* name = m_kind == kAlias ? cmdAliasNameAt(n) : m_kind == kVariable ? cmdVarNameAt(n) : cmdMacroNameAt(n);
  return name ? name : "";
}

std::string CViewCmdPage::lineValue(const std::string& name) const {
  if (m_kind == kMacro) {
    const std::vector<std::string> lines = multiTexts(cmdMacroBody(name.c_str()));
    return lines.empty() ? std::string() : lines.front();
  }
  const char* v = m_kind == kAlias ? cmdAliasGet(name.c_str()) : cmdVarGet(name.c_str());
  return v ? v : "";
}

void CViewCmdPage::Refill() {
  m_pList->clear();
  for (int n = 0, total = count(); n < total; ++n) {
    const std::string name = nameAt(n);
    m_pList->addItem(sheetLocal(CmdSheetLine(name, lineValue(name))));
  }
}

bool CViewCmdPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  Refill();
  m_pDelete->setEnabled(false);
  return true;
}

bool CViewCmdPage::on_set_active() {
  m_pOwner->m_pLastActive = this;
  return kzui::PropertyPage::on_set_active();
}

bool CViewCmdPage::on_kill_active() {
  // The fields are read when used; empty ones are accepted on leaving.
  return true;
}

bool CViewCmdPage::on_apply() {
  // Enter on this page adds its entry and keeps the sheet open.
  if (m_pOwner->m_pLastActive != this) return true;
  OnAdd();
  return false;
}

void CViewCmdPage::focusName() {
  m_pName->setFocus();
  m_pName->selectAll();
}

// Defines an entry; 0, or -1 with the language's error pending.
int CViewCmdPage::define(const std::string& name, const std::string& value) {
  if (m_kind == kAlias) return cmdAliasSet(name.c_str(), value.c_str()) == -1 ? -1 : 0;
  if (m_kind == kVariable) return cmdVarSet(name.c_str(), value.c_str()) == -1 ? -1 : 0;
  std::vector<char> header(name.begin(), name.end());
  header.push_back(0);
  return cmdMacroDefine(header.data(), value.c_str()) != 0 ? -1 : 0;
}

void CViewCmdPage::remove(const char* name) {
  if (m_kind == kAlias) cmdAliasDelete(name);
  else if (m_kind == kVariable) cmdVarDelete(name);
  else if (name) cmdMacroDelete(name);
  else cmdResetW();
}

void CViewCmdPage::OnAdd() {
  const std::string name = sheetFromLocal(m_pName->text());
  std::string value;
  if (m_kind == kMacro) {
    // The command lines, CR LF between them, at most 2047 characters.
    value = sheetFromLocal(m_pCommands->toPlainText().left(kCommandLimit).replace('\n', "\r\n"));
  } else {
    value = sheetFromLocal(m_pValue->text());
  }
  QWidget* empty = firstWord(name).empty() ? static_cast<QWidget*>(m_pName)
                   : value.find_first_not_of(" \t\r\n") == std::string::npos
                       ? (m_kind == kMacro ? static_cast<QWidget*>(m_pCommands) : m_pValue)
                       : nullptr;
  if (empty) {
    ErrorPush(kErrTooFew);
    ErrorsShow();
    empty->setFocus();
    return;
  }
  // The entry of that name is replaced; a refused definition gives the old
  // one back, so it is not lost.
  const std::string key = firstWord(name);
  std::string oldHeader, oldValue;
  bool had = false;
  if (m_kind == kMacro) {
    const char* params = nullptr;
    const char* body = nullptr;
    if (cmdMacroGet(key.c_str(), &params, &body) == 0) {
      had = true;
      oldHeader = key;
      const std::vector<std::string> names = multiTexts(params);
      for (size_t i = 0; i < names.size(); ++i) oldHeader += (i ? "," : " ") + names[i];
      for (const std::string& line : multiTexts(body)) oldValue += line + "\r";
    }
  } else {
    const char* v = m_kind == kAlias ? cmdAliasGet(key.c_str()) : cmdVarGet(key.c_str());
    if (v) had = true, oldHeader = key, oldValue = v;
  }
  if (had) remove(key.c_str());
  dbgClearErrors();
  if (define(name, value) != 0) {
    ErrorsShow();
    if (had) {
      define(oldHeader, oldValue);
      dbgClearErrors();
    }
  } else {
    Refill();
  }
  focusName();
}

void CViewCmdPage::OnDelete() {
  std::vector<int> rows;
  for (int i = 0; i < m_pList->count(); ++i)
    if (m_pList->item(i)->isSelected()) rows.push_back(i);
  if (!rows.empty() && int(rows.size()) == count()) {
    remove(nullptr);
  } else {
    std::vector<std::string> names;
    for (int row : rows) names.push_back(firstWord(sheetFromLocal(m_pList->item(row)->text())));
    for (const std::string& n : names) remove(n.c_str());
  }
  dbgClearErrors();
  Refill();
  m_pDelete->setEnabled(false);
  focusName();
}

void CViewCmdPage::OnSelChange() {
  int first = -1;
  for (int i = 0; i < m_pList->count() && first < 0; ++i)
    if (m_pList->item(i)->isSelected()) first = i;
  m_pDelete->setEnabled(first >= 0);
  if (first < 0) return;
  const std::string name = firstWord(sheetFromLocal(m_pList->item(first)->text()));
  if (m_kind != kMacro) {
    // The whole value, blanks and all.
    m_pName->setText(sheetLocal(name));
    m_pValue->setText(sheetLocal(lineValue(name)));
    return;
  }
  const char* params = nullptr;
  const char* body = nullptr;
  if (cmdMacroGet(name.c_str(), &params, &body) != 0) return;
  std::string text;
  for (const std::string& line : multiTexts(body)) text += line + "\r\n";
  std::string joined;
  for (const std::string& p : multiTexts(params)) joined += (joined.empty() ? "" : ",") + p;
  m_pCommands->setPlainText(sheetLocal(text));
  m_pName->setText(sheetLocal(name + " " + joined));
}

// ---- Sheet ----

CViewCmdSheet::CViewCmdSheet(QWidget* parent) : DebCloseSheet(sheetText("ｺﾏﾝﾄﾞ置換"), parent) {
  for (int i = 0; i < 3; ++i) {
    m_pages[i] = new CViewCmdPage(CViewCmdPage::Kind(i), this);
    add_page(m_pages[i]);
  }
}
