// The target's memory-area pages of the environment sheet: the access-size
// areas (each change reaches the target at once) and the inaccessible
// areas (a private copy kept sorted and free of overlaps, written whole on
// Apply).
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

#include "../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

// Pushed for a reversed range, for a merge that outgrows the page's table and for surplus areas
// from the target.
constexpr uint16_t kErrBadAddress = 13;
// The two attributes the check box can write. An attribute read from the target that is neither
// shows as unchecked and is kept until the box is changed.
constexpr uint32_t kAreaOn = 0, kAreaOff = 7;

// An address-mode field's text of an offset ("H'00001000").
std::string areaText(uint32_t offset) {
  // A throwaway value field does the formatting, so list rows and edit fields show addresses the
  // same way.
  CValueField f;
  f.ExprValueReset(1);
  TargetAddress a{};
  a.offset = offset;
  f.ExprValueSetAddress(a);
  return f.ExprValueGetText();
}

QString areaLine(const PqdiRange& r) {
  return QString::fromStdString(areaText(r.start.offset) + " .. " + areaText(r.end));
}

// Whole start records in order: offset, then the bit words.
int compareStart(const TargetAddress& a, const TargetAddress& b) {
  // Returns -1, 0 or 1. The bit words matter only at equal offsets: at 0x1000, a start with isBit
  // 0 sorts before one with isBit 1.
  if (a.offset != b.offset) return a.offset < b.offset ? -1 : 1;
  if (a.isBit != b.isBit) return a.isBit < b.isBit ? -1 : 1;
  if (a.bit != b.bit) return a.bit < b.bit ? -1 : 1;
  return 0;
}

// Writes plain text past the value fields, for pages with no area to show; a missing edit is
// ignored.
void setFieldText(QWidget* page, int id, const char* text) {
  if (QLineEdit* e = ExchangeEdit(page, uint32_t(id))) e->setText(QString::fromUtf8(text));
}

QGridLayout* areaFields(QWidget* page, int first) {
  auto* grid = new QGridLayout;
  // Labels take first and first + 2, the edits first + 1 and first + 3. For 3814 the edits are
  // 3815 and 3817, the ids Exchange reads.
  grid->addWidget(brkui::label(page, first, "開始ｱﾄﾞﾚｽ(&S):"), 0, 0);
  grid->addWidget(brkui::edit(page, first + 1), 0, 1);
  grid->addWidget(brkui::label(page, first + 2, "終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  grid->addWidget(brkui::edit(page, first + 3), 1, 1);
  for (int id : {first + 1, first + 3}) kzui::find_control(page, id)->setFont(QFont("Monospace"));
  return grid;
}

// The common layout of both pages: the fields (and what extra adds to
// them) beside Add and Delete, the list below; connected to the handlers.
template <class Page>
QListWidget* areaPageLayout(Page* page, int fieldsId, int listLabelId, int addId,
                            const std::function<void(QGridLayout*)>& extra) {
  // Ids follow by offset: Delete is addId + 1 and the list is listLabelId + 1. So 3822 gives
  // Delete 3823, which the handlers enable and disable by number.
  auto* v = new QVBoxLayout(page);
  auto* grid = areaFields(page, fieldsId);
  // This runs after the two address rows exist, so the access-size page can put its combo in row
  // 2. An empty function adds nothing.
  if (extra) extra(grid);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(brkui::button(page, addId, "追加(&A)"));
  buttons->addWidget(brkui::button(page, addId + 1, "削除(&D)"));
  buttons->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(grid, 1);
  top->addLayout(buttons);
  v->addLayout(top);
  v->addWidget(brkui::label(page, listLabelId, "一覧(&L):"));
  auto* list = brkui::with(new QListWidget(page), listLabelId + 1);
  list->setFont(QFont("Monospace"));
  v->addWidget(list, 1);
  QObject::connect(kzui::find_control_as<QPushButton>(page, addId), &QPushButton::clicked, page, [page] { page->OnAdd(); });
  QObject::connect(kzui::find_control_as<QPushButton>(page, addId + 1), &QPushButton::clicked, page,
                   [page] { page->OnDelete(); });
  return list;
}

// The row the user picked: the first selected one, else the caret's.
int areaPickedRow(QListWidget* list) {
  // The result is -1 when nothing is selected and there is no current row, so callers must check
  // for that.
  const QList<QListWidgetItem*> picked = list->selectedItems();
  return picked.isEmpty() ? list->currentRow() : list->row(picked.front());
}

}  // namespace

// ---- Access size ----

CSetupEnvAccPage::CSetupEnvAccPage() : CSetupEnvPage(8243, 2279) {
  m_start.ExprValueReset(1);
  m_end.ExprValueReset(1);
}

void CSetupEnvAccPage::build() {
  m_pList = areaPageLayout(this, 3814, 3820, 3822, [this](QGridLayout* grid) {
    grid->addWidget(brkui::label(this, 3818, "ｱｸｾｽｻｲｽﾞ(&C):"), 2, 0);
    grid->addWidget(brkui::combo(this, 3819), 2, 1);
  });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelect(); });
}

