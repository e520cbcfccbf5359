// The break detail dialogs: the code break detail (kind and the tie to the
// data watch condition), the data watch condition itself, the counted code
// event's detail, the event break detail and the emulator data break
// detail. They collect values; only the condition goes to the engine here.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "break_controls.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/break_sheet.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/value_exchange.h"

namespace {

using namespace brkui;

constexpr uint32_t kAskReplaceCondition = 8310;
constexpr struct {
  uint32_t code;
  const char* text;
} kCompareCodes[] = {{2, "=="}, {3, "!="}};
constexpr uint16_t kWatchRegisterCodes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x600F};

// A fresh condition: number 0, "==", an address compare, byte size, data 0.
UbCondition freshCondition() {
  UbCondition c{};
  c.number = 0;
  c.linkedKind = -1;
  c.linkedNumber = -1;
  c.kind = 2;
  return c;
}

// The engine's condition 0, else a fresh one.
UbCondition engineCondition() {
  UbCondition c{};
  c.number = 0;
  if (DlgEng().ubGetCondition(&c) != 0) c = freshCondition();
  return c;
}

void fillSizes(QComboBox* box, int selected) {
  box->clear();
  for (const BreakSizeRow& s : kBreakSizes) box->addItem(brkui::str(s.nameId));
  box->setCurrentIndex(selected);
}

bool checked(QWidget* dialog, int id) {
  auto* b = kzui::find_control_as<QAbstractButton>(dialog, id);
  return b && b->isChecked();
}
void setChecked(QWidget* dialog, int id, bool on) {
  if (auto* b = kzui::find_control_as<QAbstractButton>(dialog, id)) b->setChecked(on);
}

// OK with the condition tied: added, or after question 8310 the old one
// released first; false keeps the dialog open.
bool addCondition(const UbCondition& c) {
  DlgEngine& e = DlgEng();
  if (e.ubAddCondition(&c) == 0) return true;
  if (ErrorGetFirstCode() != kErrTooMany) {
    ErrorsShow();
    return false;
  }
  ErrorClear();
  if (AskYesNo(kAskReplaceCondition) != 6) return false;
  UbCondition zero{};
  zero.number = 0;
  if (e.ubRunConditionHook(&zero) != 0 || e.ubAddCondition(&c) != 0) {
    ErrorsShow();
    return false;
  }
  return true;
}

// OK with the tie off: the engine's condition released when it is tied to
// this break (the same link state, or unlinked here and at this address).
void untieCondition(const UbCondition& mine, const TargetAddress& address) {
  DlgEngine& e = DlgEng();
  UbCondition c{};
  c.number = 0;
  if (e.ubGetCondition(&c) != 0) return ErrorClear(), void();
  if (c.linkedKind != 6 || c.linkedNumber >= 2) return;
  const bool same = mine.linkedNumber != -1 ? mine.linkedNumber == c.linkedNumber : c.address.offset == address.offset;
  if (same && e.ubRunConditionHook(&c) != 0) ErrorsShow();
}

// The data watch condition dialog run on a condition; true after OK.
bool editCondition(QWidget* parent, UbCondition* c, const CExprValue& breakAddress) {
  CDataWatchCondDlg dlg(parent);
  dlg.FromCondition(*c, breakAddress);
  if (dlg.do_modal() != kzui::kIdOk) return false;
  dlg.ToCondition(c);
  return true;
}

// The read and write boxes (each has toggled itself when clicked): the
// flags follow them, and the last one on stays on.
void keepOneOn(QCheckBox* read, int* readFlag, QCheckBox* write, int* writeFlag) {
  auto rule = [](QCheckBox* box, int* mine, const int* other) {
    if (*mine == 1 && *other != 1) box->setChecked(true);
    else *mine = *mine == 1 ? 0 : 1;
  };
  QObject::connect(read, &QCheckBox::clicked, read, [=] { rule(read, readFlag, writeFlag); });
  QObject::connect(write, &QCheckBox::clicked, write, [=] { rule(write, writeFlag, readFlag); });
}

void numericField(CExprValueEx& f, uint32_t value) {
  f.ExprValueReset(0);
  f.ExprValueSetSize(4);
  f.ExprValueSetWord(value);
}

}  // namespace

const BreakSizeRow kBreakSizes[3] = {{0, 9004}, {1, 9006}, {2, 9008}};

