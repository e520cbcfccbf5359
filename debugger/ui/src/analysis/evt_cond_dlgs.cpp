// The event condition's conversions and the three detail dialogs (see the
// header): one set of controls, fields and enabling rules, each member
// adding its own title, trace action or level and pass count.
#include "kzdbgui/evt_cond.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cstdio>

#include "../../breaks/break_controls.h"
#include "kzdbgui/value_exchange.h"

// The rows hold size code, name id and byte count. Loops stop at code -10, so that row must stay
// last. The row order is also the order of the combo box, whose index is used to look up the code.
const EventSizeRow EventSizeTable[4] = {{0, 9004, 1}, {1, 9006, 2}, {2, 9008, 4}, {-10, 0, 0}};

// Returns the byte count of the last row before the end mark, not the largest one: the loop passes
// 1 and 2 and ends with 4. The widest size must therefore stay last.
uint32_t EventSizeValueBytes() {
  uint32_t bytes = 0;
  for (const EventSizeRow* r = EventSizeTable; r->code != -10; ++r) bytes = r->bytes;
  return bytes;
}

// An ignored size sets the flag and leaves the index at 0. A code that is not in the table also
// gives index 0, but with the flag clear.
void AnlSizeToControls(uint32_t sizeCode, int* ignoreSize, int* sizeIndex) {
  *ignoreSize = sizeCode == kAnlSizeIgnored ? 1 : 0;
  *sizeIndex = 0;
  if (*ignoreSize) return;
  for (int i = 0; EventSizeTable[i].code != -10; ++i)
    if (uint32_t(EventSizeTable[i].code) == sizeCode) *sizeIndex = i;
}

uint32_t AnlSizeFromControls(int ignoreSize, int sizeIndex) {
  if (ignoreSize) return kAnlSizeIgnored;
  int n = 0;
  while (EventSizeTable[n].code != -10) ++n;
  // An index outside the table, such as -1 from a combo box without a selection, falls back to the
  // first row.
  return uint32_t(EventSizeTable[sizeIndex >= 0 && sizeIndex < n ? sizeIndex : 0].code);
}

// Bit 0 is read and bit 1 is write, so access 3 sets both boxes and 2 sets write alone.
void AnlAccessToControls(uint32_t access, int* read, int* write) {
  *read = access & 1 ? 1 : 0;
  *write = access & 2 ? 1 : 0;
}
uint32_t AnlAccessFromControls(int read, int write) { return (read != 0 ? 1u : 0u) | (write > 0 ? 2u : 0u); }

// Maps the two fields to one radio index: 0 for no comparison, 1 for a match, 2 for the negated
// match. compareNot does not matter while compare is 0.
int AnlCompareToRadio(uint32_t compare, uint32_t compareNot) {
  if (compare == 0) return 0;
  return compareNot == 1 ? 2 : 1;
}
// Radio 0 clears compare and leaves compareNot as it was, which AnlCompareToRadio() ignores in
// that state.
void AnlCompareFromRadio(int radio, uint32_t* compare, uint32_t* compareNot) {
  if (radio == 1) *compare = 1, *compareNot = 0;
  else if (radio == 2) *compare = 1, *compareNot = 1;
  else *compare = 0;
}

namespace {

// Resets the field before setting its size, radix and value, so the value goes in last under the
// final format. A radix of 0 keeps the one the reset left.
void valueField(CValueField& f, uint32_t value, uint32_t radix) {
  f.ExprValueReset(0);
  f.ExprValueSetSize(EventSizeValueBytes());
  if (radix) f.ExprValueSetRadix(radix);
  f.ExprValueSetWord(value);
}

QAbstractButton* buttonOf(QWidget* d, int id) { return kzui::find_control_as<QAbstractButton>(d, id); }

// The arrows of the analysis pages' diagrams: down between two events,
// and the restart's way back to the start.
class DiagramArrow : public QWidget {
 public:
  DiagramArrow(QWidget* parent, int id, bool back) : QWidget(parent), back_(back) {
    kzui::set_control_id(this, id);
    setMinimumSize(back ? QSize(24, 40) : QSize(24, 18));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
    p.setBrush(palette().color(QPalette::WindowText));
    const qreal x = width() / 2.0, h = height();
    if (!back_) {
      // The shaft ends inside the head: at height 18 it runs from 1 to 12, and the head reaches
      // from 11 to 17.
      p.drawLine(QPointF(x, 1), QPointF(x, h - 6));
      QPainterPath head;
      head.moveTo(x - 4, h - 7), head.lineTo(x + 4, h - 7), head.lineTo(x, h - 1), head.closeSubpath();
      p.drawPath(head);
      return;
    }
    // Up from the restart condition and over to the start.
    const qreal r = width() - 4.0;
    // Drawn from the bottom left to the right edge and then up. At width 24 the vertical line
    // stands at x = 20, and the head spans 16 to 24 with its tip at the top.
    p.drawLine(QPointF(4, h - 2), QPointF(r, h - 2));
    p.drawLine(QPointF(r, h - 2), QPointF(r, 6));
    QPainterPath head;
    head.moveTo(r - 4, 7), head.lineTo(r + 4, 7), head.lineTo(r, 1), head.closeSubpath();
    p.drawPath(head);
  }

