// The performance settings sheet and its two pages (see the header).
#include "kzdbgui/pfm_sheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "../../breaks/break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/dlg_engine.h"
#include "kzdbgui/pfm_dlgs.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"

namespace {

constexpr uint16_t kPfmErrParameter = 6;
constexpr uint32_t kPfmStrCode = 9070, kPfmStrData = 9310;
constexpr int kPfmList = 4172;
// The words of a defined event record.
enum : int {
  kEvNumber = 1, kEvEnabled = 2, kEvAddressSet = 3, kEvMaskSet = 4, kEvAddress = 5, kEvMask = 8, kEvDataSet = 9,
  kEvDataMaskSet = 10, kEvData = 11, kEvDataMask = 14, kEvCompare = 17, kEvNot = 18, kEvAccessSet = 20,
  kEvAccess = 21, kEvSize = 22, kEvPass = 25,
};
using EventRecord = std::array<uint32_t, kDlgEventWords>;

QAbstractButton* pfmSheetButton(QWidget* p, int id) { return kzui::find_control_as<QAbstractButton>(p, id); }
QTreeWidget* pfmList(QWidget* p) { return kzui::find_control_as<QTreeWidget>(p, kPfmList); }
TargetAddress sideAddress(const AnlEventCondition& c) { return c.kind == 2 ? c.dataAddress : c.codeAddress; }

}  // namespace

// ---- The buffer-full page ----

CAnlPfmBufFullPage::CAnlPfmBufFullPage() : kzui::PropertyPage(brkui::text("ﾓｰﾄﾞ設定")) {
  kzui::set_control_id(this, 2332);
}

void CAnlPfmBufFullPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioPair(this, 4376, "ﾊﾞｯﾌｧﾌﾙﾌﾞﾚｰｸ", 4377, "ﾌﾞﾚｰｸする(&B)", "ﾌﾞﾚｰｸしない(&N)"));
  v->addStretch(1);
}

bool CAnlPfmBufFullPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  m_breakChoice = PfmReadBreakChoice();
  PfmShowBreakChoice(this, 4377, m_breakChoice);
  return true;
}

bool CAnlPfmBufFullPage::on_apply() {
  m_breakChoice = PfmTakeBreakChoice(this, 4377);
  PfmSendBreakChoice(m_breakChoice);
  return kzui::PropertyPage::on_apply();
}

// ---- The area page ----

CAnlPfmXICEP2Page::CAnlPfmXICEP2Page() : kzui::PropertyPage(brkui::text("区間指定")) {
  kzui::set_control_id(this, 2327);
  for (CValueField* f : {&m_startAddress, &m_endAddress}) f->allowEmpty = 1, f->ExprValueSetEmpty(1);
  for (int i = 0; i < 4; ++i) m_areas[i].area = i;
}

int CAnlPfmXICEP2Page::AreaCount() const { return std::clamp(DlgEng().utGetExtCodeEventMax() / 2, 0, 4); }

