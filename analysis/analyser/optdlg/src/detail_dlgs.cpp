// The detail dialogs of the compiler option dialog: C language options
// (732), optimisation details (736 KZ and ANSI, 758 KZ-V), output sections
// (739, 759), and the function relation dialog of the call tree (721).
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSpinBox>

#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/model.h"
#include "kzanalyser/project.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "widgets.h"

namespace kzanalyser {

using namespace optdlg;

namespace {
// Lets the user edit the details behind the compiler option dialog and pick a related function
// from the call tree. The three option dialogs read the owner's selectedFamily, and the
// optimisation dialog also its optimizeLevel, so the owner must set these before opening them.
// Each loads its controls from the family's shared set and writes back on OK; without a set the
// controls have nothing to show. Where boxes depend on each other, a Rules method runs after
// loading and again on clicks. The relation dialog stands apart and leaves its result in chosen.
QString text_of(CCompOptDlg& o, int id) { return o.context().text ? o.context().text(id) : QString(); }
// The bottom row; help asks for the keyword string's topic (0: none).
QHBoxLayout* ok_cancel_help(kzui::Dialog* d, QPushButton* ok, QPushButton* cancel, int help_id, int keyword) {
  auto* row = new QHBoxLayout;
  auto* help = with_id(new QPushButton(tr2("&Help", "ヘルプ(&H)"), d), help_id);
  QObject::connect(help, &QPushButton::clicked, d, [keyword] { kzui::show_help(static_cast<uint32_t>(keyword)); });
  row->addWidget(help);
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}
}  // namespace

// 732.

CCompOptLangDlg::CCompOptLangDlg(CCompOptDlg& parent) : kzui::Dialog(&parent), owner_(parent) {
  setObjectName("732");
  kzui::set_control_id(this, 732);
}

// The stored values are button positions: 0 is unsigned and 1 signed in the first two groups, and
// the language level is 0 for -J e, 1 for -J a and 2 for -J c.
void CCompOptLangDlg::build() {
  setWindowTitle(tr2("C Language Options", "C 言語オプション") + QString::fromStdString(owner_.titleSuffix));
  auto* grid = new QGridLayout(this);
  grid->addWidget(radio_group(this, 1141, tr2("Plain char:", "char の符号:"),
                              {tr2("&Unsigned", "符号なし(&U)"), tr2("&Signed", "符号付き(&S)")}),
                  0, 0);
  grid->addWidget(radio_group(this, 1140, tr2("Bit fields:", "ビットフィールドの符号:"),
                              {tr2("U&nsigned", "符号なし(&N)"), tr2("S&igned", "符号付き(&I)")}),
                  0, 1);
  grid->addWidget(radio_group(this, 1111, tr2("Language level:", "言語レベル:"),
                              {tr2("&Embedded C++ (-J e)", "組み込み C++ (-J e)(&E)"), tr2("&Extended (-J a)", "拡張 (-J a)(&X)"),
                               tr2("S&trict (-J c)", "厳密 (-J c)(&T)")}),
                  1, 0, 1, 2);
  grid->addWidget(with_id(new QCheckBox(tr2("&Built-in library functions", "組み込みライブラリ関数(&B)"), this), 953), 2, 0, 1, 2);
  grid->addWidget(with_id(new QCheckBox(tr2("&Volatile optimisation", "volatile の最適化(&V)"), this), 954), 3, 0, 1, 2);
  grid->addWidget(with_id(new QCheckBox(tr2("&Real-time OS support", "リアルタイム OS 対応(&R)"), this), 956), 4, 0, 1, 2);
  grid->addLayout(ok_cancel_help(this, ok_button(), cancel_button(), 1028, 2685), 5, 0, 1, 2);
}

// The three radio groups are moved by hand in both directions, the check boxes by ddx_check. A
// group member still at its initial -1 has no button to name.
void CCompOptLangDlg::do_data_exchange(kzui::DataExchange& dx) {
  if (dx.saving()) {
    signChar = radio_value(this, 1141);
    signBit = radio_value(this, 1140);
    langLevel = radio_value(this, 1111);
  } else {
    set_radio(this, 1141, signChar);
    set_radio(this, 1140, signBit);
    set_radio(this, 1111, langLevel);
  }
  kzui::ddx_check(dx, 953, intLib);
  kzui::ddx_check(dx, 954, volatileOpt);
  kzui::ddx_check(dx, 956, itron);
}

// Fills the members first and lets the base class's on_init_dialog follow. The language level
// comes from the owner's block rather than the set, so it is there even for a family without a
// set.
bool CCompOptLangDlg::on_init_dialog() {
  const int f = owner_.selectedFamily;
  CCompOptSet* set = owner_.sets[f];
  if (set) {
    signChar = set->signChar;
    signBit = set->signBit;
    intLib = set->intLib;
    volatileOpt = set->volatileOpt;
    if (f != kKindKZV) itron = set->itron;
  }
  langLevel = owner_.blocks[static_cast<size_t>(f)].LangLevel;
  const bool r = kzui::Dialog::on_init_dialog();
  // Hidden for KZ-V, where itron is neither loaded nor stored; the set keeps the value it had.
  if (QWidget* w = kzui::find_control(this, 956)) w->setVisible(f != kKindKZV);
  return r;
}

// The language level goes into both the set and the owner's block. They must agree: this dialog
// reads it from the block, while RunCompilerOptionCommand copies the set's value into the project.
void CCompOptLangDlg::on_ok() {
  update_data(true);
  const int f = owner_.selectedFamily;
  if (CCompOptSet* set = owner_.sets[f]) {
    set->signChar = signChar;
    set->signBit = signBit;
    set->langLevel = langLevel;
    set->intLib = intLib;
    set->volatileOpt = volatileOpt;
    if (f != kKindKZV) set->itron = itron;
  }
  // Outside the test for a set, so the level is kept for a family that has none.
  owner_.blocks[static_cast<size_t>(f)].LangLevel = langLevel;
  end_dialog(kzui::kIdOk);
}

// 736 and 758.

namespace {
// The up-down control beside the line-count edit: a spin box whose own
// text is hidden (the edit shows the number).
class UpDown : public QSpinBox {
 public:
  // With its line edit hidden only the arrows are left; build connects the value to the separate
  // edit beside it.
  explicit UpDown(QWidget* parent) : QSpinBox(parent) {
    lineEdit()->hide();
    setFixedWidth(20);
  }
};
}  // namespace

namespace {
// Caption string ids by optimisation level, in the order of the owner's level list: 5, which is Z,
// gives 2467.
constexpr int kLevelNames[] = {2533, 2452, 2453, 2454, 2455, 2467, 2469};
}

COptDetailDlg::COptDetailDlg(CCompOptDlg& owner, bool kzv) : kzui::Dialog(&owner), owner_(owner), kzv_(kzv) {
  setObjectName(kzv ? "758" : "736");
  kzui::set_control_id(this, kzv ? 758 : 736);
}

int COptDetailDlg::Checked(int id) const { return checked(this, id); }
void COptDetailDlg::SetChecked(int id, int on) { set_checked(this, id, on); }
void COptDetailDlg::Enable(int id, bool on) {
  if (kzui::find_control_as<QRadioButton>(this, id)) enable_radio(this, id, on);
  else enable(this, id, on);
}

// Builds the controls for one family kind. Ids such as 957, 1117, 980 and 1128 don't exist for
// KZ-V, and 1240 to 1244 exist for KZ-V alone, so code that touches them has to test kzv_ first.
void COptDetailDlg::build() {
  setWindowTitle((kzv_ ? tr2("Optimisation Details (KZ-V)", "最適化の詳細 (KZ-V)") : tr2("Optimisation Details", "最適化の詳細")) +
                 QString::fromStdString(owner_.titleSuffix));
  auto* grid = new QGridLayout(this);
  grid->addWidget(with_id(new QLabel(this), kzv_ ? 1233 : 1009), 0, 0, 1, 3);
  int row = 1;
  if (!kzv_) {
    grid->addWidget(radio_group(this, 1117, tr2("Code addresses:", "コードアドレス:"), {tr2("Short", "ショート"), tr2("Long", "ロング")}), row, 0);
    grid->addWidget(radio_group(this, 980, tr2("Data addresses:", "データアドレス:"), {tr2("Short", "ショート"), tr2("Long", "ロング")}), row, 1);
    grid->addWidget(radio_group(this, 1128, tr2("Arguments:", "引数:"), {tr2("Stack (SARG)", "スタック (SARG)"), tr2("Registers (DARG)", "レジスタ (DARG)")}), row++, 2);
  }
  // The position is stored, not the number shown: an alignment of 8 is kept as 2.
  grid->addWidget(radio_group(this, 1158, tr2("Static data alignment:", "静的データの境界:"), {"1", "4", "8"}), row, 0);
  grid->addWidget(radio_group(this, 1019, tr2("Floating constants:", "浮動小数点定数:"), {tr2("Double", "double"), tr2("Float", "float")}), row++, 1);
  auto box = [&](int id, const QString& label, int r, int c) { grid->addWidget(with_id(new QCheckBox(label, this), id), r, c); };
  box(951, tr2("&Extended optimisation", "拡張最適化(&E)"), row, 0);
  box(948, tr2("&Alias analysis", "エイリアス解析(&A)"), row, 1);
  box(kzv_ ? 1242 : 957, tr2("&Scheduling", "スケジューリング(&S)"), row++, 2);
  if (kzv_) {
    box(1243, tr2("&Global scheduling", "グローバルスケジューリング(&G)"), row, 0);
    box(1241, tr2("&Predicates", "述語化(&P)"), row, 1);
    auto* ne_row = new QHBoxLayout;
    ne_row->addWidget(with_id(new QLabel(tr2("NE:", "NE:"), this), 1249));
    // All three entries are present at first, so a stored 2 can be selected before RefillNe
    // decides whether it may stay.
    auto* ne = combo(this, 1244, {text_of(owner_, 2816), text_of(owner_, 2817), text_of(owner_, 2818)});
    ne_row->addWidget(ne);
    grid->addLayout(ne_row, row++, 2);
  }
  box(960, tr2("Loop &unrolling", "ループ展開(&U)"), row, 0);
  if (kzv_) box(1240, tr2("Soft&ware pipelining", "ソフトウェアパイプライン(&W)"), row, 1);
  box(952, tr2("Inline standard &library", "標準ライブラリのインライン展開(&L)"), row++, 2);
  box(958, tr2("Inline &functions:", "関数をインライン展開(&F):"), row, 0);
  box(949, tr2("Inline all fu&nctions", "すべての関数をインライン展開(&N)"), row++, 1);
  auto* functions = with_id(new QPlainTextEdit(this), 1143);
  functions->setFixedHeight(64);
  grid->addWidget(functions, row++, 0, 1, 3);
  box(959, tr2("Inline functions up to", "次の行数までの関数を展開"), row, 0);
  auto* lines = new QHBoxLayout;
  auto* edit = with_id(new QLineEdit(this), 1144);
  edit->setMaximumWidth(80);
  auto* spin = with_id(new UpDown(this), 1145);
  lines->addWidget(edit);
  lines->addWidget(spin);
  lines->addWidget(with_id(new QLabel(tr2("lines", "行"), this), 1157));
  lines->addStretch();
  grid->addLayout(lines, row++, 1, 1, 2);
  grid->addLayout(ok_cancel_help(this, ok_button(), cancel_button(), kzv_ ? 1234 : 1029, kzv_ ? 2731 : 2687), row, 0, 1, 3);
  // The number goes from the arrows to the edit, and on_ok reads the edit.
  connect(spin, &QSpinBox::valueChanged, this, [edit](int v) { edit->setText(QString::number(v)); });
  // These are the boxes whose state decides whether other controls are usable. clicked isn't
  // emitted for setChecked, so loading the boxes from code doesn't run the rules.
  const std::vector<int> triggers = kzv_ ? std::vector<int>{949, 958, 959, 960, 1242, 1243} : std::vector<int>{949, 958, 959};
  // The lookup needs the finished controls, so this loop must stay behind their creation.
  for (int id : triggers)
    connect(kzui::find_control_as<QAbstractButton>(this, id), &QAbstractButton::clicked, this, [this] { Rules(); });
}

// Keeps "these functions" (958) and "all functions" (949) exclusive for KZ and ANSI. 958 is tested
// first: if both are checked, 949 is cleared and disabled and the function list 1143 opens. If 949
// alone is checked, 958 and 959 are cleared and disabled, and so are their fields 1143 and 1144.
void COptDetailDlg::InlineRules() {
  if (Checked(958)) SetChecked(949, 0);
  Enable(949, !Checked(958));
  Enable(1143, Checked(958));
  if (Checked(949)) {
    SetChecked(958, 0);
    SetChecked(959, 0);
  }
  Enable(958, !Checked(949));
  Enable(959, !Checked(949));
  // Settles the function list last, after the block above may have cleared 958.
  Enable(1143, !Checked(949) && Checked(958));
  Enable(1144, Checked(959));
}

// Rebuilds the list because its third entry isn't offered while both scheduling and global
// scheduling are checked. The position is read before clear loses it. A chosen 2 falls back to 0
// when both are on; 0 and 1 stay. Unchecking a box brings the entry back, but not the earlier
// choice.
void COptDetailDlg::RefillNe() {
  auto* ne = kzui::find_control_as<QComboBox>(this, 1244);
  if (!ne) return;
  ne_ = ne->currentIndex();
  const bool both = Checked(1242) && Checked(1243);
  ne->clear();
  ne->addItem(text_of(owner_, 2816));
  ne->addItem(text_of(owner_, 2817));
  if (!both) ne->addItem(text_of(owner_, 2818));
  if (both && ne_ == 2) ne_ = 0;
  ne->setCurrentIndex(ne_);
}

// Enables controls according to the level and the boxes. Disabling leaves the checks as they are,
// and on_ok stores them even from disabled boxes. Without a level the dialog behaves as at level
// 0, where the optimisation choices listed here are all closed.
void COptDetailDlg::Rules() {
  const int index = level ? level->index : 0;
  if (!kzv_) {
    if (index == 0) {
      for (int id : {948, 949, 951, 952, 958, 959, 960, 1143, 1144, 1145, 1157}) Enable(id, false);
      return;
    }
    // Level 1 closes loop unrolling; the other boxes follow the same rules as at higher levels.
    if (index == 1) Enable(960, false);
    InlineRules();
    return;
  }
  if (index == 0) {
    for (int id : {1244, 949, 951, 1241, 1243, 952, 959, 958, 948, 1242, 960, 1240, 1143, 1144, 1145, 1157, 1249})
      Enable(id, false);
    return;
  }
  if (index == 1) Enable(960, false);
  // Global scheduling needs scheduling. Its check survives while it is disabled.
  Enable(1243, Checked(1242));  // S
  RefillNe();                   // G
  Enable(1240, Checked(960));   // U
  // For KZ-V the boxes overruled by 949 are disabled but not cleared, so they come back as they
  // were when 949 is unchecked. If 949 and 958 are both checked, this branch lets 949 win.
  if (Checked(949)) {           // A
    for (int id : {958, 1143, 959, 1144, 1145}) Enable(id, false);
  } else {
    Enable(958, true);
    Enable(959, true);
    // While single functions are chosen, 949 is closed; unchecking 958 opens it again and closes
    // the function list.
    Enable(949, !Checked(958));  // F
    Enable(1143, Checked(958));
    Enable(1144, Checked(959));  // L
    Enable(1145, Checked(959));
  }
}

// Loads the controls directly, without members or do_data_exchange in between.
bool COptDetailDlg::on_init_dialog() {
  // A spin box stops at 99 unless given another range.
  kzui::find_control_as<QSpinBox>(this, 1145)->setRange(0, 32767);
  const int index = owner_.optimizeLevel;
  if (index >= 0 && index <= 6)
    kzui::find_control_as<QLabel>(this, kzv_ ? 1233 : 1009)->setText(text_of(owner_, kLevelNames[index]));
  CCompOptSet* set = owner_.sets[owner_.selectedFamily];
  // level points into the shared set, so on_ok writes straight to it. It is null without a set or
  // when the level, such as -1 for no selection, is outside the set's levels. Nothing is loaded
  // then.
  level = set && index >= 0 && static_cast<size_t>(index) < set->levels.size() ? &set->levels[static_cast<size_t>(index)]
                                                                               : nullptr;
  const AnaProjectApp* app = owner_.context().app;
  // For some project versions and file extensions the alias flag has the opposite sense. The same
  // invert_ must serve loading and storing: a stored 1 is shown unchecked, and left alone it is
  // stored as 1 again.
  invert_ = app && AliasInverted(kzv_, app->extension, ProjectVersionNumber(app->project_version));
  if (level) {
    const CCompOptLevel& l = *level;
    if (!kzv_) {
      set_radio(this, 1117, l.codeAddress);
      set_radio(this, 980, l.dataAddress);
      set_radio(this, 1128, l.param);
      SetChecked(957, l.schedule);
    } else {
      SetChecked(1242, l.schedule);
      SetChecked(1243, l.gs);
      SetChecked(1240, l.swpl);
      SetChecked(1241, l.predicate);
      // Must come before Rules, since RefillNe takes the position from the control.
      kzui::find_control_as<QComboBox>(this, 1244)->setCurrentIndex(l.ne);
    }
    set_radio(this, 1158, l.staticData);
    set_radio(this, 1019, l.floating);
    SetChecked(951, l.eopt);
    SetChecked(948, invert_ ? !l.alias : l.alias);
    SetChecked(960, l.unroll);
    SetChecked(952, l.inlineStdFunc);
    SetChecked(958, l.inlineFunc);
    SetChecked(949, l.inlineAllFunc);
    SetChecked(959, l.inlineLine);
    kzui::find_control_as<QPlainTextEdit>(this, 1143)->setPlainText(kzui::cp932_to_qstring(FunctionsText(l.functions)));
    kzui::find_control_as<QLineEdit>(this, 1144)->setText(QString::number(l.specifyLine));
  }
  // Runs last because it decides by the boxes just loaded, and for KZ and ANSI may also clear some
  // of them.
  Rules();
  return true;
}

void COptDetailDlg::on_ok() {
  // There is no place to store to, so OK just closes the dialog.
  if (!level) {
    end_dialog(kzui::kIdOk);
    return;
  }
  CCompOptLevel& l = *level;
  // The edit returns lines separated by \n, while the splitter is given \r\n.
  l.functions = SplitFunctionText(kzui::qstring_to_cp932(kzui::find_control_as<QPlainTextEdit>(this, 1143)->toPlainText().replace("\n", "\r\n")));
  l.specifyLine = AtolText(kzui::qstring_to_cp932(kzui::find_control_as<QLineEdit>(this, 1144)->text()));
  if (!kzv_) {
    l.codeAddress = radio_value(this, 1117);
    l.dataAddress = radio_value(this, 980);
    l.param = radio_value(this, 1128);
    l.schedule = Checked(957);
  } else {
    l.schedule = Checked(1242);
    l.gs = Checked(1243);
    l.swpl = Checked(1240);
    l.predicate = Checked(1241);
    l.ne = kzui::find_control_as<QComboBox>(this, 1244)->currentIndex();
  }
  l.staticData = radio_value(this, 1158);
  l.floating = radio_value(this, 1019);
  l.eopt = Checked(951);
  l.alias = invert_ ? !Checked(948) : Checked(948);
  l.unroll = Checked(960);
  l.inlineStdFunc = Checked(952);
  l.inlineFunc = Checked(958);
  l.inlineAllFunc = Checked(949);
  l.inlineLine = Checked(959);
  end_dialog(kzui::kIdOk);
}

// 739 and 759.

namespace {
// Control ids of one section's line in the dialog. The ids stand in the order address, name, type,
// which differs from the columns on screen.
struct Row {
  const char* kind;
  int address, name, type;
};
// The order is the index into the set's sections, for loading and storing alike; moving a line
// here would attach its fields to another section.
constexpr Row kRows[] = {{"CODE", 962, 963, 964}, {"INIT", 1037, 1038, 1039}, {"CONST", 973, 974, 975},
                         {"DATA", 982, 983, 984}, {"IO", 1043, 1044, 1045}};
}  // namespace

COutputSectionDlg::COutputSectionDlg(CCompOptDlg& owner, bool kzv) : kzui::Dialog(&owner), owner_(owner), kzv_(kzv) {
  setObjectName(kzv ? "759" : "739");
  kzui::set_control_id(this, kzv ? 759 : 739);
}

// Lays out one line per section and below it the listing and C++ options. The alignment and split
// controls 1271 to 1274 are made for KZ-V alone, so the other methods touch them behind a test of
// kzv_.
void COutputSectionDlg::build() {
  setWindowTitle((kzv_ ? tr2("Output Sections (KZ-V)", "出力セクション (KZ-V)") : tr2("Output Sections", "出力セクション")) +
                 QString::fromStdString(owner_.titleSuffix));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr2("Section", "セクション"), this), 0, 0);
  grid->addWidget(new QLabel(tr2("Name", "名前"), this), 0, 1);
  grid->addWidget(new QLabel(tr2("Type", "タイプ"), this), 0, 2);
  grid->addWidget(new QLabel(tr2("Address", "アドレス"), this), 0, 3);
  int row = 1;
  for (const Row& r : kRows) {
    grid->addWidget(new QLabel(QString::fromLatin1(r.kind), this), row, 0);
    grid->addWidget(with_id(new QLineEdit(this), r.name), row, 1);
    // The position is the stored type number: CODE 0, CONST 1, DATA 2, IO 3. There is no INIT
    // type, although there is an INIT section.
    grid->addWidget(combo(this, r.type, {"CODE", "CONST", "DATA", "IO"}), row, 2);
    grid->addWidget(with_id(new QLineEdit(this), r.address), row++, 3);
  }
  auto box = [&](int id, const QString& label, int r, int c, int span = 1) {
    grid->addWidget(with_id(new QCheckBox(label, this), id), r, c, 1, span);
  };
  box(961, tr2("&C source in the assembly listing", "C ソースを出力(&C)"), row, 0, 2);
  box(955, tr2("Assembly &listing", "アセンブルリスト(&L)"), row++, 2, 2);
  box(885, tr2("&Variables in source order", "変数を定義順に配置(&V)"), row++, 0, 2);
  box(1266, tr2("&Automatic template instantiation", "テンプレートの自動実体化(&A)"), row, 0, 2);
  auto* tl = new QHBoxLayout;
  tl->addWidget(with_id(new QLabel(tr2("Templates:", "テンプレート:"), this), 1149));
  tl->addWidget(combo(this, 1269, {tr2("None", "なし"), tr2("Used", "使用分"), tr2("Local", "ローカル"), tr2("All", "すべて")}));
  grid->addLayout(tl, row++, 2, 1, 2);
  box(1267, tr2("&Old for-init scope", "旧 for 初期化スコープ(&O)"), row, 0, 2);
  box(1268, tr2("Alternative &tokens", "代替トークン(&T)"), row++, 2, 2);
  auto* vl = new QHBoxLayout;
  vl->addWidget(new QLabel(tr2("Virtual tables:", "仮想関数テーブル:"), this));
  vl->addWidget(combo(this, 1270, {tr2("Default", "既定"), tr2("Force", "強制出力"), tr2("Suppress", "抑止")}));
  grid->addLayout(vl, row++, 0, 1, 2);
  if (kzv_) {
    box(1271, tr2("Align &branch targets", "分岐先を境界調整(&B)"), row++, 0, 2);
    auto* al = new QHBoxLayout;
    al->addWidget(with_id(new QLabel(tr2("Align:", "対象:"), this), 1151));
    al->addWidget(combo(this, 1273, {"FUNC", "LABEL", "LOOP", "INNERLOOP"}));
    al->addWidget(with_id(new QLabel(tr2("Boundary:", "境界:"), this), 1152));
    // The position is kept, so a boundary of 16 is stored as 1.
    al->addWidget(combo(this, 1272, {"8", "16"}));
    al->addWidget(new QLabel(tr2("Split sections:", "セクション分割:"), this));
    al->addWidget(combo(this, 1274, {tr2("No", "しない"), tr2("Yes", "する")}));
    grid->addLayout(al, row++, 0, 1, 4);
  }
  // The help keyword is 2730 for KZ-V, 0 for ANSI and thus no topic, and 2688 for KZ.
  grid->addLayout(ok_cancel_help(this, ok_button(), cancel_button(), kzv_ ? 1235 : 1030,
                                 kzv_ ? 2730 : owner_.selectedFamily == kKindANSI ? 0 : 2688), row, 0, 1, 4);
  connect(kzui::find_control_as<QAbstractButton>(this, 1266), &QAbstractButton::clicked, this, [this] { Rules(); });
  if (kzv_) connect(kzui::find_control_as<QAbstractButton>(this, 1271), &QAbstractButton::clicked, this, [this] { Rules(); });
}