// Covers just the two addresses; the size combo is read and set directly. A refused start stops it
// before the end field is read.
bool CSetupEnvAccPage::Exchange(bool save) {
  CDataExchange cx{this, save};
  return DDX_ExprValue(cx, 3815, m_start) && !cx.failed && DDX_ExprValue(cx, 3817, m_end) && !cx.failed;
}

bool CSetupEnvAccPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  m_names.clear();
  // The ids form a chain that starts from 0 and ends with 0. A name's position here is both its
  // combo index and the size value exchanged with the target, so the order must not be changed.
  for (uint32_t id = GetNextAccessSizeNameId(0); id != 0; id = GetNextAccessSizeNameId(id)) m_names.push_back(id);
  auto* c = kzui::find_control_as<QComboBox>(this, 3819);
  c->clear();
  for (uint32_t id : m_names) c->addItem(brkui::str(id));
  RefreshAreaList(true, 0);
  // Delete stays off until OnListSelect sees a picked row.
  brkui::enable(kzui::find_control(this, 3823), false);
  return true;
}

// Walks all of the target's areas each time. With refill it rebuilds the list; without, it only
// loads the wanted area into the fields and so keeps the selection.
void CSetupEnvAccPage::RefreshAreaList(bool refill, int wanted) {
  DlgEngine& e = DlgEng();
  // Clearing and filling would otherwise emit selection changes and call back in here through
  // OnListSelect.
  const QSignalBlocker quiet(m_pList);
  if (refill) m_pList->clear();
  PqdiRange kept{};
  uint32_t keptSize = 0;
  int n = 0;
  PqdiRange r{};
  // Here nonzero means an entry was found, and the first 0 ends the walk. The range and size are
  // zeroed before each read so nothing carries over from the entry before.
  for (uint32_t size = 0; e.ueGetAccessBusWidth2(n, &r, &size) != 0; ++n, r = PqdiRange{}, size = 0) {
    // A size with no matching name gives a row without one; further down the combo falls back to
    // index 0.
    const QString name = size < m_names.size() ? brkui::str(m_names[size]) : QString();
    if (refill) m_pList->addItem(areaLine(r) + "    " + name);
    // The wanted entry wins over entry 0.
    if (n == wanted || n == 0) kept = r, keptSize = size;
  }
  auto* c = kzui::find_control_as<QComboBox>(this, 3819);
  if (n == 0) {
    setFieldText(this, 3815, "0");
    setFieldText(this, 3817, "0");
    c->setCurrentIndex(0);
    return;
  }
  m_start.ExprValueSetAddress(kept.start);
  // A range keeps its end as a bare offset, so it is wrapped in an address before the field can
  // take it.
  TargetAddress end{};
  end.offset = kept.end;
  m_end.ExprValueSetAddress(end);
  c->setCurrentIndex(keptSize < m_names.size() ? int(keptSize) : 0);
  Exchange(false);
}