void CAnlPfmXICEP2Page::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = brkui::group(this, 4154, "区間指定");
  auto* gv = new QVBoxLayout(g);
  auto* areaRow = new QHBoxLayout;
  areaRow->addWidget(brkui::label(g, 4155, "AREA(&A):"));
  auto* area = brkui::combo(g, 4156);
  areaRow->addWidget(area, 1);
  gv->addLayout(areaRow);
  auto side = [&](int group, const char* title, int first) {
    auto* s = brkui::group(g, group, title);
    auto* h = new QHBoxLayout(s);
    h->addWidget(brkui::combo(s, first));
    QLineEdit* address = brkui::edit(s, first + 1);
    address->setMinimumWidth(address->fontMetrics().horizontalAdvance(QStringLiteral("H'00000000")) + 16);
    h->addWidget(address, 1);
    auto* more = brkui::button(s, first + 2, "...");
    more->setMaximumWidth(32);
    h->addWidget(more);
    gv->addWidget(s);
  };
  side(4157, "START(&R)", 4158);
  // The arrow between START and END.
  gv->addWidget(AnlArrowWidget(g, 4161, false), 0, Qt::AlignHCenter);
  side(4162, "END(&N)", 4163);
  auto* state = new QHBoxLayout;
  state->addWidget(brkui::label(g, 4167, "状態制御:"));
  state->addWidget(brkui::radio(g, 4168, "有効(&E)"));
  state->addWidget(brkui::radio(g, 4169, "無効(&D)"));
  state->addStretch(1);
  auto* set = brkui::button(g, 4170, "設定(&S)");
  set->setDefault(true);
  state->addWidget(set);
  gv->addLayout(state);
  v->addWidget(g);
  auto* settings = brkui::group(this, 4171, "設定内容(&L)");
  auto* sv = new QVBoxLayout(settings);
  auto* list = brkui::list(settings, kPfmList);
  brkui::columns(list, {{9311, 60}, {9054, 50}, {9060, 40}, {9056, 65}, {9071, 20}, {9060, 40}, {9056, 65}});
  sv->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(brkui::button(settings, 4173, "ｲﾍﾞﾝﾄﾘｽﾄ(&V)..."));
  buttons->addWidget(brkui::button(settings, 4174, "削除(&T)"));
  sv->addLayout(buttons);
  v->addWidget(settings, 1);
  connect(set, &QPushButton::clicked, this, [this] { OnSet(); });
  connect(pfmSheetButton(this, 4160), &QAbstractButton::clicked, this, [this] { OnDetails(false); });
  connect(pfmSheetButton(this, 4165), &QAbstractButton::clicked, this, [this] { OnDetails(true); });
  connect(pfmSheetButton(this, 4174), &QAbstractButton::clicked, this, [this] { OnDelete(); });
  connect(pfmSheetButton(this, 4173), &QAbstractButton::clicked, this, [this] {
    if (ShowEventList() == 0) ListTarget();
  });
  connect(area, &QComboBox::activated, this, [this] { OnArea(); });
  connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { OnRowSelected(); });
}

bool CAnlPfmXICEP2Page::Exchange(bool save) {
  auto* area = kzui::find_control_as<QComboBox>(this, 4156);
  auto* startKind = kzui::find_control_as<QComboBox>(this, 4158);
  auto* endKind = kzui::find_control_as<QComboBox>(this, 4163);
  if (save) {
    m_currentArea = std::max(0, area->currentIndex());
    m_startKind = std::max(0, startKind->currentIndex()), m_endKind = std::max(0, endKind->currentIndex());
    m_disabled = pfmSheetButton(this, 4169)->isChecked() ? 1 : 0;
  } else {
    area->setCurrentIndex(m_currentArea);
    startKind->setCurrentIndex(m_startKind), endKind->setCurrentIndex(m_endKind);
    pfmSheetButton(this, 4168)->setChecked(m_disabled == 0);
    pfmSheetButton(this, 4169)->setChecked(m_disabled == 1);
  }
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, 4159, m_startAddress) || dx.failed) return false;
  return DDX_ValueField(dx, 4164, m_endAddress) && !dx.failed;
}

bool CAnlPfmXICEP2Page::ReadSide(int area, bool end, AnlPfmArea* a, int32_t* state) {
  EventRecord code{}, data{};
  uint32_t type = 0;
  if (DlgEng().utGetEvent(uint32_t(2 * area + (end ? 2 : 1)), code.data(), data.data(), &type) != 0 || type == 0) {
    ErrorsShow();
    return false;
  }
  AnlEventCondition& c = end ? a->end : a->start;
  const bool isData = (type & 2) != 0;
  const EventRecord& e = isData ? data : code;
  c.kind = isData ? 2 : 1;
  if (isData) {
    c.dataAddress = brkui::addressOfWords(&e[kEvAddress]);
    c.addressMask = e[kEvMask], c.access = e[kEvAccess], c.sizeCode = e[kEvSize], c.compare = e[kEvCompare];
    c.compareNot = e[kEvNot];
    std::memcpy(&c.data, &e[kEvData], 12);
    std::memcpy(&c.dataMask, &e[kEvDataMask], 12);
  } else {
    c.codeAddress = brkui::addressOfWords(&e[kEvAddress]);
  }
  *state = int32_t(e[kEvEnabled]);
  return true;
}