// Automatic instantiation closes the template list, and the four alignment controls are open while
// 1271 is checked. Closed lists keep their positions, which OK still stores.
void COutputSectionDlg::Rules() {
  const bool ai = checked(this, 1266);
  enable(this, 1149, !ai);
  enable(this, 1269, !ai);
  if (!kzv_) return;
  const bool dl = checked(this, 1271);
  for (int id : {1273, 1151, 1272, 1152}) enable(this, id, dl);
}

bool COutputSectionDlg::on_init_dialog() {
  CCompOptSet* set = owner_.sets[owner_.selectedFamily];
  // Leaves the fields blank and skips the rules; on_ok stores nothing in this case either.
  if (!set) return true;
  // Bounded by both sides, so a set with fewer sections leaves the remaining lines empty.
  for (size_t i = 0; i < std::size(kRows) && i < set->sections.size(); ++i) {
    const CCompOptSection& s = set->sections[i];
    kzui::find_control_as<QLineEdit>(this, kRows[i].address)->setText(kzui::cp932_to_qstring(s.address.value_or("")));
    kzui::find_control_as<QLineEdit>(this, kRows[i].name)->setText(kzui::cp932_to_qstring(s.name.value_or("")));
    auto* type = kzui::find_control_as<QComboBox>(this, kRows[i].type);
    // With four entries a type of 4 or more has no match, and the list shows no selection.
    type->setCurrentIndex(s.type < type->count() ? s.type : -1);
  }
  // A value outside the list selects nothing instead of a wrong entry; unless the user chooses
  // one, pos then returns -1 on OK.
  auto pick = [&](int id, int v) {
    auto* c = kzui::find_control_as<QComboBox>(this, id);
    if (c) c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1);
  };
  set_checked(this, 961, set->cComment);
  set_checked(this, 955, set->asmList);
  set_checked(this, 885, set->sortVars);
  set_checked(this, 1266, set->autoInstantiation);
  pick(1269, set->templateMode);
  set_checked(this, 1267, set->oldForInit);
  set_checked(this, 1268, set->alternativeTokens);
  pick(1270, set->vtblMode);
  if (kzv_) {
    set_checked(this, 1271, set->divergenceLabel);
    pick(1273, set->align);
    pick(1272, set->boundary);
    pick(1274, set->splitSection);
  }
  // Needs the loaded state of 1266 and 1271, so it comes after them.
  Rules();
  return true;
}

