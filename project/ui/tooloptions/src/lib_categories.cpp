// The librarian page's categories: General (5297, three switches) and the
// list output (5298): the create check over the contents, page breaks and
// the page layout fields, which cannot be left with a value out of range.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "kzopt/paths.h"
#include "kztolopt/tool_categories.h"
#include "kzui/helpers.h"
#include "check_state.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace {



// Ties a check box to its place in the record: the member pointer selects the byte that holds its
// state, and group and bit mark it as changed. One pair of load and click handlers can so serve
// all rows.
struct LibRow {
  int id;
  const char* ja;
  const char* en;
  uint32_t group, bit;
  uint8_t LibData::* value;
};
const LibRow kLibGeneral[3] = {
    {6185, "起動ﾒｯｾｰｼﾞを出力(&M)", "Output the start-up &message", LibData::kGroup1, LibData::kV, &LibData::V},
    {6186, "ﾃﾞﾊﾞｯｸﾞ情報を出力(&D)", "Output &debug information", LibData::kGroup1, LibData::kG, &LibData::g},
    {6187, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙの抑止(&F)", "Suppress the default option &file", LibData::kGroup1, LibData::kXdof,
     &LibData::xdof}};
// The position carries meaning: row 0 switches the whole list, rows 1 to 4 are its contents and
// row 5 suppresses page breaks. EnableListControls, OnCheck and the number checks use these
// indexes directly.
const LibRow kLibList[6] = {
    {6188, "ﾘｽﾄﾌｧｲﾙの作成(&L)", "Create a &list file", LibData::kGroup2, LibData::kM, &LibData::m},
    {6189, "ﾓｼﾞｭｰﾙ毎のｾｸｼｮﾝ名とｻｲｽﾞ(&S)", "&Section names and sizes per module", LibData::kGroup2, LibData::kS,
     &LibData::s},
    {6190, "ﾓｼﾞｭｰﾙ毎の外部定義ｼﾝﾎﾞﾙ(&D)", "External &definition symbols per module", LibData::kGroup2, LibData::kD,
     &LibData::d},
    {6191, "ﾓｼﾞｭｰﾙ毎の外部参照ｼﾝﾎﾞﾙ(&R)", "External &reference symbols per module", LibData::kGroup2, LibData::kR,
     &LibData::r},
    {6192, "全外部定義ｼﾝﾎﾞﾙと未解決参照ｼﾝﾎﾞﾙ(&A)", "&All external definitions and unresolved references",
     LibData::kGroup2, LibData::kA, &LibData::a},
    {6193, "改頁を抑止(&G)", "Suppress pa&ge breaks", LibData::kGroup2, LibData::kPlZero, &LibData::pl_zero}};
// The value is kept as text, so an unfinished or empty entry can be held as well. low and high are
// both allowed values, and message is shown when the text lies outside them.
struct LibNumber {
  int id, label;
  const char* ja;
  const char* en;
  uint32_t bit;
  std::string LibData::* value;
  uint32_t low, high, message;
  const char* message_ja;
  const char* message_en;
};
// Index 0 is the lines, which matter only while page breaks are made; index 1 is the columns. Both
// belong to kGroup2.
const LibNumber kLibNumbers[2] = {
    {6196, 6194, "行数(&N):", "Li&nes:", LibData::kPl, &LibData::pl, 20, 255, 8148, "E4610W: 行数の範囲は 20～255 です。",
     "E4610W: The lines must be from 20 to 255."},
    {6197, 6195, "桁数(&M):", "Colu&mns:", LibData::kPw, &LibData::pw, 80, 1023, 8149,
     "E4611W: 桁数の範囲は 80～1023 です。", "E4611W: The columns must be from 80 to 1023."}};

// True only when the text converts as a decimal number and lies within both bounds. For the lines,
// "20" and "255" pass while "19" and "256" do not.
bool lib_in_range(const QString& text, uint32_t low, uint32_t high) {
  uint32_t v = 0;
  return kzopt::TextToValue(v, stored(text), 10) && v >= low && v <= high;
}

}  // namespace