// The page's records and, for the current area, its fields from the target.
void CAnlPfmXICEP2Page::ReadAreas() {
  for (int a = 0; a < AreaCount(); ++a) {
    AnlPfmArea& r = m_areas[a];
    r = AnlPfmArea{};
    r.area = a;
    int32_t state = 0;
    const bool current = a == m_currentArea;
    bool defined = ReadSide(a, false, &r, &state);
    if (!defined) {
      r = AnlPfmArea{};
      if (current) m_startAddress.ExprValueSetEmpty(1), m_startKind = 0;
    } else {
      r.enabled = state == 1 ? 1 : 0;
      if (current) {
        m_disabled = state != 1 ? 1 : 0;
        m_startAddress.ExprValueSetAddress(sideAddress(r.start)), m_startAddress.ExprValueSetEmpty(0);
        m_startKind = r.start.kind == 2 ? 1 : 0;
      }
    }
    if (!ReadSide(a, true, &r, &state)) {
      r = AnlPfmArea{};
      if (current) m_endAddress.ExprValueSetEmpty(1), m_endKind = 0;
      continue;
    }
    if (!defined) continue;
    r.enabled = r.enabled == 1 && state != 0 ? 1 : 0;
    if (current) {
      m_disabled = m_disabled == 1 || state == 0 ? 1 : 0;
      m_endAddress.ExprValueSetAddress(sideAddress(r.end)), m_endAddress.ExprValueSetEmpty(0);
      m_endKind = r.end.kind == 2 ? 1 : 0;
    }
  }
}

void CAnlPfmXICEP2Page::AddRow(const AnlPfmArea& a) {
  QTreeWidget* list = pfmList(this);
  auto* item = new QTreeWidgetItem;
  char name[16], start[16], end[16];
  std::snprintf(name, sizeof name, "AREA%d", a.area + 1);
  std::snprintf(start, sizeof start, "%08X", sideAddress(a.start).offset);
  std::snprintf(end, sizeof end, "%08X", sideAddress(a.end).offset);
  const char* cells[7] = {name, a.enabled == 1 ? "enable" : "disable", a.start.kind == 2 ? "Data" : "Code", start, "-",
                          a.end.kind == 2 ? "Data" : "Code", end};
  for (int i = 0; i < 7; ++i) item->setText(i, QString::fromLatin1(cells[i]));
  const int at = std::min(a.area, list->topLevelItemCount());
  list->insertTopLevelItem(at, item);
  m_rows.insert(m_rows.begin() + at, a);
}

void CAnlPfmXICEP2Page::ListTarget() {
  pfmList(this)->clear();
  m_rows.clear();
  for (int a = 0; a < AreaCount(); ++a) {
    AnlPfmArea r;
    r.area = a;
    int32_t startState = 0, endState = 0;
    if (!ReadSide(a, false, &r, &startState) || !ReadSide(a, true, &r, &endState)) continue;
    r.enabled = startState == 1 && endState != 0 ? 1 : 0;
    AddRow(r);
  }
  ErrorClear();
  UpdateButtons();
}

void CAnlPfmXICEP2Page::ListRecords() {
  pfmList(this)->clear();
  m_rows.clear();
  for (const AnlPfmArea& a : m_areas)
    if (a.area == 0 || a.area == 1) AddRow(a);
  UpdateButtons();
}

void CAnlPfmXICEP2Page::UpdateButtons() {
  brkui::enable(kzui::find_control(this, 4174), !pfmList(this)->selectedItems().isEmpty());
}

bool CAnlPfmXICEP2Page::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  auto* area = kzui::find_control_as<QComboBox>(this, 4156);
  area->addItem(QStringLiteral("AREA1"));
  area->addItem(QStringLiteral("AREA2"));
  for (int id : {4158, 4163}) {
    auto* kind = kzui::find_control_as<QComboBox>(this, id);
    kind->addItem(brkui::str(kPfmStrCode));
    kind->addItem(brkui::str(kPfmStrData));
  }
  m_currentArea = 0;
  // The event list button stays hidden, as laid out.
  brkui::show(kzui::find_control(this, 4173), false);
  ReadAreas();
  ListTarget();
  Exchange(false);
  return true;
}