void CSetupEnvAccPage::OnAdd() {
  if (Exchange(true)) {
    PqdiRange r{};
    r.start = brkui::FieldAddress(m_start);
    r.end = m_end.ExprValueGetAddress().offset;
    // A combo with no selection gives -1, which is sent as size 0.
    const int size = kzui::find_control_as<QComboBox>(this, 3819)->currentIndex();
    if (DlgEng().ueSetAccessBusWidth2(&r, uint32_t(size < 0 ? 0 : size)) != 0) ErrorsShow();
    // The list is read again even after a refusal, so it shows what the target really holds.
    RefreshAreaList(true, 0);
  }
  brkui::enable(kzui::find_control(this, 3823), false);
}

void CSetupEnvAccPage::OnDelete() {
  const int row = areaPickedRow(m_pList);
  // The list is filled in the target's order, so the row number is also the index of the area to
  // clear. Nothing is cleared while an address field is refused.
  if (Exchange(true) && row >= 0) {
    DlgEng().ueClearAccessBusWidth2(row);
    RefreshAreaList(true, 0);
  }
  brkui::enable(kzui::find_control(this, 3823), false);
}

void CSetupEnvAccPage::OnListSelect() {
  const int row = areaPickedRow(m_pList);
  if (row < 0) return;
  RefreshAreaList(false, row);
  brkui::enable(kzui::find_control(this, 3823), true);
}

bool CSetupEnvAccPage::on_apply() { return kzui::PropertyPage::on_apply(); }

// ---- Inaccessible areas ----

CSetupEnvInAccPage::CSetupEnvInAccPage() : CSetupEnvPage(8262, 2190) {
  m_start.ExprValueReset(1);
  m_end.ExprValueReset(1);
}

// Inserts an area into the sorted list, the new one winning wherever it overlaps. Overlapped areas
// with the same attribute are joined to it; those with another are cut back. Adding 1800-27FF to
// 1000-1FFF gives 1000-27FF for equal attributes, else 1000-17FF and 1800-27FF. The result is
// built aside, so an error leaves the members unchanged.
int CSetupEnvInAccPage::MergeArea(const PqdiRange& area, uint32_t attribute) {
  if (area.start.offset > area.end) return ErrorPush(kErrBadAddress), kErrBadAddress;
  if (m_count == 0) {
    m_areas[0] = area, m_attributes[0] = attribute, m_count = 1;
    return 0;
  }
  std::vector<PqdiRange> out;
  std::vector<uint32_t> attrs;
  auto add = [&](const PqdiRange& r, uint32_t a) { out.push_back(r), attrs.push_back(a); };
  // The areas wholly before the new one.
  int j = 0;
  // Areas that merely touch are not joined: one ending at 0FFF counts as wholly before a new start
  // of 1000.
  for (; j < m_count && m_areas[j].end < area.start.offset; ++j) add(m_areas[j], m_attributes[j]);
  // The last area that starts at or before the new end.
  int k = -1;
  // Stopping at the first later start relies on the sorted order. If nothing overlaps, k ends
  // below j and the new area just goes in between.
  for (int i = 0; i < m_count && m_areas[i].start.offset <= area.end; ++i) k = i;
  PqdiRange merged = area;
  uint32_t mergedAttr = attribute;
  // Area j reaches into the new one from the left: it either lends its start to the merged area or
  // keeps only the part before it.
  if (j < m_count && compareStart(area.start, m_areas[j].start) > 0) {
    if (m_attributes[j] == attribute) {
      merged.start = m_areas[j].start;
    } else {
      PqdiRange cut = m_areas[j];
      cut.end = area.start.offset - 1;
      add(cut, m_attributes[j]);
    }
  }
  // Area k sticks out on the right. With another attribute its tail becomes an area of its own:
  // adding 2000-2FFF inside 1000-3FFF leaves 1000-1FFF, 2000-2FFF and 3000-3FFF. The + 1 can't
  // overflow, since k ends beyond the new end.
  if (k >= 0 && m_areas[k].end > area.end) {
    if (m_attributes[k] == attribute) {
      merged.end = m_areas[k].end;
    } else {
      add(merged, attribute);
      merged.start.offset = area.end + 1;
      merged.end = m_areas[k].end;
      mergedAttr = m_attributes[k];
    }
  }
  add(merged, mergedAttr);
  // Copying goes on after k, so areas the new one covers completely are dropped.
  for (int i = k + 1; i < m_count; ++i) add(m_areas[i], m_attributes[i]);
  // A split can raise the count by two, so 15 areas could become 17 and be refused. The check
  // comes before the members are written.
  if (out.size() > size_t(kMaxAreas)) return ErrorPush(kErrBadAddress), kErrBadAddress;
  m_count = int(out.size());
  for (int i = 0; i < m_count; ++i) m_areas[i] = out[size_t(i)], m_attributes[i] = attrs[size_t(i)];
  return 0;
}