LibGeneralCategory::LibGeneralCategory() : ToolCategory(5297) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 3; ++i) {
    checks_[i] = new kzui::TriStateCheckBox(tr2(kLibGeneral[i].ja, kLibGeneral[i].en), this);
    kzui::set_control_id(checks_[i], kLibGeneral[i].id);
    grid->addWidget(checks_[i], i, 0);
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
  }
  grid->setRowStretch(3, 1);
}

// Without a record, or while locked, the boxes keep what they show.
void LibGeneralCategory::LoadFromData() {
  LibData* r = record();
  if (locked() || !r) return;
  for (int i = 0; i < 3; ++i) show_check_state(checks_[i], r->*kLibGeneral[i].value);
}

// Stores the state of the box and sets its bits in the mask, then lets ChangeStep carry the change
// on; the record must be up to date before that call.
void LibGeneralCategory::OnCheck(int i) {
  if (LibData* r = record()) {
    r->*kLibGeneral[i].value = static_cast<uint8_t>(check_state_of(checks_[i]));
    r->mask |= kLibGeneral[i].group | kLibGeneral[i].bit;
  }
  ChangeStep();
}

LibListCategory::LibListCategory() : ToolCategory(5298) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    checks_[i] = new kzui::TriStateCheckBox(tr2(kLibList[i].ja, kLibList[i].en), this);
    kzui::set_control_id(checks_[i], kLibList[i].id);
    // Indents the four content boxes to show that they depend on the box above them.
    if (i >= 1 && i <= 4) checks_[i]->setContentsMargins(20, 0, 0, 0);
    grid->addWidget(checks_[i], i, 0, 1, 2);
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
  }
  for (int i = 0; i < 2; ++i) {
    labels_[i] = new QLabel(tr2(kLibNumbers[i].ja, kLibNumbers[i].en), this);
    kzui::set_control_id(labels_[i], kLibNumbers[i].label);
    numbers_[i] = new QLineEdit(this);
    kzui::set_control_id(numbers_[i], kLibNumbers[i].id);
    numbers_[i]->setMaxLength(255);
    labels_[i]->setBuddy(numbers_[i]);
    grid->addWidget(labels_[i], 6 + i, 0);
    grid->addWidget(numbers_[i], 6 + i, 1);
    connect(numbers_[i], &QLineEdit::textChanged, this, [this, i] { OnNumberChanged(i); });
  }
  grid->setRowStretch(8, 1);
}

void LibListCategory::LoadFromData() {
  LibData* r = record();
  if (locked() || !r) return;
  // The checks are registered at the first load that finds a frame, because the guard belongs to
  // the frame. The flag keeps later loads from adding them again.
  if (!guarded_ && frame()) {
    guarded_ = true;
    for (int i = 0; i < 2; ++i)
      frame()->guard().add(numbers_[i], [this, i](const QString&) { return CheckNumber(i); });
  }
  // setText fires textChanged; the flag stops OnNumberChanged from storing the loaded values as
  // edits.
  loading_ = true;
  for (int i = 0; i < 6; ++i) show_check_state(checks_[i], r->*kLibList[i].value);
  for (int i = 0; i < 2; ++i) numbers_[i]->setText(shown(r->*kLibNumbers[i].value));
  loading_ = false;
  // Must follow the filling, since it reads the states of boxes 0 and 5.
  EnableListControls();
}

void LibListCategory::EnableListControls() {
  if (locked()) return;
  // Only a full check counts: when the selected targets differ and the box is mixed, everything
  // below it is disabled. With the list on and page breaks suppressed, the columns stay enabled
  // and the lines do not.
  const bool on = checks_[0]->checkState() == Qt::Checked;
  for (int i = 1; i < 6; ++i) checks_[i]->setEnabled(on);
  const bool lines = on && checks_[5]->checkState() != Qt::Checked;
  numbers_[0]->setEnabled(lines), labels_[0]->setEnabled(lines);
  numbers_[1]->setEnabled(on), labels_[1]->setEnabled(on);
}