int BreakSizeIndex(int32_t code) {
  for (int i = 0; i < 3; ++i)
    if (kBreakSizes[i].code == code) return i;
  return -1;
}

// ---- Data watch condition (2300) ----

CDataWatchCondDlg::CDataWatchCondDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2300);
  setWindowTitle(brkui::text("ﾃﾞｰﾀ監視条件"));
  m_offset.ExprValueReset(0);
  m_offset.ExprValueSetRadix(10);
  m_offset.ExprValueSetWord(0);
  m_data.ExprValueReset(0);
  m_data.ExprValueSetWord(0);
}

void CDataWatchCondDlg::FromCondition(const UbCondition& c, const CExprValue& breakAddress) {
  m_breakAddress = breakAddress;
  m_compare = 0;
  for (int i = 0; i < 2; ++i)
    if (kCompareCodes[i].code == c.kind) m_compare = i;
  m_indirect = c.isRegister ? 1 : 0;
  if (m_indirect) {
    for (int i = 0; i < 16; ++i)
      if (kWatchRegisterCodes[i] == c.memory.offset) m_register = i;
    m_offset.ExprValueSetWord(c.memory.isBit);
  } else {
    m_compareAddress.ExprValueSetAddress(c.memory);
  }
  m_size = std::max(0, BreakSizeIndex(int32_t(c.sizeCode)));
  m_data.ExprValueSetI64(c.value);
}

void CDataWatchCondDlg::ToCondition(UbCondition* c) const {
  c->kind = kCompareCodes[std::clamp(m_compare, 0, 1)].code;
  c->isRegister = uint32_t(m_indirect ? 1 : 0);
  if (m_indirect) {
    c->memory.offset = kWatchRegisterCodes[std::clamp(m_register, 0, 15)];
    c->memory.isBit = m_offset.ExprValueGetLowWord();
  } else {
    c->memory = FieldAddress(m_compareAddress);
  }
  c->sizeCode = uint32_t(kBreakSizes[std::clamp(m_size, 0, 2)].code);
  c->value = m_data.ExprValueGetI64();
}

void CDataWatchCondDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 4130, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  auto* address = brkui::edit(this, 4131);
  address->setReadOnly(true);
  g->addWidget(address, 0, 1);
  v->addLayout(g);
  auto* box = brkui::group(this, 4132, "監視条件");
  auto* b = new QGridLayout(box);
  b->addWidget(brkui::label(box, 4133, "比較条件(&C):"), 0, 0);
  b->addWidget(brkui::combo(box, 4134), 0, 1);
  auto* kind = brkui::group(box, 4135, "間接条件");
  auto* kh = new QHBoxLayout(kind);
  auto* byAddress = brkui::radio(kind, 4136, "ｱﾄﾞﾚｽ(&A)");
  auto* byRegister = brkui::radio(kind, 4137, "ﾚｼﾞｽﾀ(&R)");
  kh->addWidget(byAddress);
  kh->addWidget(byRegister);
  b->addWidget(kind, 1, 0, 1, 2);
  b->addWidget(brkui::label(box, 4138, "ﾚｼﾞｽﾀ番号(&G):"), 2, 0);
  b->addWidget(brkui::combo(box, 4139), 2, 1);
  b->addWidget(brkui::label(box, 4140, "比較ｱﾄﾞﾚｽ(&E):"), 3, 0);
  b->addWidget(brkui::edit(box, 4142), 3, 1);
  b->addWidget(brkui::label(box, 4141, "ｵﾌｾｯﾄ値(&O):"), 4, 0);
  b->addWidget(brkui::edit(box, 4143), 4, 1);
  b->addWidget(brkui::label(box, 4144, "ｻｲｽﾞ(&S):"), 5, 0);
  b->addWidget(brkui::combo(box, 4145), 5, 1);
  b->addWidget(brkui::label(box, 4146, "比較ﾃﾞｰﾀ(&D):"), 6, 0);
  b->addWidget(brkui::edit(box, 4147), 6, 1);
  v->addWidget(box);
  DebOkCancelRow(this, v);
  for (QRadioButton* r : {byAddress, byRegister})
    connect(r, &QRadioButton::clicked, this, [this] {
      if (Exchange(true)) UpdateIndirectControls();
    });
}