void COutputSectionDlg::on_ok() {
  CCompOptSet* set = owner_.sets[owner_.selectedFamily];
  if (!set) {
    end_dialog(kzui::kIdOk);
    return;
  }
  auto pos = [&](int id) { return kzui::find_control_as<QComboBox>(this, id)->currentIndex(); };
  set->cComment = checked(this, 961);
  set->asmList = checked(this, 955);
  set->sortVars = checked(this, 885);
  set->autoInstantiation = checked(this, 1266);
  set->templateMode = pos(1269);
  set->oldForInit = checked(this, 1267);
  set->alternativeTokens = checked(this, 1268);
  set->vtblMode = pos(1270);
  if (kzv_) {
    set->divergenceLabel = checked(this, 1271);
    set->align = pos(1273);
    set->boundary = pos(1272);
    set->splitSection = pos(1274);
  }
  // With no type selected the position is -1: the empty text is passed as no value and the number
  // becomes 255. Such a number fails the count test in on_init_dialog, so it would again show as
  // no selection.
  for (size_t i = 0; i < std::size(kRows) && i < set->sections.size(); ++i) {
    auto* type = kzui::find_control_as<QComboBox>(this, kRows[i].type);
    const std::string type_text = kzui::qstring_to_cp932(type->currentText());
    set->SetSection(i, kzui::qstring_to_cp932(kzui::find_control_as<QLineEdit>(this, kRows[i].name)->text()),
                    type_text.empty() ? std::nullopt : std::optional<std::string>(type_text),
                    kzui::qstring_to_cp932(kzui::find_control_as<QLineEdit>(this, kRows[i].address)->text()),
                    static_cast<uint8_t>(type->currentIndex()));
  }
  end_dialog(kzui::kIdOk);
}