void LibListCategory::OnCheck(int i) {
  if (LibData* r = record()) {
    r->*kLibList[i].value = static_cast<uint8_t>(check_state_of(checks_[i]));
    r->mask |= kLibList[i].group | kLibList[i].bit;
    // Switching page breaks decides whether the line count applies, so the count shown is stored
    // and marked along with the switch. It is taken as typed, without conversion.
    if (i == 5 && !numbers_[0]->text().isEmpty()) {
      r->pl = stored(numbers_[0]->text());
      r->mask |= LibData::kGroup2 | LibData::kPl;
    }
  }
  ChangeStep();
  EnableListControls();
}

// Stores each change of the text but leaves the range to CheckNumber, so a number still being
// typed is not refused.
void LibListCategory::OnNumberChanged(int i) {
  LibData* r = record();
  if (loading_ || (frame() && frame()->loading()) || !r) return;
  const std::string typed = stored(numbers_[i]->text());
  std::string converted;
  // Tells whether the field counts at present: the list is made and, for the lines, page breaks
  // are not suppressed.
  const bool active = check_state_of(checks_[0]) == 1 && (i != 0 || check_state_of(checks_[5]) != 1);
  // A text that does not convert is stored as empty while the field counts, and otherwise kept as
  // typed.
  if (kzopt::RadixConvertText(typed, converted, 4096, 10, 10)) r->*kLibNumbers[i].value = converted;
  else r->*kLibNumbers[i].value = active ? std::string() : typed;
  r->mask |= LibData::kGroup2 | kLibNumbers[i].bit;
  if (QWidget* apply = kzui::find_control(window(), 6071)) apply->setEnabled(true);
  DataChanged();
}

// Accepts a field that was not edited, and the line count while page breaks are suppressed.
// Otherwise the number must be in range: 19 lines give message 8148, while 20 lead to a commit if
// the columns are valid too.
QString LibListCategory::CheckNumber(int i) {
  LibData* r = record();
  if (locked() || !r || !(r->mask & kLibNumbers[i].bit)) return {};
  if (i == 0 && check_state_of(checks_[5]) == 1) return {};
  if (lib_in_range(numbers_[i]->text(), kLibNumbers[i].low, kLibNumbers[i].high)) {
    // The other field may still be out of range; it then gets the focus and the commit waits.
    if (QWidget* bad = GetInvalidControl()) bad->setFocus(Qt::OtherFocusReason);
    else Commit();
    return {};
  }
  CManGuiTolOptFrame* f = frame();
  // Brings the librarian page to the front before the message is returned, so that the field
  // concerned is visible.
  if (auto* s = f ? dynamic_cast<CManGuiTolOpt*>(f->sheet()) : nullptr; s && s->active_page() != f) {
    const int at = s->IndexOf(kPageLibrarian);
    if (at >= 0) s->set_active_page(at);
  }
  return page_text(kLibNumbers[i].message, kLibNumbers[i].message_ja, kLibNumbers[i].message_en);
}

// Finds the first number out of range among those that count at present. Without a checked list
// box there is none, and an empty field is passed over here, unlike in CheckNumber.
QWidget* LibListCategory::GetInvalidControl() {
  if (locked() || checks_[0]->checkState() != Qt::Checked) return nullptr;
  for (int i = 0; i < 2; ++i) {
    if (i == 0 && checks_[5]->checkState() == Qt::Checked) continue;
    const QString t = numbers_[i]->text();
    if (!t.isEmpty() && !lib_in_range(t, kLibNumbers[i].low, kLibNumbers[i].high)) return numbers_[i];
  }
  return nullptr;
}

}  // namespace kztolopt