bool CDataWatchCondDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  auto* compare = kzui::find_control_as<QComboBox>(this, 4134);
  auto* reg = kzui::find_control_as<QComboBox>(this, 4139);
  auto* size = kzui::find_control_as<QComboBox>(this, 4145);
  if (save) {
    m_compare = std::max(0, compare->currentIndex());
    m_register = std::max(0, reg->currentIndex());
    m_size = std::max(0, size->currentIndex());
    m_indirect = checked(this, 4137) ? 1 : 0;
  } else {
    compare->setCurrentIndex(m_compare);
    reg->setCurrentIndex(m_register);
    size->setCurrentIndex(m_size);
    setChecked(this, 4136, m_indirect == 0);
    setChecked(this, 4137, m_indirect != 0);
  }
  if (!DDX_ValueField(dx, 4131, m_breakAddress) || dx.failed) return false;
  if (m_indirect == 0 && (!DDX_ValueField(dx, 4142, m_compareAddress) || dx.failed)) return false;
  if (m_indirect != 0 && (!DDX_ValueFieldEx(dx, 4143, m_offset) || dx.failed)) return false;
  return DDX_ValueFieldEx(dx, 4147, m_data) && !dx.failed;
}

bool CDataWatchCondDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  auto* compare = kzui::find_control_as<QComboBox>(this, 4134);
  for (const auto& c : kCompareCodes) compare->addItem(c.text);
  auto* reg = kzui::find_control_as<QComboBox>(this, 4139);
  for (int i = 0; i < 16; ++i) reg->addItem(QString("R%1+").arg(i));
  fillSizes(kzui::find_control_as<QComboBox>(this, 4145), m_size);
  // The field shown for the other form is not read.
  if (m_indirect) m_compareAddress.empty = 1;
  Exchange(false);
  UpdateIndirectControls();
  return true;
}

void CDataWatchCondDlg::UpdateIndirectControls() {
  const bool reg = m_indirect != 0;
  for (int id : {4140, 4142}) brkui::show(kzui::find_control(this, id), !reg);
  for (int id : {4141, 4143}) brkui::show(kzui::find_control(this, id), reg);
  for (int id : {4138, 4139}) brkui::enable(kzui::find_control(this, id), reg);
}

void CDataWatchCondDlg::on_ok() {
  if (Exchange(true)) end_dialog(kzui::kIdOk);
}

// ---- Code break detail (2200) ----

CBreakDetailDlg::CBreakDetailDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2200);
  setWindowTitle(brkui::text("ﾌﾞﾚｰｸﾎﾟｲﾝﾄ詳細"));
  m_cond = engineCondition();
}

void CBreakDetailDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3150, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  g->addWidget(brkui::edit(this, 3151), 0, 1);
  g->addWidget(brkui::label(this, 3152, "残りの個数:"), 1, 1);
  v->addLayout(g);
  auto* kind = brkui::group(this, 3153, "種別");
  auto* kh = new QHBoxLayout(kind);
  auto* soft = brkui::radio(kind, 3154, "ｿﾌﾄｳｪｱ(&S)");
  auto* hard = brkui::radio(kind, 3155, "ﾊｰﾄﾞｳｪｱ(&H)");
  kh->addWidget(soft);
  kh->addWidget(hard);
  v->addWidget(kind);
  auto* row = new QHBoxLayout;
  auto* tie = brkui::check(this, 3157, "監視条件(&C)");
  auto* edit = brkui::button(this, 3156, "ﾃﾞｰﾀ監視条件(&W)...");
  row->addWidget(tie);
  row->addWidget(edit);
  v->addLayout(row);
  DebOkCancelRow(this, v);
  for (QRadioButton* r : {soft, hard})
    connect(r, &QRadioButton::clicked, this, [this] {
      if (!Exchange(true)) return;
      UpdateControls();
      ShowRemaining();
    });
  connect(tie, &QCheckBox::clicked, this, [this] {
    if (!Exchange(true)) return;
    if (DlgEng().ueIsStubMcu() && m_kind == 1) brkui::enable(kzui::find_control(this, 3156), m_condition == 1);
  });
  connect(edit, &QPushButton::clicked, this, [this] { OnEditCondition(); });
}

bool CBreakDetailDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (save) {
    m_kind = checked(this, 3155) ? 1 : 0;
    m_condition = checked(this, 3157) ? 1 : 0;
  } else {
    setChecked(this, 3154, m_kind == 0);
    setChecked(this, 3155, m_kind == 1);
    setChecked(this, 3157, m_condition == 1);
  }
  return DDX_ValueField(dx, 3151, m_address) && !dx.failed;
}

