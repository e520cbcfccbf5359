// The converter page 5226 (whether the load-module converter runs, which
// one, its variant, the output formatting and a free option text) and its
// output formatting dialog 5310 (range and padding, normalised to the
// family's address width).
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "kzopt/family.h"
#include "kzopt/paths.h"
#include "kzprjmod/values.h"
#include "kztolopt/settings.h"
#include "kztolopt/tool_categories.h"
#include "kzui/helpers.h"
#include "check_state.h"
#include "option_field.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::stored;
using kzprjmod::tr2;

// Keeps the converter page and its record in step, and checks the texts of the output formatting
// dialog. ReloadFromData fills the controls from the record; the handlers store a change with its
// mask bits, commit it through the owner, and bring the enabled state and the result text up to
// date. The free option text differs: it is stored while typing and committed when the field is
// left. The dialog works on text copies, which OnChange takes into the record after OK. Once the
// sheet has run out of memory, locked() turns the combo, check box and button handlers into
// no-ops.
uint32_t FamilyAddressMask() {
  constexpr int bits = kzopt::KzFamily::kAddressBits;
  // A width of 32 is taken apart because shifting a 32-bit value by 32 is undefined; 24 bits, for
  // example, give 0xFFFFFF.
  return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

namespace {

// "H'" and the low byte of a padding text read in radix 16; empty when it
// is no number.
std::string padding_shown(const std::string& text, int form) {
  std::string t;
  // Anything shorter than the two prefix characters and two digits cannot be cut below and counts
  // as no number.
  if (!kzopt::RadixConvertTextAppend(text, t, 40, form, 16) || t.size() < 4) return {};
  // Keeps the prefix and the last two digits, so a converted H'0012 becomes H'12.
  return t.substr(0, 2) + t.substr(t.size() - 2);
}

// The two parts of a range text split at ','; false unless exactly two.
bool split_range(const std::string& range, std::string& start, std::string& end) {
  // Empty parts count: "10,20" and "," give two parts and pass, an empty text gives one and
  // "1,2,3" gives three, and both are refused. The outputs are then left untouched.
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t comma = range.find(',', from);
    parts.push_back(range.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() != 2) return false;
  start = parts[0], end = parts[1];
  return true;
}

// The range field: empty for targets that differ, "%s .. %s" in the "H'"
// form, else automatic.
QString range_shown(const std::string& range) {
  // Five asterisks mark targets with different ranges. An empty range, or one with an unreadable
  // part, ends up as automatic below.
  if (range == "*****") return {};
  std::string s, e, fs, fe;
  if (split_range(range, s, e) && kzopt::FormatOptionValue(s, fs, 16, 16) && kzopt::FormatOptionValue(e, fe, 16, 16))
    return shown(fs) + QStringLiteral(" .. ") + shown(fe);
  return page_text(8699, "自動", "Automatic");
}

// These values index both kCnvChecks and checks_, so the order here and in the table must agree.
enum { kRun, kStartup, kXdof, kAdjust, kEntry };
// One row per check box: control id, the two texts, the mask bit set on a change and the record
// byte it shows. The member pointer lets the loading loop and OnCheck treat all five alike.
struct CnvCheck {
  int id;
  const char* ja;
  const char* en;
  uint32_t bit;
  uint8_t CnvData::* value;
};
const CnvCheck kCnvChecks[5] = {
    {6220, "ﾛｰﾄﾞﾓｼﾞｭｰﾙｺﾝﾊﾞｰﾀを起動する(&R)", "&Run the load module converter", CnvData::kSelection,
     &CnvData::convert},
    {5620, "起動ﾒｯｾｰｼﾞを出力(&M)", "Output the start-up &message", CnvData::kV, &CnvData::V},
    {5621, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙの抑止(&D)", "Suppress the &default option file", CnvData::kXdof, &CnvData::xdof},
    {5771, "出力ﾌｧｲﾙを整形する(&A)", "Form&at the output file", CnvData::kAdjust, &CnvData::adjust},
    {5772, "ｽﾀｰﾄｱﾄﾞﾚｽﾚｺｰﾄﾞを出力(&E)", "Output the start address r&ecord", CnvData::kEntry, &CnvData::entry}};

QLabel* cnv_label(QWidget* parent, const QString& text, int id) {
  auto* l = new QLabel(text, parent);
  kzui::set_control_id(l, id);
  return l;
}

}  // namespace

CManGuiTolOptCnv::CManGuiTolOptCnv() : CManGuiTolOptPage(kPageConverter, 5226, tr2("ｺﾝﾊﾞｰﾀ", "Converter")) {}

// A page that is not in a tool option sheet counts as not locked.
bool CManGuiTolOptCnv::locked() const {
  auto* s = dynamic_cast<CManGuiTolOpt*>(sheet());
  return s && s->out_of_memory;
}

void CManGuiTolOptCnv::build() {
  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);
  for (int i = 0; i < 5; ++i) {
    checks_[i] = new kzui::TriStateCheckBox(tr2(kCnvChecks[i].ja, kCnvChecks[i].en), this);
    kzui::set_control_id(checks_[i], kCnvChecks[i].id);
    // clicked comes from the user and not from setCheckState, so loading the record does not run
    // OnCheck and needs no guard here.
    connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheck(i); });
  }
  format_label_ = cnv_label(this, tr2("変換形式(&F):", "Conversion &format:"), 5625);
  format_ = new QComboBox(this);
  kzui::set_control_id(format_, 5622);
  // The order of the entries is the record's kind: OnFormat stores the index as it is, and kinds 0
  // and 3 are the ones with variants.
  format_->addItem(page_text(8394, "ﾓﾄﾛｰﾗSﾌｫｰﾏｯﾄ(objtosrec)", "Motorola S format (objtosrec)"));
  format_->addItem(page_text(8393, "ｲﾝﾃﾙHEX形式(objtoihex)", "Intel HEX format (objtoihex)"));
  format_->addItem(page_text(8392, "ｲﾝﾃﾙ拡張HEX形式(objtoehex)", "Intel extended HEX format (objtoehex)"));
  format_->addItem(page_text(8683, "ｲﾝﾃﾙHEX32形式(objtohex)", "Intel HEX32 format (objtohex)"));
  variant_label_ = cnv_label(this, tr2("出力形式(&T):", "Output &type:"), 5769);
  variant_ = new QComboBox(this);
  kzui::set_control_id(variant_, 5770);
  grid->addWidget(checks_[kRun], 0, 0, 1, 3);
  grid->addWidget(format_label_, 1, 0);
  grid->addWidget(format_, 1, 1, 1, 2);
  grid->addWidget(checks_[kStartup], 2, 0, 1, 3);
  grid->addWidget(checks_[kXdof], 3, 0, 1, 3);
  grid->addWidget(variant_label_, 4, 0);
  grid->addWidget(variant_, 4, 1, 1, 2);
  grid->addWidget(checks_[kAdjust], 5, 0, 1, 3);
  auto* group = new QGroupBox(tr2("整形ﾌｫｰﾏｯﾄ", "Output formatting"), this);
  kzui::set_control_id(group, 5773);
  group_ = group;
  auto* g = new QGridLayout(group);
  range_label_ = cnv_label(group, tr2("出力範囲:", "Output range:"), 5776);
  range_ = new QLineEdit(group);
  kzui::set_control_id(range_, 5777);
  padding_label_ = cnv_label(group, tr2("ﾊﾟﾃﾞｨﾝｸﾞﾃﾞｰﾀ:", "Padding data:"), 5774);
  padding_ = new QLineEdit(group);
  kzui::set_control_id(padding_, 5775);
  for (QLineEdit* e : {range_, padding_}) e->setReadOnly(true);
  change_ = new QPushButton(tr2("変更(&C)...", "&Change..."), group);
  kzui::set_control_id(change_, 5778);
  // The button must not become the dialog's default button; Enter on it is handled by the event
  // filter instead.
  change_->setAutoDefault(false);
  change_->installEventFilter(this);
  g->addWidget(range_label_, 0, 0);
  g->addWidget(range_, 0, 1);
  g->addWidget(change_, 0, 2);
  g->addWidget(padding_label_, 1, 0);
  g->addWidget(padding_, 1, 1);
  grid->addWidget(group, 6, 0, 1, 3);
  grid->addWidget(checks_[kEntry], 7, 0, 1, 3);
  grid->setColumnStretch(1, 1);
  text_label_ = cnv_label(this, tr2("ｵﾌﾟｼｮﾝ文字列で指定する(&O):", "&Options as text:"), 5627);
  text_ = new QPlainTextEdit(this);
  kzui::set_control_id(text_, 5624);
  text_->setTabChangesFocus(true);
  text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 3 + 10);
  text_label_->setBuddy(text_);
  top->addWidget(text_label_);
  top->addWidget(text_);
  top->addWidget(cnv_label(this, tr2("ｵﾌﾟｼｮﾝ(&P):", "O&ptions:"), 5626));
  result_ = new QPlainTextEdit(this);
  kzui::set_control_id(result_, 5623);
  result_->setReadOnly(true);
  result_->setLineWrapMode(QPlainTextEdit::NoWrap);
  result_->setFixedHeight(result_->fontMetrics().lineSpacing() * 5 + 10);
  top->addWidget(result_);
  top->addStretch(1);
  // activated is sent for a choice by the user and not for setCurrentIndex, so loading cannot
  // write back into the record.
  connect(format_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnFormat(i); });
  connect(variant_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnVariant(i); });
  connect(change_, &QPushButton::clicked, this, [this] { OnChange(); });
  connect(text_, &QPlainTextEdit::textChanged, this, [this] {
    // Unlike the combos, setPlainText does send this signal; without the test, loading would mark
    // the text as changed.
    if (loading_) return;
    if (CnvData* r = data()) {
      r->extra = stored(text_->toPlainText());
      r->mask |= CnvData::kChanged | CnvData::kExtra;
      // Typing does not commit, so the Apply button has to be enabled here for the pending text to
      // be applied.
      if (QWidget* apply = kzui::find_control(window(), 6071)) apply->setEnabled(true);
    }
    RefreshOptionText();
  });
  // The option text commits when left, not towards Cancel or the dialog.
  guard().add(text_, [this](const QString&) {
    // Leaving the field without a pending change to the text commits nothing.
    if (CnvData* r = data(); r && (r->mask & CnvData::kExtra)) Commit();
    return QString();
  });
  // The record may have been set before the controls existed, so it is shown now.
  if (record_) ReloadFromData(mode_);
}