// Closes the gap by shifting both arrays together, which keeps the sorted order and each area's
// attribute. An index out of range is ignored.
void CSetupEnvInAccPage::RemoveAreaAt(int index) {
  if (index < 0 || index >= m_count) return;
  for (int i = index; i + 1 < m_count; ++i) m_areas[i] = m_areas[i + 1], m_attributes[i] = m_attributes[i + 1];
  --m_count;
}

void CSetupEnvInAccPage::build() {
  m_pList = areaPageLayout(this, 5044, 5048, 5050, nullptr);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelect(); });
  connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // Qt also emits itemChanged when code sets a check state; m_filling marks those changes so
    // that only the user's reach OnCheckChange.
    if (!m_filling) OnCheckChange(m_pList->row(item));
  });
  // While a field has the focus Add is the default button, else OK.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // The focus signal is application-wide, so it is ignored while this page is hidden; otherwise
    // the page would change the default button under another one.
    if (!isVisible()) return;
    const bool field = now && (now == ExchangeEdit(this, 5045) || now == ExchangeEdit(this, 5047));
    if (auto* add = kzui::find_control_as<QPushButton>(this, 5050)) add->setDefault(field);
    if (sheet())
      if (QPushButton* ok = sheet()->button(kzui::kIdOk)) ok->setDefault(!field);
  });
}

bool CSetupEnvInAccPage::Exchange(bool save) {
  CDataExchange cx{this, save};
  return DDX_ExprValue(cx, 5045, m_start) && !cx.failed && DDX_ExprValue(cx, 5047, m_end) && !cx.failed;
}

bool CSetupEnvInAccPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  m_count = 0;
  PqdiRange r{};
  uint32_t attribute = 0;
  // As on the other page, nonzero means an area was read. The count is checked before storing, so
  // the arrays can't be overrun.
  for (int n = 0; e.ueGetInaccessibleArea(n, &r, &attribute) != 0; ++n) {
    // The page holds 16: more from the target are dropped, and said so.
    if (m_count == kMaxAreas) {
      ErrorPush(kErrBadAddress);
      ErrorsShow();
      break;
    }
    m_areas[m_count] = r, m_attributes[m_count] = attribute, ++m_count;
    r = PqdiRange{}, attribute = 0;
  }
  RefreshAreaList(true, 0);
  brkui::enable(kzui::find_control(this, 5051), false);
  return true;
}