void CBreakDetailDlg::ShowRemaining() {
  DlgEngine& e = DlgEng();
  const int n = (m_kind == 1 ? e.ubGetFreeHardBreaks() : e.ubGetFreeSoftBreaks()) & 0xFFFF;
  if (auto* l = kzui::find_control_as<QLabel>(this, 3152)) l->setText(QString("%1 %2").arg(brkui::str(9095)).arg(n));
}

void CBreakDetailDlg::UpdateControls() {
  DlgEngine& e = DlgEng();
  QWidget* tie = kzui::find_control(this, 3157);
  QWidget* edit = kzui::find_control(this, 3156);
  if (!e.ueIsStubMcu()) {
    brkui::show(tie, false);
    brkui::show(edit, false);
  } else if (m_kind == 0) {
    brkui::enable(tie, false);
    brkui::enable(edit, false);
  } else {
    brkui::enable(tie, true);
    brkui::enable(edit, m_condition == 1);
  }
  if (e.ueIsMonitorId356() && e.ubGetConditionMode() == 1 && e.ugIsRunning()) {
    brkui::enable(tie, false);
    brkui::enable(edit, false);
  }
}

bool CBreakDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  Exchange(false);
  ShowRemaining();
  UpdateControls();
  return true;
}

void CBreakDetailDlg::OnEditCondition() {
  if (Exchange(true)) editCondition(this, &m_cond, m_address);
}

void CBreakDetailDlg::on_ok() {
  if (!Exchange(true)) return;
  if (m_kind == 1 && m_condition == 1) {
    if (!addCondition(m_cond)) return;
  } else {
    untieCondition(m_cond, FieldAddress(m_address));
    m_condition = 0;
    Exchange(false);
  }
  end_dialog(kzui::kIdOk);
}

// ---- Counted code event detail (2337) ----

CBreakPointDetailDlg::CBreakPointDetailDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2337);
  setWindowTitle(brkui::text("ﾌﾞﾚｰｸﾎﾟｲﾝﾄ詳細"));
  numericField(m_mask, 0xFFFFFFFF);
  numericField(m_passCount, 1);
  m_passCount.ExprValueSetRadix(10);
  m_passCount.ExprValueSetPrefixFlag(0);
  m_passCount.ExprValueSetRange(1, 255);
  m_cond = engineCondition();
}

void CBreakPointDetailDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 4401, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  g->addWidget(brkui::edit(this, 4402), 0, 1);
  g->addWidget(brkui::label(this, 4403, "ｱﾄﾞﾚｽﾏｽｸ(&M):"), 1, 0);
  g->addWidget(brkui::edit(this, 4404), 1, 1);
  g->addWidget(brkui::label(this, 4405, "ﾊﾟｽｶｳﾝﾄ(&P):"), 2, 0);
  g->addWidget(brkui::edit(this, 4406), 2, 1);
  v->addLayout(g);
  auto* row = new QHBoxLayout;
  auto* tie = brkui::check(this, 4407, "監視条件(&C)");
  auto* edit = brkui::button(this, 4408, "ﾃﾞｰﾀ監視条件(&W)...");
  row->addWidget(tie);
  row->addWidget(edit);
  v->addLayout(row);
  DebOkCancelRow(this, v);
  connect(tie, &QCheckBox::clicked, this, [this] {
    if (Exchange(true) && DlgEng().ueIsStubMcu()) brkui::enable(kzui::find_control(this, 4408), m_condition == 1);
  });
  connect(edit, &QPushButton::clicked, this, [this] {
    if (Exchange(true)) editCondition(this, &m_cond, m_address);
  });
}

bool CBreakPointDetailDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  if (save) m_condition = checked(this, 4407) ? 1 : 0;
  else setChecked(this, 4407, m_condition == 1);
  if (!DDX_ValueField(dx, 4402, m_address) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 4404, m_mask) || dx.failed) return false;
  return DDX_ValueFieldEx(dx, 4406, m_passCount) && !dx.failed;
}

void CBreakPointDetailDlg::UpdateConditionControls() {
  const bool stub = DlgEng().ueIsStubMcu() != 0;
  brkui::show(kzui::find_control(this, 4407), stub);
  brkui::show(kzui::find_control(this, 4408), stub);
  if (stub) brkui::enable(kzui::find_control(this, 4408), m_condition == 1);
}