void CManGuiTolOptCnv::Commit() {
  if (owner_) owner_->CommitPageData(kPageConverter);
}

// Rebuilds the variant list for the record's kind, with the index matching the stored form number.
// It only ever disables the combo; enabling is left to Enable, which callers run afterwards.
void CManGuiTolOptCnv::FillVariants() {
  variant_->clear();
  const CnvData* r = data();
  const int kind = r ? r->kind : -1;
  if (kind == 0) {
    variant_->addItem(page_text(8684, "指定しない", "Not specified"));
    variant_->addItem(page_text(8685, "S1 ﾚｺｰﾄﾞ(16-bit address)", "S1 records (16-bit address)"));
    variant_->addItem(page_text(8686, "S2 ﾚｺｰﾄﾞ(24-bit address)", "S2 records (24-bit address)"));
    variant_->addItem(page_text(8687, "S3 ﾚｺｰﾄﾞ(32-bit address)", "S3 records (32-bit address)"));
    // A stored form outside 0 to 3 leaves the combo without a selection instead of showing a wrong
    // entry.
    variant_->setCurrentIndex(r->srec_form >= 0 && r->srec_form < 4 ? r->srec_form : -1);
  } else if (kind == 3) {
    variant_->addItem(page_text(8684, "指定しない", "Not specified"));
    variant_->addItem(page_text(8688, "HEX8(16-bit address)", "HEX8 (16-bit address)"));
    variant_->addItem(page_text(8689, "HEX16(20-bit address)", "HEX16 (20-bit address)"));
    // 8690 is the build engine's question about a project's build steps in
    // the module's table: this entry keeps its own text.
    variant_->addItem(tr2("HEX32(32-bit address)", "HEX32 (32-bit address)"));
    variant_->setCurrentIndex(r->hex_form >= 0 && r->hex_form < 4 ? r->hex_form : -1);
  } else {
    variant_->setEnabled(false);
  }
}