void CAnlPfmXICEP2Page::OnRowSelected() {
  QTreeWidget* list = pfmList(this);
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    if (!list->topLevelItem(i)->isSelected()) continue;
    const AnlPfmArea& r = m_rows[size_t(i)];
    if (r.area < 0 || r.area > 3) break;
    m_currentArea = r.area;
    m_startKind = r.start.kind == 2 ? 1 : 0, m_endKind = r.end.kind == 2 ? 1 : 0;
    m_startAddress.ExprValueSetAddress(sideAddress(r.start)), m_startAddress.ExprValueSetEmpty(0);
    m_endAddress.ExprValueSetAddress(sideAddress(r.end)), m_endAddress.ExprValueSetEmpty(0);
    m_disabled = r.enabled != 1 ? 1 : 0;
    Exchange(false);
    break;
  }
  UpdateButtons();
}

void CAnlPfmXICEP2Page::OnArea() {
  if (!Exchange(true)) return;
  const AnlPfmArea& r = m_areas[m_currentArea];
  if (r.area == -1) return;
  m_startKind = r.start.kind == 2 ? 1 : 0, m_endKind = r.end.kind == 2 ? 1 : 0;
  m_startAddress.ExprValueSetAddress(sideAddress(r.start)), m_startAddress.ExprValueSetEmpty(0);
  m_endAddress.ExprValueSetAddress(sideAddress(r.end)), m_endAddress.ExprValueSetEmpty(0);
  m_disabled = r.enabled != 1 ? 1 : 0;
  Exchange(false);
}

void CAnlPfmXICEP2Page::OnSet() {
  if (!Exchange(true)) return;
  if (m_startAddress.empty || m_endAddress.empty) {
    ErrorPush(kPfmErrParameter);
    ErrorsShow();
    return;
  }
  AnlPfmArea& r = m_areas[m_currentArea];
  r.start.kind = m_startKind == 1 ? 2 : 1;
  (r.start.kind == 2 ? r.start.dataAddress : r.start.codeAddress) = brkui::FieldAddress(m_startAddress);
  r.end.kind = m_endKind == 1 ? 2 : 1;
  (r.end.kind == 2 ? r.end.dataAddress : r.end.codeAddress) = brkui::FieldAddress(m_endAddress);
  r.enabled = m_disabled == 0 ? 1 : 0;
  if (r.area == -1) r.area = m_currentArea;
  ListRecords();
  Exchange(false);
}

void CAnlPfmXICEP2Page::OnDetails(bool end) {
  if (!Exchange(true)) return;
  CAnlPfmEvtDetailDlg dlg(this);
  CValueField& field = end ? m_endAddress : m_startAddress;
  const AnlEventCondition& c = end ? m_areas[m_currentArea].end : m_areas[m_currentArea].start;
  dlg.FromCondition(field, c);
  dlg.m_dataKind = (end ? m_endKind : m_startKind) == 1 ? 1 : 0;
  dlg.m_area = m_currentArea + 1;
  dlg.m_end = end ? 1 : 0;
  if (dlg.do_modal() != kzui::kIdOk) return;
  TargetAddress a{};
  a.offset = dlg.m_address.ExprValueGetAddress().offset;
  field.ExprValueSetAddress(a);
  field.ExprValueSetEmpty(0);
  if ((end ? m_endKind : m_startKind) == 1) {
    AnlEventCondition& side = end ? m_areas[m_currentArea].end : m_areas[m_currentArea].start;
    const uint32_t kind = side.kind;
    const TargetAddress keep = side.dataAddress;
    dlg.ToCondition(&side);
    // The kind and address change only with Set.
    side.kind = kind, side.dataAddress = keep;
  }
  Exchange(false);
}