 private:
  bool back_;
};


}  // namespace

// A widget created with a parent is deleted by it, so the caller need not delete the arrow.
QWidget* AnlArrowWidget(QWidget* parent, int id, bool back) { return new DiagramArrow(parent, id, back); }

// ---- The family ----

CAnlEventDetailDlg::CAnlEventDetailDlg(QWidget* parent, const Ids& ids, const char* caption)
    : kzui::Dialog(parent), m_ids(ids) {
  kzui::set_control_id(this, ids.dialog);
  setWindowTitle(brkui::text(caption));
  // The masks start with all bits set, so every address and data bit takes part until
  // FromCondition() loads other values.
  valueField(m_addressMask, 0xFFFFFFFF, 16);
  valueField(m_data, 0, 0);
  valueField(m_dataMask, 0xFFFFFFFF, 0);
}

QWidget* CAnlEventDetailDlg::Ctl(int id) const { return kzui::find_control(const_cast<CAnlEventDetailDlg*>(this), id); }

// Creates the controls and connects them. This is separate from the constructor because BuildOwn()
// and BuildAfterAddress() are supplied by derived classes, whose overrides cannot be reached while
// the base is being constructed.
void CAnlEventDetailDlg::build() {
  auto* v = new QVBoxLayout(this);
  BuildOwn(v);
  auto* g = new QGridLayout;
  int row = 0;
  g->addWidget(brkui::label(this, m_ids.addressLabel, "ｱﾄﾞﾚｽ(&A):"), row, 0);
  g->addWidget(brkui::edit(this, m_ids.address), row++, 1);
  // The hook may add rows between address and mask. It advances row, and the mask continues below
  // them.
  BuildAfterAddress(g, &row);
  g->addWidget(brkui::label(this, m_ids.maskLabel, "ｱﾄﾞﾚｽﾏｽｸ(&K):"), row, 0);
  g->addWidget(brkui::edit(this, m_ids.mask), row++, 1);
  auto* ignore = brkui::check(this, m_ids.ignoreSize, "ｻｲｽﾞ無視(&Z)");
  g->addWidget(ignore, row++, 0, 1, 2);
  g->addWidget(brkui::label(this, m_ids.sizeLabel, "ｻｲｽﾞ(&S):"), row, 0);
  g->addWidget(brkui::combo(this, m_ids.size), row++, 1);
  v->addLayout(g);
  auto* attr = brkui::group(this, m_ids.attrGroup, "属性");
  auto* ah = new QHBoxLayout(attr);
  auto* read = brkui::check(attr, m_ids.read, "ﾘｰﾄﾞ(&R)");
  auto* write = brkui::check(attr, m_ids.write, "ﾗｲﾄ(&W)");
  ah->addWidget(read);
  ah->addWidget(write);
  ah->addStretch(1);
  v->addWidget(attr);
  auto* cmp = brkui::radioGroup(this, m_ids.compareGroup, "比較条件", m_ids.compareFirst,
                                {"無効(&I)", "ﾃﾞｰﾀ一致(&G)", "ﾃﾞｰﾀNOT(&N)"});
  v->addWidget(cmp);
  auto* d = new QGridLayout;
  d->addWidget(brkui::label(this, m_ids.dataLabel, "ﾃﾞｰﾀ(&D):"), 0, 0);
  d->addWidget(brkui::edit(this, m_ids.data), 0, 1);
  d->addWidget(brkui::label(this, m_ids.dataMaskLabel, "ﾃﾞｰﾀﾏｽｸ(&M):"), 1, 0);
  d->addWidget(brkui::edit(this, m_ids.dataMask), 1, 1);
  v->addLayout(d);
  DebOkCancelRow(this, v);
  connect(read, &QAbstractButton::clicked, this, [this] { OnAttribute(true); });
  connect(write, &QAbstractButton::clicked, this, [this] { OnAttribute(false); });
  connect(ignore, &QAbstractButton::clicked, this, [this] {
    // The member is updated at the click because Enable() reads members, not controls.
    m_ignoreSize = buttonOf(this, m_ids.ignoreSize)->isChecked() ? 1 : 0;
    Enable();
  });
  // The three radio buttons have consecutive ids, and their offset from compareFirst is the
  // m_compare value.
  for (int i = 0; i < 3; ++i)
    connect(buttonOf(this, m_ids.compareFirst + i), &QAbstractButton::clicked, this, [this, i] {
      m_compare = i;
      Enable();
    });
}