void CManGuiTolOptCnv::ReloadFromData(int mode) {
  mode_ = mode;
  // Before the controls exist only the mode is kept; build loads the record later.
  if (!created() || locked()) return;
  // Set while the controls are filled, so that the option text's change signal stores nothing.
  loading_ = 1;
  if (CnvData* r = data()) {
    for (int i : {kRun, kStartup, kXdof, kAdjust, kEntry}) {
      const uint8_t v = r->*kCnvChecks[i].value;
      checks_[i]->setCheckState(v == 1 ? Qt::Checked : v == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
    }
    // A kind outside 0 to 3 selects nothing. The variants follow from the kind and are refilled
    // next.
    format_->setCurrentIndex(r->kind >= 0 && r->kind < 4 ? r->kind : -1);
    FillVariants();
    padding_->setText(shown(padding_shown(r->fill, 16)));
    range_->setText(range_shown(r->range));
    text_->setPlainText(shown(r->extra));
  } else {
    FillVariants();
  }
  loading_ = 0;
  // Enable reads the check boxes, so they must already show the record.
  Enable();
  RefreshOptionText();
}

// The controls depend on each other in steps: the run box enables the page, kind 0 or 3 the
// variants and the formatting box, and that box the group. With kind 1 running, variants, group
// and start address record are greyed; with kind 3 all can be used.
void CManGuiTolOptCnv::Enable() {
  if (locked()) return;
  const CnvData* r = data();
  const int kind = r ? r->kind : -1;
  // A half-checked box, where the targets differ, counts as not running and greys the dependent
  // controls.
  const bool run = checks_[kRun]->checkState() == Qt::Checked;
  for (QWidget* w : std::initializer_list<QWidget*>{checks_[kStartup], checks_[kXdof], format_, format_label_, text_,
                                                    text_label_})
    w->setEnabled(run);
  const bool variant = run && (kind == 0 || kind == 3);
  variant_->setEnabled(variant), variant_label_->setEnabled(variant), checks_[kAdjust]->setEnabled(variant);
  const bool formatting = variant && checks_[kAdjust]->checkState() == Qt::Checked;
  for (QWidget* w : std::initializer_list<QWidget*>{group_, range_, padding_, range_label_, padding_label_, change_})
    w->setEnabled(formatting);
  checks_[kEntry]->setEnabled(run && kind == 3);
}

// The shown text is built anew from the record each time, with its macros expanded by the owner's
// model, so it never needs to be stored. Without a record or owner the field keeps its text.
void CManGuiTolOptCnv::RefreshOptionText() {
  if (!created() || !data() || !owner_ || locked()) return;
  QString t = shown(owner_->model().ExpandOptionTextMacros(BuildCnvOptionText(*data())));
  // Line ends are converted first, so that a trailing CR LF has become one newline and the cut
  // below removes it whole.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (t.endsWith('\n')) t.chop(1);
  show_option_text(result_, t);
}

bool CManGuiTolOptCnv::on_set_active() {
  if (locked()) return CManGuiTolOptPage::on_set_active();
  // Other pages may have changed what the macros expand to, so the text is renewed whenever the
  // page is shown.
  RefreshOptionText();
  const bool ok = CManGuiTolOptPage::on_set_active();
  if (format_ && format_->isEnabled()) format_->setFocus(Qt::OtherFocusReason);
  return ok;
}

bool CManGuiTolOptCnv::eventFilter(QObject* watched, QEvent* event) {
  if (watched == change_ && !locked() && click_on_enter(watched, event, false)) return true;
  return CManGuiTolOptPage::eventFilter(watched, event);
}

void CManGuiTolOptCnv::OnFormat(int index) {
  if (locked()) return;
  if (CnvData* r = data(); r && index >= 0) {
    r->kind = index;
    r->mask |= CnvData::kChanged | CnvData::kKind;
    // The old entries belong to the former kind. Filling can only grey the combo, so the Enable
    // call further down is needed to open it again for kinds 0 and 3.
    FillVariants();
  }
  Commit();
  Enable();
  RefreshOptionText();
}

void CManGuiTolOptCnv::OnVariant(int index) {
  if (locked()) return;
  if (CnvData* r = data(); r && index >= 0) {
    // Kinds 3 and 0 have separate fields and bits, so a choice made for one kind is still there
    // after switching to the other and back.
    if (r->kind == 3) r->hex_form = index, r->mask |= CnvData::kChanged | CnvData::kHex;
    else if (r->kind == 0) r->srec_form = index, r->mask |= CnvData::kChanged | CnvData::kSrec;
  }
  Commit();
  RefreshOptionText();
}

void CManGuiTolOptCnv::OnCheck(int i) {
  if (locked()) return;
  if (CnvData* r = data()) {
    // Stores 0, 1 or 2; 2 keeps the mixed state of differing targets.
    r->*kCnvChecks[i].value = static_cast<uint8_t>(check_state_of(checks_[i]));
    // The run flag is the configuration's own: its group alone.
    r->mask |= (i == kRun ? CnvData::kSelectionGroup : CnvData::kChanged) | kCnvChecks[i].bit;
  }
  Commit();
  // Other controls depend on these two boxes alone, so the rest need no new enabled state.
  if (i == kRun || i == kAdjust) Enable();
  RefreshOptionText();
}

// Runs the formatting dialog on copies of the range and padding. On Cancel the record stays as it
// was, and nothing is committed.
void CManGuiTolOptCnv::OnChange() {
  CnvData* r = data();
  if (locked() || !r) return;
  CManGuiCnvAdjust dialog(this);
  // A range that does not split into two parts, such as an automatic one, opens the dialog with
  // empty address fields.
  if (std::string s, e; split_range(r->range, s, e)) dialog.start = s, dialog.end = e;
  dialog.padding = r->fill;
  if (dialog.do_modal() != kzui::kIdOk) return;
  std::string fs, fe;
  // Empty addresses after OK mean the automatic range, which is stored as an empty text.
  if (dialog.start.empty() || dialog.end.empty()) {
    r->range.clear();
    r->mask |= CnvData::kChanged | CnvData::kRange;
  } else if (kzopt::FormatOptionValue(dialog.start, fs, -1, 16) && kzopt::FormatOptionValue(dialog.end, fe, -1, 16)) {
    // Joined with a comma because split_range expects exactly that. Storing uses form -1, while
    // the fields are shown with form 16.
    r->range = fs + "," + fe;
    r->mask |= CnvData::kChanged | CnvData::kRange;
  }
  // The field shows what is stored (nothing new after a failed format).
  range_->setText(range_shown(r->range));
  // A padding that cannot be read leaves the stored one and its bit alone.
  if (const std::string p = padding_shown(dialog.padding, -1); !p.empty()) {
    r->fill = p;
    r->mask |= CnvData::kChanged | CnvData::kFill;
  }
  padding_->setText(shown(padding_shown(r->fill, 16)));
  Commit();
  RefreshOptionText();
}

// The output formatting dialog 5310.

CManGuiCnvAdjust::CManGuiCnvAdjust(QWidget* parent, int address_bits)
    : kzui::Dialog(parent),
      mask_(address_bits > 0 && address_bits < 32 ? (1u << address_bits) - 1 : FamilyAddressMask()) {
  kzui::set_control_id(this, 5310);
  setWindowTitle(tr2("整形ﾌｫｰﾏｯﾄ", "Output Formatting"));
}

void CManGuiCnvAdjust::build() {
  auto* top = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr2("出力範囲", "Output range"), this);
  kzui::set_control_id(group, 6280);
  auto* g = new QGridLayout(group);
  start_ = new QLineEdit(group);
  kzui::set_control_id(start_, 6276);
  end_ = new QLineEdit(group);
  kzui::set_control_id(end_, 6277);
  g->addWidget(cnv_label(group, tr2("開始ｱﾄﾞﾚｽ(&S):", "&Start address:"), 6275), 0, 0);
  g->addWidget(start_, 0, 1);
  g->addWidget(cnv_label(group, tr2("終了ｱﾄﾞﾚｽ(&E):", "&End address:"), 6274), 1, 0);
  g->addWidget(end_, 1, 1);
  top->addWidget(group);
  auto* row = new QHBoxLayout;
  padding_ = new QLineEdit(this);
  kzui::set_control_id(padding_, 6279);
  row->addWidget(cnv_label(this, tr2("ﾊﾟﾃﾞｨﾝｸﾞﾃﾞｰﾀ(&P):", "&Padding data:"), 6278));
  row->addWidget(padding_, 1);
  top->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  top->addLayout(buttons);
  kzui::bind_label_mnemonics(this);
  setMinimumWidth(300);
}