bool CBreakPointDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  Exchange(false);
  UpdateConditionControls();
  return true;
}

void CBreakPointDetailDlg::on_ok() {
  if (!Exchange(true)) return;
  if (m_condition == 0) {
    untieCondition(m_cond, FieldAddress(m_address));
    Exchange(false);
  } else if (!addCondition(m_cond)) {
    return;
  }
  end_dialog(kzui::kIdOk);
}

// ---- Event break detail (2291) ----

CEventBreakDetailDlg::CEventBreakDetailDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2291);
  setWindowTitle(brkui::text("ｺｰﾄﾞﾌﾞﾚｰｸ詳細"));
  numericField(m_data, 0);
  numericField(m_dataMask, 0xFFFFFFFF);
  TargetAddress all{};
  all.offset = 0xFFFFFFFF;
  m_addressMask.ExprValueSetAddress(all);
}

void CEventBreakDetailDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3962, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  g->addWidget(brkui::edit(this, 3963), 0, 1);
  v->addLayout(g);
  auto* watch = brkui::group(this, 3964, "監視条件");
  auto* w = new QGridLayout(watch);
  w->addWidget(brkui::label(watch, 3965, "ｱﾄﾞﾚｽ(&A):"), 0, 0);
  w->addWidget(brkui::edit(watch, 3966), 0, 1);
  w->addWidget(brkui::label(watch, 3967, "ｱﾄﾞﾚｽﾏｽｸ(&K):"), 1, 0);
  w->addWidget(brkui::edit(watch, 3968), 1, 1);
  auto* ignore = brkui::check(watch, 3969, "ｻｲｽﾞ無視(&Z)");
  w->addWidget(ignore, 2, 0);
  w->addWidget(brkui::label(watch, 3970, "ｻｲｽﾞ(&S):"), 3, 0);
  w->addWidget(brkui::combo(watch, 3971), 3, 1);
  auto* attr = brkui::group(watch, 3972, "属性");
  auto* ah = new QHBoxLayout(attr);
  auto* read = brkui::check(attr, 3973, "ﾘｰﾄﾞ(&R)");
  auto* write = brkui::check(attr, 3974, "ﾗｲﾄ(&W)");
  ah->addWidget(read);
  ah->addWidget(write);
  w->addWidget(attr, 4, 0, 1, 2);
  auto* cmp = brkui::group(watch, 3975, "比較条件");
  auto* ch = new QHBoxLayout(cmp);
  QRadioButton* radios[3] = {brkui::radio(cmp, 3976, "無効(&I)"), brkui::radio(cmp, 3977, "ﾃﾞｰﾀ一致(&G)"),
                             brkui::radio(cmp, 3978, "ﾃﾞｰﾀNOT(&N)")};
  for (QRadioButton* r : radios) ch->addWidget(r);
  w->addWidget(cmp, 5, 0, 1, 2);
  w->addWidget(brkui::label(watch, 3979, "ﾃﾞｰﾀ(&D):"), 6, 0);
  w->addWidget(brkui::edit(watch, 3980), 6, 1);
  w->addWidget(brkui::label(watch, 3981, "ﾃﾞｰﾀﾏｽｸ(&M):"), 7, 0);
  w->addWidget(brkui::edit(watch, 3982), 7, 1);
  v->addWidget(watch);
  DebOkCancelRow(this, v);
  keepOneOn(read, &m_read, write, &m_write);
  for (QRadioButton* r : radios)
    connect(r, &QRadioButton::clicked, this, [this] {
      if (Exchange(true)) UpdateFields();
    });
  connect(ignore, &QCheckBox::clicked, this, [this] {
    if (Exchange(true)) UpdateFields();
  });
}

bool CEventBreakDetailDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  auto* size = kzui::find_control_as<QComboBox>(this, 3971);
  if (save) {
    m_read = checked(this, 3973) ? 1 : 0;
    m_write = checked(this, 3974) ? 1 : 0;
    m_ignoreSize = checked(this, 3969) ? 1 : 0;
    m_size = std::max(0, size->currentIndex());
    m_compare = checked(this, 3978) ? 2 : checked(this, 3977) ? 1 : 0;
  } else {
    setChecked(this, 3973, m_read == 1);
    setChecked(this, 3974, m_write == 1);
    setChecked(this, 3969, m_ignoreSize != 0);
    size->setCurrentIndex(m_size);
    for (int i = 0; i < 3; ++i) setChecked(this, 3976 + i, m_compare == i);
  }
  if (!DDX_ValueField(dx, 3963, m_breakAddress) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3966, m_dataAddress) || dx.failed) return false;
  if (!DDX_ValueField(dx, 3968, m_addressMask) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 3980, m_data) || dx.failed) return false;
  return DDX_ValueFieldEx(dx, 3982, m_dataMask) && !dx.failed;
}