// Keeps at least one of read and write set, by one of two rules. Qt has already toggled the box
// when this runs. With read 1 and write 0, a click on read clears the box; both rules set it again
// and m_read stays 1. With both at 1, the same click leaves m_read at 0.
void CAnlEventDetailDlg::OnAttribute(bool read) {
  QAbstractButton* box = buttonOf(this, read ? m_ids.read : m_ids.write);
  int& mine = read ? m_read : m_write;
  const int other = read ? m_write : m_read;
  if (PartnerAfterClick()) {
    // Read after the click: the box stays set while its partner is clear.
    if (!box->isChecked() && other == 0) box->setChecked(true);
    mine = box->isChecked() ? 1 : 0;
    return;
  }
  // The state before the click decides: a set box clears only beside a
  // set partner.
  if (mine == 1 && other != 1) box->setChecked(true);
  else mine = mine == 1 ? 0 : 1;
}

// Loads the members but no controls, so it has to run before on_init_dialog() for the values to
// appear. The address comes as a whole field, with its format, and is made mandatory.
void CAnlEventDetailDlg::FromCondition(const CValueField& address, const AnlEventCondition& c) {
  m_address = address;
  m_address.allowEmpty = 0;
  m_addressMask.ExprValueSetWord(c.addressMask);
  AnlSizeToControls(c.sizeCode, &m_ignoreSize, &m_size);
  AnlAccessToControls(c.access, &m_read, &m_write);
  m_compare = AnlCompareToRadio(c.compare, c.compareNot);
  m_data.ExprValueSetI64(c.data);
  m_dataMask.ExprValueSetI64(c.dataMask);
}

// Writes everything except the address, which stays in m_address. With comparison off, the data
// and its mask are still stored and compareNot keeps its old value.
void CAnlEventDetailDlg::ToCondition(AnlEventCondition* c) const {
  c->addressMask = m_addressMask.ExprValueGetLowWord();
  c->sizeCode = AnlSizeFromControls(m_ignoreSize, m_size);
  c->access = AnlAccessFromControls(m_read, m_write);
  AnlCompareFromRadio(m_compare, &c->compare, &c->compareNot);
  c->data = m_data.ExprValueGetI64();
  c->dataMask = m_dataMask.ExprValueGetI64();
}