bool CManGuiCnvAdjust::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  padding = padding_shown(padding, 16);
  std::string fs, fe;
  // Both addresses must convert, otherwise both are cleared, so the dialog does not open with one
  // end of a range.
  if (!start.empty() && !end.empty() && kzopt::FormatOptionValue(start, fs, 16, 16) &&
      kzopt::FormatOptionValue(end, fe, 16, 16))
    start = fs, end = fe;
  else
    start.clear(), end.clear();
  start_->setText(shown(start));
  end_->setText(shown(end));
  padding_->setText(shown(padding));
  return true;
}

// Shows the message, puts the focus on the field and selects the text to correct. It always
// returns false and leaves the dialog open; the caller has to return as well.
bool CManGuiCnvAdjust::Refuse(QLineEdit* edit, uint32_t id, const char* ja, const char* en, int from, int length) {
  // Message 8132 ends with the highest address, so its text is completed with a second one.
  if (id == 8132) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", mask_);
    std::string tail = kzprjmod::ModuleText(8433, kzprjmod::ja() ? "0x%Xです。" : "0x%X.");
    // The placeholder is replaced as plain text and the loaded text is never used as a format:
    // with a mask of 0xFFFF, "0x%X." becomes "0xFFFF.".
    if (const size_t at = tail.find("%X"); at != std::string::npos) tail.replace(at, 2, hex);
    page_message(id, ja, en, stored(QString::fromStdString(tail)), 0);
  } else {
    page_message(id, ja, en, "", 0);
  }
  edit->setFocus(Qt::OtherFocusReason);
  // A negative length, the default, selects the whole text.
  if (length < 0) edit->selectAll();
  else edit->setSelection(from, length);
  return false;
}