void CEventBreakDetailDlg::UpdateFields() {
  for (int id : {3979, 3980, 3981, 3982}) brkui::enable(kzui::find_control(this, id), m_compare != 0);
  for (int id : {3970, 3971}) brkui::enable(kzui::find_control(this, id), m_ignoreSize == 0);
}

bool CEventBreakDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  fillSizes(kzui::find_control_as<QComboBox>(this, 3971), m_size);
  Exchange(false);
  UpdateFields();
  return true;
}

void CEventBreakDetailDlg::on_ok() {
  if (Exchange(true)) end_dialog(kzui::kIdOk);
}

// ---- Emulator data break detail (2292) ----

CDataBreakDetailDlg::CDataBreakDetailDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2292);
  setWindowTitle(brkui::text("ﾃﾞｰﾀﾌﾞﾚｰｸ詳細"));
  numericField(m_data, 0);
  numericField(m_dataMask, 0xFFFFFFFF);
}

void CDataBreakDetailDlg::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3983, "ﾌﾞﾚｰｸｱﾄﾞﾚｽ(&B):"), 0, 0);
  g->addWidget(brkui::edit(this, 3984), 0, 1);
  g->addWidget(brkui::label(this, 3985, "ｻｲｽﾞ(&S):"), 1, 0);
  g->addWidget(brkui::combo(this, 3986), 1, 1);
  v->addLayout(g);
  auto* attr = brkui::group(this, 3987, "属性");
  auto* a = new QGridLayout(attr);
  auto* read = brkui::check(attr, 3988, "ﾘｰﾄﾞ(&R)");
  auto* write = brkui::check(attr, 3989, "ﾗｲﾄ(&W)");
  auto* match = brkui::check(attr, 3990, "ﾃﾞｰﾀ一致(&G)");
  a->addWidget(read, 0, 0);
  a->addWidget(write, 0, 1);
  a->addWidget(match, 1, 0);
  a->addWidget(brkui::label(attr, 3991, "ﾃﾞｰﾀ(&D):"), 2, 0);
  a->addWidget(brkui::edit(attr, 3992), 2, 1);
  a->addWidget(brkui::label(attr, 3993, "ﾃﾞｰﾀﾏｽｸ(&M):"), 3, 0);
  a->addWidget(brkui::edit(attr, 3994), 3, 1);
  v->addWidget(attr);
  DebOkCancelRow(this, v);
  keepOneOn(read, &m_read, write, &m_write);
  connect(match, &QCheckBox::clicked, this, [this] {
    m_match = m_match ? 0 : 1;
    UpdateDataFields();
  });
}

bool CDataBreakDetailDlg::Exchange(bool save) {
  CDataExchange dx{this, save};
  auto* size = kzui::find_control_as<QComboBox>(this, 3986);
  if (save) {
    m_read = checked(this, 3988) ? 1 : 0;
    m_write = checked(this, 3989) ? 1 : 0;
    m_match = checked(this, 3990) ? 1 : 0;
    m_size = std::max(0, size->currentIndex());
  } else {
    setChecked(this, 3988, m_read == 1);
    setChecked(this, 3989, m_write == 1);
    setChecked(this, 3990, m_match != 0);
    size->setCurrentIndex(m_size);
  }
  if (!DDX_ValueField(dx, 3984, m_address) || dx.failed) return false;
  if (!DDX_ValueFieldEx(dx, 3992, m_data) || dx.failed) return false;
  return DDX_ValueFieldEx(dx, 3994, m_dataMask) && !dx.failed;
}

void CDataBreakDetailDlg::UpdateDataFields() {
  for (int id : {3991, 3992, 3993, 3994}) brkui::enable(kzui::find_control(this, id), m_match != 0);
}

bool CDataBreakDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  fillSizes(kzui::find_control_as<QComboBox>(this, 3986), m_size);
  Exchange(false);
  UpdateDataFields();
  return true;
}

void CDataBreakDetailDlg::on_ok() {
  if (Exchange(true)) end_dialog(kzui::kIdOk);
}