// Moves values between controls and members, into the members when save is true. The first field
// that fails ends the exchange with false; members read before that point keep their new values.
bool CAnlEventDetailDlg::Exchange(bool save) {
  auto* size = kzui::find_control_as<QComboBox>(this, m_ids.size);
  if (save) {
    m_ignoreSize = buttonOf(this, m_ids.ignoreSize)->isChecked() ? 1 : 0;
    // A combo box without a selection reports -1, which is stored as 0.
    m_size = std::max(0, size->currentIndex());
    m_read = buttonOf(this, m_ids.read)->isChecked() ? 1 : 0;
    m_write = buttonOf(this, m_ids.write)->isChecked() ? 1 : 0;
    // Starting at 0 covers the first radio button, so the loop needs to test just the other two.
    m_compare = 0;
    for (int i = 1; i < 3; ++i)
      if (buttonOf(this, m_ids.compareFirst + i)->isChecked()) m_compare = i;
  } else {
    buttonOf(this, m_ids.ignoreSize)->setChecked(m_ignoreSize != 0);
    size->setCurrentIndex(m_size);
    buttonOf(this, m_ids.read)->setChecked(m_read != 0);
    buttonOf(this, m_ids.write)->setChecked(m_write != 0);
    for (int i = 0; i < 3; ++i) buttonOf(this, m_ids.compareFirst + i)->setChecked(m_compare == i);
  }
  if (!ExchangeOwn(save)) return false;
  CDataExchange dx{this, save};
  if (!DDX_ValueField(dx, m_ids.address, m_address) || dx.failed) return false;
  if (!DDX_ValueField(dx, m_ids.mask, m_addressMask) || dx.failed) return false;
  if (!DDX_ValueField(dx, m_ids.data, m_data) || dx.failed) return false;
  return DDX_ValueField(dx, m_ids.dataMask, m_dataMask) && !dx.failed;
}

// Sets the enabled state from the members. Everything handled here needs m_dataKind 1; the data
// fields also need a comparison, and the size fields need "ignore size" to be off. The address is
// left alone, and a derived class adds its own rules at the end.
void CAnlEventDetailDlg::Enable() {
  const bool data = m_dataKind == 1;
  for (int id : {m_ids.maskLabel, m_ids.mask, m_ids.ignoreSize, m_ids.attrGroup, m_ids.read, m_ids.write,
                 m_ids.compareGroup, m_ids.compareFirst, m_ids.compareFirst + 1, m_ids.compareFirst + 2})
    brkui::enable(Ctl(id), data);
  for (int id : {m_ids.dataLabel, m_ids.data, m_ids.dataMaskLabel, m_ids.dataMask})
    brkui::enable(Ctl(id), data && m_compare != 0);
  for (int id : {m_ids.sizeLabel, m_ids.size}) brkui::enable(Ctl(id), data && m_ignoreSize == 0);
  EnableOwn();
}

bool CAnlEventDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  auto* size = kzui::find_control_as<QComboBox>(this, m_ids.size);
  size->clear();
  // The items must exist before Exchange(false) selects one by index. Enable() follows because it
  // works from the same members.
  for (int i = 0; EventSizeTable[i].code != -10; ++i) size->addItem(brkui::str(EventSizeTable[i].nameId));
  Exchange(false);
  Enable();
  return true;
}

// If a field is rejected the dialog stays open, so the user can correct the entry.
void CAnlEventDetailDlg::on_ok() {
  if (Exchange(true)) end_dialog(kzui::kIdOk);
}

// ---- The performance area's side ----

namespace {
// These values are positional and must follow the member order of Ids. The compare group lists
// only its first radio id; the two after it are implied.
const CAnlEventDetailDlg::Ids kPfmDetailIds = {2335, 4182, 4183, 4192, 4193, 4186, 4187, 4188, 4189, 4190, 4191,
                                         4194, 4195, 4198, 4199, 4200, 4201};
const CAnlEventDetailDlg::Ids kTrgDetailIds = {2334, 4281, 4282, 4286, 4287, 4288, 4289, 4290, 4291, 4292, 4293,
                                         4298, 4299, 4294, 4295, 4296, 4297};
const CAnlEventDetailDlg::Ids kSeqDetailIds = {2294, 4034, 4035, 4044, 4045, 4038, 4039, 4040, 4041, 4042, 4043,
                                         4046, 4047, 4050, 4051, 4052, 4053};
}  // namespace

CAnlPfmEvtDetailDlg::CAnlPfmEvtDetailDlg(QWidget* parent) : CAnlEventDetailDlg(parent, kPfmDetailIds, "ｲﾍﾞﾝﾄ詳細") {}

// The label is created empty and gets its text in ExchangeOwn() when the dialog is loaded.
void CAnlPfmEvtDetailDlg::BuildOwn(QBoxLayout* layout) { layout->addWidget(brkui::with(new QLabel(this), 4181)); }

