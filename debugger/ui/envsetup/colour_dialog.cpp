// The colour dialog of the debugger windows: each row's colour where the
// window keeps it (the settings' colour words or the kind's layout record).
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <set>

#include "../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/win_updater.h"
#include "kzdbgui/env_sheet.h"
#include "kzui/services.h"

// Edits the debugger's window colours on a working copy, the colour field of this global table.
// Opening the dialog fills the copy through GetColor, a change touches just the copy and its
// swatch, and OK writes the differing rows back through PutColor and then refreshes the windows.
// Leaving without OK therefore alters no setting. The row number ties it all together: GetColor,
// PutColor, inSettingsWord and the data stored in the list items go by position, so moving or
// inserting a row means changing the row numbers in those methods too.
ColorItem ColorItemTable[kColorItems] = {
    {0, "ｿｰｽｳｨﾝﾄﾞｳｶﾚﾝﾄPC色", ::kWndSource, 0},        {0, "ｿｰｽｳｨﾝﾄﾞｳｽｺｰﾌﾟPC色", ::kWndSource, 1},
    {0, "ﾚｼﾞｽﾀｳｨﾝﾄﾞｳ変更色", kWndRegister, 2},       {0, "ｼﾝﾎﾞﾙｳｨﾝﾄﾞｳ文字色", kWndSymbol, 0},
    {0, "ｼﾝﾎﾞﾙｳｨﾝﾄﾞｳ背景色", kWndSymbol, 1},         {0, "逆ｱｾﾝﾌﾞﾙｳｨﾝﾄﾞｳ文字色", kWndDisasm, 0},
    {0, "逆ｱｾﾝﾌﾞﾙｳｨﾝﾄﾞｳ背景色", kWndDisasm, 1},      {0, "ﾚｼﾞｽﾀｳｨﾝﾄﾞｳ文字色", kWndRegister, 0},
    {0, "ﾚｼﾞｽﾀｳｨﾝﾄﾞｳ背景色", kWndRegister, 1},       {0, "ﾒﾓﾘｳｨﾝﾄﾞｳ文字色", ::kWndMemory, 0},
    {0, "ﾒﾓﾘｳｨﾝﾄﾞｳ背景色", ::kWndMemory, 1},           {0, "ﾒﾓﾘｳｨﾝﾄﾞｳ変更色", ::kWndMemory, 2},
    {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色1", ::kWndMemory, 3},       {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色2", ::kWndMemory, 4},
    {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色3", ::kWndMemory, 5},       {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色4", ::kWndMemory, 6},
    {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色5", ::kWndMemory, 7},       {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色6", ::kWndMemory, 8},
    {0, "ﾒﾓﾘｳｨﾝﾄﾞｳﾏｰｷﾝｸﾞ色7", ::kWndMemory, 9},       {0, "ﾛｰｶﾙｳｨﾝﾄﾞｳ文字色", kWndLocals, 0},
    {0, "ﾛｰｶﾙｳｨﾝﾄﾞｳ背景色", kWndLocals, 1},         {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ文字色", kWndWatch1, 0},
    {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ背景色", kWndWatch1, 1},         {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ文字色", kWndWatch2, 0},
    {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ背景色", kWndWatch2, 1},         {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ文字色", kWndWatch3, 0},
    {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ背景色", kWndWatch3, 1},         {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ文字色", kWndWatch4, 0},
    {0, "ｳｫｯﾁｳｨﾝﾄﾞｳ背景色", kWndWatch4, 1},         {0, "ｺﾏﾝﾄﾞｳｨﾝﾄﾞｳ文字色", kWndCommand, 0},
    {0, "ｺﾏﾝﾄﾞｳｨﾝﾄﾞｳ背景色", kWndCommand, 1},       {0, "ｵﾌﾞｼﾞｪｸﾄｳｨﾝﾄﾞｳ文字色", kWndRtosObjects, 0},
    {0, "ｵﾌﾞｼﾞｪｸﾄｳｨﾝﾄﾞｳ背景色", kWndRtosObjects, 1}, {0, "ﾄﾚｰｽｳｨﾝﾄﾞｳ文字色", kWndTrace, 0},
    {0, "ﾄﾚｰｽｳｨﾝﾄﾞｳ背景色", kWndTrace, 1},           {0, "ﾏﾙﾁﾄﾚｰｽｳｨﾝﾄﾞｳ文字色", 0x100a, 0},
    {0, "ﾏﾙﾁﾄﾚｰｽｳｨﾝﾄﾞｳ背景色", 0x100a, 1},          {0, "ｶﾊﾞﾚｯｼﾞｳｨﾝﾄﾞｳ文字色", kWndCoverage, 0},
    {0, "ｶﾊﾞﾚｯｼﾞｳｨﾝﾄﾞｳ背景色", kWndCoverage, 1},     {0, "ﾊﾟﾌｫｰﾏﾝｽｳｨﾝﾄﾞｳ文字色", kWndPerformance, 0},
    {0, "ﾊﾟﾌｫｰﾏﾝｽｳｨﾝﾄﾞｳ背景色", kWndPerformance, 1}, {0, "ｿｰｽｳｨﾝﾄﾞｳ文字色", ::kWndSource, 0},
    {0, "ｿｰｽｳｨﾝﾄﾞｳ背景色", ::kWndSource, 1},           {0, "ﾀｰﾐﾅﾙｳｨﾝﾄﾞｳ文字色", kWndTerminal, 0},
    {0, "ﾀｰﾐﾅﾙｳｨﾝﾄﾞｳ背景色", kWndTerminal, 1},       {0, "ﾘｱﾙﾀｲﾑﾒﾓﾘｳｨﾝﾄﾞｳ文字色", kWndRealtimeMemory, 0},
    {0, "ﾘｱﾙﾀｲﾑﾒﾓﾘｳｨﾝﾄﾞｳ背景色", kWndRealtimeMemory, 1},
    {0, "ﾘｱﾙﾀｲﾑﾒﾓﾘｳｨﾝﾄﾞｳ変更色", kWndRealtimeMemory, 2},
    {0, "ﾘｱﾙﾀｲﾑﾒﾓﾘｳｨﾝﾄﾞｳ無効色", kWndRealtimeMemory, 3},
};

namespace {

// Rows 0-2, 11-18, 47 and 48 keep their colour in a settings word; the
// others in item 0 or 1 of their kind's layout record.
bool inSettingsWord(int row) { return row <= 2 || (row >= 11 && row <= 18) || row >= 47; }

// Colours are packed with red in the low byte, then green, then blue: 0x0000FF gives red and
// 0xFF0000 blue.
QIcon swatch(uint32_t c) {
  QPixmap p(32, 14);
  p.fill(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  // With the default one-pixel pen the outline reaches one pixel past the given width and height,
  // so 31 by 13 frames the 32 by 14 pixmap exactly. The temporary painter ends with this
  // statement, before the icon is made from the pixmap.
  QPainter(&p).drawRect(0, 0, 31, 13);
  return QIcon(p);
}

}  // namespace

// Reads the live setting, not the table's copy. Without a core or for a row out of range it
// answers 0, which a caller can't tell from black.
uint32_t CColorSetDlg::GetColor(int row) {
  CDebCore* core = GetDebCore();
  if (!core || row < 0 || row >= kColorItems) return 0;
  CDebSetting& s = core->debSetting;
  // The numbered cases must win over the table lookup: rows 0 and 41 both carry the source kind
  // with item 0, yet row 0 is the PC colour word and row 41 the layout record's text colour.
  switch (row) {
    case 0: return s.srcPcColor;
    case 1: return s.srcScopeColor;
    case 2: return s.regChangeColor;
    case 11: return s.memChangeColor;
    case 47: return core->envSetting.GetRmemChangeColor();
    case 48: return core->envSetting.GetRmemInvalidColor();
    default:
      // Row 12 is mark 0 and row 18 mark 6; row 15, for example, reads memMarkColors[3].
      if (row >= 12 && row <= 18) return s.memMarkColors[row - 12];
      return s.GetWndInfo(ColorItemTable[row].kind, ColorItemTable[row].item);
  }
}

// Mirror of GetColor; both must send a row to the same place, or on_ok would compare against one
// setting and write another.
void CColorSetDlg::PutColor(int row, uint32_t c) {
  CDebCore* core = GetDebCore();
  if (!core || row < 0 || row >= kColorItems) return;
  CDebSetting& s = core->debSetting;
  switch (row) {
    case 0: s.srcPcColor = c; break;
    case 1: s.srcScopeColor = c; break;
    case 2: s.regChangeColor = c; break;
    case 11: s.memChangeColor = c; break;
    case 47: core->envSetting.SetRmemChangeColor(c); break;
    case 48: core->envSetting.SetRmemInvalidColor(c); break;
    default:
      if (row >= 12 && row <= 18) s.memMarkColors[row - 12] = c;
      else s.SetWndInfo(ColorItemTable[row].kind, c, ColorItemTable[row].item);
  }
}

CColorSetDlg::CColorSetDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2252);
  setWindowTitle(brkui::text("色変更"));
}

void CColorSetDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_pList = brkui::with(new QListWidget(this), 3539);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setMinimumSize(320, 300);
  row->addWidget(m_pList, 1);
  auto* side = new QVBoxLayout;
  auto* change = brkui::button(this, 3540, "変更(&M)...");
  side->addWidget(change);
  side->addStretch(1);
  row->addLayout(side);
  v->addLayout(row, 1);
  DebOkCancelRow(this, v);
  connect(change, &QPushButton::clicked, this, [this] { OnChange(); });
}

// Takes a position in the list, not a table row; the row comes from the item's data.
void CColorSetDlg::showRow(int index) {
  QListWidgetItem* item = m_pList->item(index);
  const int row = item->data(Qt::UserRole).toInt();
  item->setIcon(swatch(ColorItemTable[row].colour));
}

bool CColorSetDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  uint32_t ext = 0;
  // Rows 47 and 48 are offered only when the check succeeds and reports a nonzero value. m_rows
  // also bounds the loop in on_ok, so rows not listed are never written.
  m_rows = DlgEng().PqdiKZEnvCheckExtTraceW(&ext) == 0 && ext != 0 ? 49 : 47;
  for (int row = 0; row < m_rows; ++row) {
    // The table outlives the dialog, so this reload also drops edits left by an earlier cancelled
    // run.
    ColorItemTable[row].colour = GetColor(row);
    auto* item = new QListWidgetItem(brkui::text(ColorItemTable[row].name), m_pList);
    item->setData(Qt::UserRole, row);
    showRow(m_pList->count() - 1);
  }
  return true;
}