// 721.

CFuncRelationDlg::CFuncRelationDlg(QWidget* parent) : kzui::Dialog(parent) {
  setObjectName("721");
  kzui::set_control_id(this, 721);
  setWindowTitle(tr2("Function Relations", "関数の関係"));
}

void CFuncRelationDlg::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(with_id(new QLabel(this), 808), 0, 0, 1, 2);
  grid->addWidget(new QLabel(tr2("Calls:", "呼び出す関数:"), this), 1, 0);
  grid->addWidget(new QLabel(tr2("Called by:", "呼び出し元:"), this), 1, 1);
  auto* callees = with_id(new QListWidget(this), 814);
  auto* callers = with_id(new QListWidget(this), 813);
  grid->addWidget(callees, 2, 0);
  grid->addWidget(callers, 2, 1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok_button());
  row->addWidget(cancel_button());
  grid->addLayout(row, 3, 0, 1, 2);
  // Both lists get the same handlers and differ by the id that Selected receives. The double click
  // accepts the dialog only when a row is selected.
  for (QListWidget* l : {callees, callers}) {
    const int id = l == callees ? 814 : 813;
    connect(l, &QListWidget::itemSelectionChanged, this, [this, id] { Selected(id); });
    connect(l, &QListWidget::itemDoubleClicked, this, [this, l] {
      if (!l->selectedItems().isEmpty()) end_dialog(kzui::kIdOk);
    });
  }
}