// Area 2 gives "AREA2 : START", or "AREA2 : END" when m_end is set. Even the longest int stays
// within the 32 characters. There is nothing to read back, so saving succeeds at once.
bool CAnlPfmEvtDetailDlg::ExchangeOwn(bool save) {
  if (!save) {
    char title[32];
    std::snprintf(title, sizeof title, m_end ? "AREA%d : END" : "AREA%d : START", m_area);
    kzui::find_control_as<QLabel>(this, 4181)->setText(QString::fromLatin1(title));
  }
  return true;
}

// ---- The trace trigger ----

CAnlTrcTrgDetailDlg::CAnlTrcTrgDetailDlg(QWidget* parent) : CAnlEventDetailDlg(parent, kTrgDetailIds, "ﾄﾚｰｽﾄﾘｶﾞ詳細") {}

void CAnlTrcTrgDetailDlg::BuildOwn(QBoxLayout* layout) {
  auto* g = brkui::group(this, 4283, "ﾄﾚｰｽ動作");
  auto* h = new QHBoxLayout(g);
  h->addWidget(brkui::radio(g, 4284, "ﾄﾚｰｽ開始(&C)"));
  h->addWidget(brkui::radio(g, 4285, "ﾄﾚｰｽ停止(&P)"));
  h->addStretch(1);
  layout->addWidget(g);
}

// The action is 0 for start and 1 for stop. Only the stop button is read, so no selection at all
// counts as start.
bool CAnlTrcTrgDetailDlg::ExchangeOwn(bool save) {
  if (save) m_action = buttonOf(this, 4285)->isChecked() ? 1 : 0;
  else buttonOf(this, 4284)->setChecked(m_action == 0), buttonOf(this, 4285)->setChecked(m_action == 1);
  return true;
}

// ---- The sequence level ----

CAnlSeqDetailDlg::CAnlSeqDetailDlg(QWidget* parent) : CAnlEventDetailDlg(parent, kSeqDetailIds, "ｼｰｹﾝｽ詳細") {
  // The pass count is decimal, ranges from 1 to 16777215 and starts at 1. The range is in place
  // before the value is set.
  m_passCount.ExprValueReset(0);
  m_passCount.ExprValueSetRadix(10);
  m_passCount.ExprValueSetPrefixFlag(0);
  m_passCount.ExprValueSetRange(1, 0xFFFFFF);
  m_passCount.ExprValueSetWord(1);
}

void CAnlSeqDetailDlg::BuildOwn(QBoxLayout* layout) {
  auto* h = new QHBoxLayout;
  h->addWidget(brkui::label(this, 4032, "LEVEL(&V):"));
  auto* level = brkui::combo(this, 4033);
  // The item order defines m_level: RESTART is 0 and LEVEL1 to LEVEL3 are 1 to 3.
  for (const char* t : {"RESTART", "LEVEL1", "LEVEL2", "LEVEL3"}) level->addItem(QString::fromLatin1(t));
  h->addWidget(level, 1);
  layout->addLayout(h);
  // Connected after the items are added, because adding the first item already changes the index.
  // The handler would then look for the pass count controls, which BuildAfterAddress() creates
  // later.
  connect(level, &QComboBox::currentIndexChanged, this, [this](int i) {
    m_level = std::max(0, i);
    EnableOwn();
  });
}

void CAnlSeqDetailDlg::BuildAfterAddress(QGridLayout* grid, int* row) {
  grid->addWidget(brkui::label(this, 4036, "ﾊﾟｽｶｳﾝﾄ(&P):"), *row, 0);
  grid->addWidget(brkui::edit(this, 4037), (*row)++, 1);
}

bool CAnlSeqDetailDlg::ExchangeOwn(bool save) {
  auto* level = kzui::find_control_as<QComboBox>(this, 4033);
  // The level is read before the pass count, since the check below depends on it. With RESTART,
  // m_passCount keeps its earlier value.
  if (save) m_level = std::max(0, level->currentIndex());
  else level->setCurrentIndex(m_level);
  CDataExchange dx{this, save};
  // RESTART has no pass count: its field is not read.
  if (save && m_level == 0) return true;
  return DDX_ValueFieldEx(dx, 4037, m_passCount) && !dx.failed;
}

// Runs at the end of Enable() and on each level change, and depends on the level alone.
void CAnlSeqDetailDlg::EnableOwn() {
  for (int id : {4036, 4037}) brkui::enable(Ctl(id), m_level != 0);
}