// Checks the fields from top to bottom and returns at the first one refused. The members change
// and the dialog closes only after every check has passed, so a refusal alters nothing but focus
// and selection.
void CManGuiCnvAdjust::on_ok() {
  // The constructor derived the limit from its address width: 16 bits allow up to 0xFFFF, while 0
  // or a width of 32 and more falls back to the family's mask.
  const uint32_t mask = mask_;
  const std::string s = stored(start_->text().trimmed()), e = stored(end_->text().trimmed());
  static const char* const kBadJa = "E4605W: 指定できない文字が含まれています。";
  static const char* const kBadEn = "E4605W: The text holds a character that cannot be given.";
  // One of the two alone is refused rather than dropped unasked.
  if (s.empty() && !e.empty())
    return (void)Refuse(start_, 8158, "E4620W: 開始ｱﾄﾞﾚｽを指定してください。", "E4620W: Specify the start address.");
  if (!s.empty() && e.empty())
    return (void)Refuse(end_, 8159, "E4621W: 終了ｱﾄﾞﾚｽを指定してください。", "E4621W: Specify the end address.");
  std::string fs, fe;
  // Both empty is allowed: the checks are skipped, start and end stay empty, and OnChange takes
  // that as the automatic range.
  if (!s.empty()) {
    uint32_t a = 0, b = 0;
    if (!kzopt::TextToValue(a, s, 16)) return (void)Refuse(start_, 8143, kBadJa, kBadEn);
    if (!kzopt::TextToValue(b, e, 16)) return (void)Refuse(end_, 8143, kBadJa, kBadEn);
    // Beyond the family's width is refused, not cut to it.
    if (a > mask) return (void)Refuse(start_, 8132, "E4420W: ｱﾄﾞﾚｽの最大値は", "E4420W: The highest address is ");
    if (b > mask) return (void)Refuse(end_, 8132, "E4420W: ｱﾄﾞﾚｽの最大値は", "E4420W: The highest address is ");
    // Equal addresses pass, giving a range of a single address.
    if (b < a)
      return (void)Refuse(end_, 8133, "E4421W: 開始ｱﾄﾞﾚｽが終了ｱﾄﾞﾚｽを超えています。",
                          "E4421W: The start address is above the end address.");
    kzopt::FormatOptionValue(s, fs, 16, 16);
    kzopt::FormatOptionValue(e, fe, 16, 16);
  }
  const std::string p = stored(padding_->text().trimmed());
  uint32_t pv = 0;
  // The padding is required even when the range is left empty.
  if (p.empty())
    return (void)Refuse(padding_, 8170, "E4632W: 値を指定してください。", "E4632W: Specify the value.");
  // A padding is one byte: a larger value is refused, not cut to its low
  // byte.
  if (!kzopt::TextToValue(pv, p, 16) || pv > 0xFF) return (void)Refuse(padding_, 8143, kBadJa, kBadEn);
  // fs and fe hold the normalised addresses, or stay empty when no range was given, and the
  // padding is reduced to its prefix and two digits.
  start = fs, end = fe, padding = padding_shown(p, 16);
  start_->setText(shown(start));
  end_->setText(shown(end));
  padding_->setText(shown(padding));
  end_dialog(kzui::kIdOk);
}

}  // namespace kztolopt