// Without a current function both lists stay empty, so OK can't be enabled. show_bit4 affects the
// callees; the callers are taken as they are.
bool CFuncRelationDlg::on_init_dialog() {
  if (current) kzui::find_control_as<QLabel>(this, 808)->setText(kzui::cp932_to_qstring(current->name));
  callees_ = current ? RelationCallees(*current, show_bit4) : std::vector<AnaFunction*>{};
  callers_ = current ? current->callers : std::vector<AnaFunction*>{};
  for (auto [id, list] : {std::pair{814, &callees_}, std::pair{813, &callers_}}) {
    auto* l = kzui::find_control_as<QListWidget>(this, id);
    // Null entries get no row, so row numbers can differ from positions in the vector. Selected
    // therefore finds the function by the text of its row.
    for (AnaFunction* f : *list)
      if (f) l->addItem(kzui::cp932_to_qstring(FuncRelationRowText(*f, current)));
  }
  // Nothing is chosen yet; Selected enables it with the first selection.
  ok_button()->setEnabled(false);
  return true;
}

// Keeps a single selection across the two lists. Choosing a row in one clears the other, enables
// OK and sets chosen, which the caller can read after OK.
void CFuncRelationDlg::Selected(int id) {
  auto* l = kzui::find_control_as<QListWidget>(this, id);
  auto* other = kzui::find_control_as<QListWidget>(this, id == 814 ? 813 : 814);
  const QList<QListWidgetItem*> rows = l->selectedItems();
  if (rows.isEmpty()) {
    // An emptied selection closes OK only if the other list has none either. chosen isn't reset
    // here.
    if (other->selectedItems().isEmpty()) ok_button()->setEnabled(false);
    return;
  }
  {
    // Without the blocker, clearing would call Selected again for the other list.
    QSignalBlocker block(other);
    other->clearSelection();
  }
  ok_button()->setEnabled(true);
  // Looks in the vector that filled this list, with the row text turned back into CP932 as it was
  // when the row was made.
  chosen = RelationFunctionOfRow(id == 814 ? callees_ : callers_, kzui::qstring_to_cp932(rows.first()->text()));
}

}  // namespace kzanalyser