void CAnlPfmXICEP2Page::OnDelete() {
  DlgEngine& e = DlgEng();
  QTreeWidget* list = pfmList(this);
  for (;;) {
    int row = -1;
    for (int i = 0; i < list->topLevelItemCount() && row < 0; ++i)
      if (list->topLevelItem(i)->isSelected()) row = i;
    if (row < 0) break;
    const AnlPfmArea r = m_rows[size_t(row)];
    for (bool end : {false, true}) {
      EventRecord rec{};
      if (e.utGetEventCapabilities(rec.data()) != 0) ErrorsShow();
      rec[kEvNumber] = uint32_t(2 * r.area + (end ? 2 : 1));
      const bool data = (end ? r.end.kind : r.start.kind) == 2;
      if (e.utMatchEvent(data ? nullptr : rec.data(), data ? rec.data() : nullptr) != 0) ErrorsShow();
    }
    if (r.area >= 0 && r.area < 4) m_areas[r.area] = AnlPfmArea{};
    delete list->takeTopLevelItem(row);
    m_rows.erase(m_rows.begin() + row);
  }
  brkui::updateWindows();
  UpdateButtons();
  Exchange(false);
}

// One side of a defined area as its event: what the number held is
// cancelled first, then the code or data event defined.
bool CAnlPfmXICEP2Page::SendSide(const AnlPfmArea& a, bool end) {
  DlgEngine& e = DlgEng();
  EventRecord rec{};
  if (e.utGetEventCapabilities(rec.data()) != 0) return false;
  const AnlEventCondition& c = end ? a.end : a.start;
  const uint32_t number = uint32_t(2 * a.area + (end ? 2 : 1));
  rec[kEvNumber] = number;
  rec[kEvEnabled] = uint32_t(a.enabled);
  // Only the kinds the number holds are cancelled (another would be refused).
  uint32_t held = 0;
  if (e.utGetEvent(number, nullptr, nullptr, &held) == 0) {
    EventRecord old{};
    old[kEvNumber] = number;
    if ((held & 1) && e.utMatchEvent(old.data(), nullptr) != 0) ErrorsShow();
    if ((held & 2) && e.utMatchEvent(nullptr, old.data()) != 0) ErrorsShow();
  }
  ErrorClear();
  if (c.kind == 2) {
    rec[kEvDataSet] = 1;
    brkui::wordsOfAddress(c.dataAddress, &rec[kEvAddress]);
    rec[kEvMask] = c.addressMask, rec[kEvPass] = c.passCount, rec[kEvAccess] = c.access, rec[kEvSize] = c.sizeCode;
    rec[kEvCompare] = c.compare;
    const I64Value zero{0, 0, 0};
    rec[kEvNot] = c.compare == 1 ? c.compareNot : 0;
    std::memcpy(&rec[kEvData], &c.data, 12);
    std::memcpy(&rec[kEvDataMask], c.compare == 1 ? &c.dataMask : &zero, 12);
    if (e.utDefineEvent(nullptr, rec.data()) != 0) ErrorsShow();
  } else {
    rec[kEvAddressSet] = 1, rec[kEvMaskSet] = 0, rec[kEvDataSet] = 0;
    brkui::wordsOfAddress(c.codeAddress, &rec[kEvAddress]);
    rec[kEvMask] = 0, rec[kEvPass] = c.passCount;
    if (e.utDefineEvent(rec.data(), nullptr) != 0) ErrorsShow();
  }
  return true;
}

bool CAnlPfmXICEP2Page::on_apply() {
  if (!Exchange(true)) return false;
  if (m_applied) *m_applied = 1;
  for (int a = 0; a < AreaCount(); ++a) {
    if (m_areas[a].area == -1) {
      // Not defined: the target's events stay; the field defaults must
      // still be there.
      EventRecord probe{};
      if (DlgEng().utGetEventCapabilities(probe.data()) != 0) return ErrorsShow(), false;
      continue;
    }
    if (!SendSide(m_areas[a], false) || !SendSide(m_areas[a], true)) return ErrorsShow(), false;
  }
  return kzui::PropertyPage::on_apply();
}

// ---- The sheet ----

CAnlPfmSheet::CAnlPfmSheet(uint32_t caption, QWidget* parent) : kzui::PropertySheet(brkui::str(caption), parent) {
  kzui::set_control_id(this, int(caption));
  add_page(&m_bufFullPage);
  if (DlgEng().IsCommandEnabled(35609)) add_page(&m_areaPage);
  m_areaPage.m_applied = &m_applied;
  set_no_apply(true);
  MoveSheetButtons(this);
}

CAnlPfmSheet::~CAnlPfmSheet() {
  if (m_applied) brkui::updateWindows();
}
