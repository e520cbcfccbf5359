// The break list routines the break pages share: a list filled from a
// count and a get operation of the engine, the selected row read back
// through the column map of the page that used them last, an operation
// applied to every selected row, the address of the one selected row.
#include <QSignalBlocker>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

#include "break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"

BreakListColumnMap BreakListColumns;

void brkui::updateWindows() {
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

namespace {

// A row's text of a column (at most 2048 bytes, as the list is read back).
bool cellText(QTreeWidgetItem* item, int column, std::string* out) {
  if (!item || column < 0 || column >= item->columnCount()) return false;
  *out = item->text(column).toLocal8Bit().left(2048).toStdString();
  return true;
}

bool evalAddress(const std::string& digits, TargetAddress* out) {
  CExprValue field;
  if (field.ExprValueSetTextWithPrefix(digits.c_str(), "H'") != 0) return ErrorClear(), false;
  *out = brkui::FieldAddress(field);
  return true;
}

}  // namespace

std::string BreakAddressDigits(const TargetAddress& address) {
  CExprValue field;
  field.ExprValueSetPrefixFlag(0);
  field.ExprValueSetAddress(address);
  return field.ExprValueGetText();
}

std::string BreakSymbolText(const TargetAddress& address) {
  std::string text;
  if (DlgEng().VarEngineSymbolText(address, &text) != 0) {
    text.clear();
    ErrorClear();
  }
  return text;
}

std::string BreakAccessText(uint32_t access) {
  char b[32];
  std::snprintf(b, sizeof b, "%4s/%5s", (access & 1) ? "read" : "", (access & 2) ? "write" : "");
  return b;
}

void FillBreakList(BreakCountFn count, BreakGetFn get, QTreeWidget* list) {
  DlgEngine& e = DlgEng();
  const BreakListColumnMap& c = BreakListColumns;
  const int columns = list->columnCount();
  const QSignalBlocker quiet(list);
  list->clear();
  const int n = (e.*count)() & 0xFFFF;
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < n; ++i) {
    UbBreakRecord r{};
    (void)(e.*get)(i, &r);
    auto* item = new QTreeWidgetItem;
    auto set = [&](int column, const std::string& text) {
      if (column >= 0 && column < columns) item->setText(column, QString::fromLocal8Bit(text.c_str()));
    };
    set(0, r.enabled ? "enable" : "disable");
    set(c.address, BreakAddressDigits(r.address));
    if (c.access >= 0) set(c.access, BreakAccessText(r.access));
    if (c.pass >= 0) {
      char b[32];
      std::snprintf(b, sizeof b, "%5d(%5d)", int(r.hitCount[0]), int(r.hitCount[2]));
      set(c.pass, b);
    }
    if (c.kind >= 0) set(c.kind, r.hardware ? "Hard" : "Soft");
    if (c.condition >= 0) set(c.condition, r.conditionLink == 1 ? "Used" : "");
    set(c.symbol, BreakSymbolText(r.address));
    rows.push_back(item);
  }
  list->addTopLevelItems(rows);
}

int GetFirstSelectedRow(QTreeWidget* list, int* index) {
  *index = -1;
  const int n = list->topLevelItemCount();
  for (int i = 0; i < n; ++i)
    if (list->topLevelItem(i)->isSelected()) {
      *index = i;
      break;
    }
  return n;
}

int SelectedRowCount(QTreeWidget* list) {
  int n = 0;
  for (int i = 0; i < list->topLevelItemCount(); ++i) n += list->topLevelItem(i)->isSelected() ? 1 : 0;
  return n;
}

bool ReadSelectedBreakRow(QTreeWidget* list, UbBreakRecord* record) {
  int row = -1;
  GetFirstSelectedRow(list, &row);
  if (row < 0) return false;
  QTreeWidgetItem* item = list->topLevelItem(row);
  const BreakListColumnMap& c = BreakListColumns;
  // The kinds present take the list's columns by position, in this order.
  int column = 0;
  std::string text;
  if (c.state >= 0) {
    if (!cellText(item, column++, &text)) return false;
    record->enabled = text == "enable" ? 1 : 0;
  }
  if (c.address >= 0) {
    if (!cellText(item, column++, &text)) return false;
    TargetAddress a{};
    if (!evalAddress(text, &a)) return false;
    record->address = a;
  }
  if (c.access >= 0 && !cellText(item, column++, &text)) return false;
  if (c.kind >= 0) {
    if (!cellText(item, column++, &text)) return false;
    record->hardware = text == "Soft" ? 0 : 1;
  } else {
    record->hardware = 1;
  }
  if (c.pass >= 0) {
    if (!cellText(item, column++, &text)) return false;
    CExprValueEx pass;
    pass.ExprValueReset(0);
    pass.ExprValueSetRadix(10);
    const std::string digits = text.substr(0, text.find('('));
    if (pass.ExprValueSetText(digits.c_str()) != 0) return ErrorClear(), false;
    record->hitCount[0] = pass.ExprValueGetLowWord();
  } else {
    record->hitCount[0] = 1;
  }
  if (c.symbol >= 0 && !cellText(item, column++, &text)) return false;
  return true;
}

void ApplyToSelectedBreaks(BreakOpFn op, QTreeWidget* list) {
  DlgEngine& e = DlgEng();
  std::vector<TargetAddress> addresses;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list->topLevelItem(i);
    std::string text;
    TargetAddress a{};
    if (item->isSelected() && cellText(item, 1, &text) && evalAddress(text, &a)) addresses.push_back(a);
  }
  for (const TargetAddress& a : addresses) {
    UbBreakRecord r{};
    r.address = a;
    if ((e.*op)(&r.address) != 0) ErrorsShow();
    else if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
  }
}

int GetSelectedBreakAddress(QTreeWidget* list, TargetAddress* address) {
  if (SelectedRowCount(list) != 1) return -1;
  int row = -1;
  GetFirstSelectedRow(list, &row);
  std::string text;
  if (!cellText(list->topLevelItem(row), 1, &text) || !evalAddress(text, address)) return -1;
  return 0;
}