void CColorSetDlg::OnChange() {
  const int index = m_pList->currentRow();
  // A list widget can keep a current row with nothing selected, so both are tested.
  if (index < 0 || m_pList->selectedItems().isEmpty()) return;
  if (const auto chosen = kzui::common_dialogs().choose_colour(this, 0)) {
    ColorItemTable[m_pList->item(index)->data(Qt::UserRole).toInt()].colour = *chosen;
    showRow(index);
  }
}

void CColorSetDlg::on_ok() {
  // A set, so that a kind shared by several rows, such as memory with rows 9 to 18, is refreshed
  // once.
  std::set<uint32_t> flagged;
  for (int row = 0; row < m_rows; ++row) {
    const ColorItem& c = ColorItemTable[row];
    if (c.colour != GetColor(row)) PutColor(row, c.colour);
    // Refreshed whether changed or not.
    const bool onceAtEnd = inSettingsWord(row) || c.kind == ::kWndSource || c.kind == kWndRegister || c.kind == ::kWndMemory;
    if (onceAtEnd) flagged.insert(row >= 47 ? uint32_t(kWndRealtimeMemory) : c.kind);
    else DlgEng().WinMgrRefreshKind(c.kind);
  }
  // Runs after the loop so that the source window, fed by rows 0, 1, 41 and 42, is refreshed with
  // all four already stored.
  for (uint32_t kind : flagged) DlgEng().WinMgrRefreshKind(kind);
  end_dialog(kzui::kIdOk);
}
