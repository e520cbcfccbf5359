// The simulator's memory map dialog: the map read whole, an area set or
// its range cleared, the selected areas removed, the defaults restored.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include <cstring>

#include "../breaks/break_controls.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/value_exchange.h"
#include "run/memory.h"

CMapSetDlg::CMapSetDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2253);
  setWindowTitle(brkui::text("ﾏｯﾌﾟ設定"));
  m_start.ExprValueReset(1);
  m_end.ExprValueReset(1);
}

void CMapSetDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* fields = new QGridLayout;
  fields->addWidget(brkui::label(this, 3541, "開始ｱﾄﾞﾚｽ(&A):"), 0, 0);
  fields->addWidget(brkui::edit(this, 3542), 0, 1);
  fields->addWidget(brkui::label(this, 3543, "終了ｱﾄﾞﾚｽ(&E):"), 1, 0);
  fields->addWidget(brkui::edit(this, 3544), 1, 1);
  top->addLayout(fields, 1);
  auto* attr = brkui::group(this, 3545, "属性");
  auto* av = new QVBoxLayout(attr);
  av->addWidget(brkui::check(attr, 3546, "ﾘｰﾄﾞ(&R)"));
  av->addWidget(brkui::check(attr, 3547, "ﾗｲﾄ(&W)"));
  av->addWidget(brkui::check(attr, 3548, "ｺｰﾄﾞ(&C)"));
  top->addWidget(attr);
  auto* side = new QVBoxLayout;
  side->addWidget(brkui::button(this, 3549, "追加(&P)"));
  side->addWidget(brkui::button(this, 3591, "ﾘｾｯﾄ(&S)"));
  side->addStretch(1);
  top->addLayout(side);
  v->addLayout(top);
  auto* box = brkui::group(this, 3550, "ﾏｯﾌﾟ領域(&L)");
  auto* bg = new QGridLayout(box);
  auto* head = brkui::label(box, 3551, "ｱﾄﾞﾚｽ範囲             属性");
  head->setFont(QFont("Monospace"));
  bg->addWidget(head, 0, 0);
  m_pList = brkui::with(new QListWidget(box), 3552);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setFont(QFont("Monospace"));
  m_pList->setMinimumWidth(360);
  bg->addWidget(m_pList, 1, 0);
  auto* bside = new QVBoxLayout;
  bside->addWidget(brkui::button(box, 3553, "削除(&D)"));
  bside->addStretch(1);
  bg->addLayout(bside, 1, 1);
  v->addWidget(box, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* close = brkui::button(this, 2, "閉じる");
  row->addWidget(close);
  v->addLayout(row);
  connect(close, &QPushButton::clicked, this, [this] { end_dialog(kzui::kIdCancel); });
  connect(kzui::find_control_as<QPushButton>(this, 3549), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(kzui::find_control_as<QPushButton>(this, 3553), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(kzui::find_control_as<QPushButton>(this, 3591), &QPushButton::clicked, this, [this] { OnReset(); });
  for (int id : {3542, 3544})
    connect(kzui::find_control_as<QLineEdit>(this, id), &QLineEdit::textEdited, this, [this] { OnEdit(); });
  for (int id : {3546, 3547, 3548})
    connect(kzui::find_control_as<QCheckBox>(this, id), &QCheckBox::clicked, this, [this] { OnEdit(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { OnListSelChange(); });
}

bool CMapSetDlg::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_check(dx, 3546, m_read);
  kzui::ddx_check(dx, 3547, m_write);
  kzui::ddx_check(dx, 3548, m_code);
  if (dx.failed()) return false;
  CDataExchange cx{this, save};
  if (!DDX_ValueField(cx, 3542, m_start) || cx.failed) return false;
  return DDX_ValueField(cx, 3544, m_end) && !cx.failed;
}

void CMapSetDlg::setDefaultButton(bool add) {
  auto* a = kzui::find_control_as<QPushButton>(this, 3549);
  a->setDefault(add);
  kzui::find_control_as<QPushButton>(this, 2)->setDefault(!add);
}

void CMapSetDlg::showArea(const UmMapArea& a) {
  m_start.ExprValueSetAddress(a.start);
  m_end.ExprValueSetWord(a.end);
  m_start.empty = m_end.empty = 0;
  m_read = (a.attribute & 1) ? 1 : 0;
  m_write = (a.attribute & 2) ? 1 : 0;
  m_code = (a.attribute & 4) ? 1 : 0;
}

bool CMapSetDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  if (RefreshList()) ErrorsShow();
  Exchange(false);
  return true;
}

bool CMapSetDlg::RefreshList() {
  m_areas.clear();
  m_pList->clear();
  const bool failed = DlgEng().umReadMapArea(&m_areas) != 0;
  if (failed) {
    ErrorClear();
    m_areas.clear();
  }
  // The engine's rows, as SHOW MAP lists them (its attribute words in
  // either language).
  for (const UmMapArea& a : m_areas) {
    char line[2048];
    umFormatMapArea(&a, line, sizeof line);
    m_pList->addItem(QString::fromUtf8(line));
  }
  if (!m_areas.empty()) {
    QSignalBlocker quiet(m_pList);
    m_pList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    showArea(m_areas.front());
  } else {
    m_read = m_write = m_code = 0;
  }
  brkui::enable(kzui::find_control(this, 3549), false);
  brkui::enable(kzui::find_control(this, 3553), false);
  setDefaultButton(false);
  return failed;
}

void CMapSetDlg::OnEdit() {
  brkui::enable(kzui::find_control(this, 3549), true);
  setDefaultButton(true);
}

void CMapSetDlg::OnListSelChange() {
  brkui::enable(kzui::find_control(this, 3553), !m_pList->selectedItems().isEmpty());
  const int row = m_pList->currentRow();
  if (row >= 0 && row < int(m_areas.size())) showArea(m_areas[size_t(row)]);
  brkui::enable(kzui::find_control(this, 3549), false);
  Exchange(false);
  setDefaultButton(false);
}

void CMapSetDlg::OnAdd() {
  if (!Exchange(true)) return;
  UmMapArea a{};
  a.start = brkui::FieldAddress(m_start);
  a.end = m_end.ExprValueGetAddress().offset;
  a.attribute = uint32_t(m_read ? 1 : 0) | uint32_t(m_write ? 2 : 0) | uint32_t(m_code ? 4 : 0);
  DlgEngine& e = DlgEng();
  // No attribute: the range leaves the map.
  const int r = a.attribute != 0 ? e.umSetMapArea(&a) : e.umClearMapArea(0, &a);
  if (r != 0) {
    ErrorsShow();
    return;
  }
  if (RefreshList()) ErrorsShow();
  Exchange(false);
  brkui::updateWindows();
}

void CMapSetDlg::OnDelete() {
  std::vector<int> rows;
  for (int i = 0; i < m_pList->count(); ++i)
    if (m_pList->item(i)->isSelected()) rows.push_back(i);
  if (rows.empty()) return;
  DlgEngine& e = DlgEng();
  if (int(rows.size()) == m_pList->count()) {
    if (e.umClearMapArea(1, nullptr) != 0) ErrorsShow();
  } else {
    // Copies: the list is read again only afterwards.
    const std::vector<UmMapArea> areas = m_areas;
    for (int row : rows) {
      UmMapArea a = areas[size_t(row)];
      if (e.umClearMapArea(0, &a) != 0) {
        ErrorsShow();
        break;
      }
    }
  }
  if (RefreshList()) ErrorsShow();
  Exchange(false);
  brkui::updateWindows();
}

void CMapSetDlg::OnReset() {
  if (CoreUi().messageBox(CoreString(8309), kBoxYesNo, 0) != kAnswerYes) return;
  DlgEngine& e = DlgEng();
  if (e.umClearMapArea(1, nullptr) != 0) ErrorsShow();
  for (int list = 0; list < 3; ++list) {
    const uint32_t n = e.EnvGetItemWord(list);
    for (uint32_t i = 0; i < n; ++i) {
      UmMapArea a{};
      if (e.EnvGetItemBlock(i, &a, list) != 0) continue;
      if (e.umSetMapArea(&a) != 0) ErrorsShow();
    }
  }
  if (RefreshList()) ErrorsShow();
  Exchange(false);
  brkui::updateWindows();
}