void CSetupEnvInAccPage::RefreshAreaList(bool refill, int wanted) {
  if (refill) {
    m_filling = true;
    // The blocker silences the list only inside this block; the fields are filled after it is
    // released.
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    for (int i = 0; i < m_count; ++i) {
      auto* item = new QListWidgetItem(areaLine(m_areas[i]), m_pList);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(m_attributes[i] == kAreaOn ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
  }
  if (m_count == 0) {
    setFieldText(this, 5045, "0");
    setFieldText(this, 5047, "0");
    return;
  }
  // A wanted index outside the list falls back to area 0.
  const int at = wanted >= 0 && wanted < m_count ? wanted : 0;
  m_start.ExprValueSetAddress(m_areas[at].start);
  TargetAddress end{};
  end.offset = m_areas[at].end;
  m_end.ExprValueSetAddress(end);
  Exchange(false);
}

void CSetupEnvInAccPage::OnAdd() {
  brkui::enable(kzui::find_control(this, 5051), false);
  if (!Exchange(true)) return;
  PqdiRange r{};
  r.start = brkui::FieldAddress(m_start);
  r.end = m_end.ExprValueGetAddress().offset;
  // A new area is always entered as checked, so it also takes over the parts of unchecked areas it
  // overlaps.
  if (MergeArea(r, kAreaOn) != 0) {
    ErrorsShow();
    return;
  }
  RefreshAreaList(true, 0);
  // Only the page's copy has changed so far; this marks the page as having something to apply.
  set_modified();
}

void CSetupEnvInAccPage::OnDelete() {
  std::vector<int> rows;
  for (QListWidgetItem* item : m_pList->selectedItems()) rows.push_back(m_pList->row(item));
  if (rows.empty()) return;
  // Rows are removed from the highest down so the remaining numbers stay right. For rows 1 and 3,
  // removing 1 first would move old row 4 to 3 and delete the wrong area.
  std::sort(rows.rbegin(), rows.rend());
  for (int row : rows) RemoveAreaAt(row);
  RefreshAreaList(true, 0);
  if (sheet())
    if (QPushButton* ok = sheet()->button(kzui::kIdOk)) ok->setDefault(true), ok->setFocus();
  brkui::enable(kzui::find_control(this, 5051), false);
  set_modified();
}

void CSetupEnvInAccPage::OnCheckChange(int row) {
  // The row whose box changed and every selected row take its state.
  QListWidgetItem* changed = m_pList->item(row);
  if (!changed) return;
  const uint32_t attribute = changed->checkState() == Qt::Checked ? kAreaOn : kAreaOff;
  // The changed row is listed twice if it is also selected, which merely sets the same state
  // again.
  std::vector<int> rows{row};
  for (QListWidgetItem* item : m_pList->selectedItems()) rows.push_back(m_pList->row(item));
  // setCheckState below emits itemChanged for the other rows; the flag keeps that from starting
  // this handler again.
  m_filling = true;
  for (int r : rows) {
    if (r < 0 || r >= m_count) continue;
    m_attributes[r] = attribute;
    m_pList->item(r)->setCheckState(changed->checkState());
  }
  m_filling = false;
  set_modified();
}

void CSetupEnvInAccPage::OnListSelect() {
  const bool any = !m_pList->selectedItems().isEmpty();
  // Without a refill the selection survives. With several rows selected, the fields show the first
  // one the list reports.
  if (any) RefreshAreaList(false, areaPickedRow(m_pList));
  brkui::enable(kzui::find_control(this, 5051), any);
}

bool CSetupEnvInAccPage::on_apply() {
  DlgEngine& e = DlgEng();
  // The target's areas are reset first and the page's list is then written in full, so areas
  // deleted here don't remain there.
  e.ueInitInaccessibleAreas();
  // Every area is tried; each refusal is shown.
  for (int i = 0; i < m_count; ++i)
    if (e.ueSetInaccessibleArea(&m_areas[i], m_attributes[i]) != 0) ErrorsShow();
  // The windows are redrawn only when this call reports something other than 0.
  if (e.PqdiChangeInfGetMemoryW() != 0) brkui::updateWindows();
  return kzui::PropertyPage::on_apply();
}
