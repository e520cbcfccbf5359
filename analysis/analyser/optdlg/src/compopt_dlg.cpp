// The compiler option dialog (733): family, message language, chip and
// CPU, the general options of the family's set, and the buttons of the
// detail dialogs; command 32787 around it.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolTip>

#include <algorithm>

#include "kzanalyser/compiler.h"
#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/project.h"
#include "kzui/services.h"
#include "kzui/strings.h"
#include "widgets.h"

namespace kzanalyser {

using namespace optdlg;

namespace {
// Edits the compiler options of one family at a time and carries the result into the project.
// Members mirror the controls through do_data_exchange; a family change stores them into the old
// family's set and loads the new one's. The option sets are shared and change at once, while the
// blocks are copies, of which on_ok writes back the chosen one. Button publishes the family, level
// and CPU before it opens a detail dialog that reads them. RunCompilerOptionCommand presets the
// dialog and, after OK, copies the result into the application.
constexpr int kFamily = 1170, kLanguage = 1171, kModel = 1049, kRamConst = 1123, kHaldaLabel = 1165, kLevel = 1080,
              kExecMode = 1126, kWarning = 1187, kDebug = 1103, kStack = 1104, kDefaultFile = 976, kOther = 1102,
              kChip = 977, kCpu = 1282, kHelp = 1022;
// The ten controls ANSI disables.
constexpr int kFamilyControls[] = {1126, 1080, 1187, 1103, 976, 1102, 1104, 989, 990, 991};


// Joins lines with spaces: "-a\r\n-b\n-c" becomes "-a -b -c". The pairs go first, or each would
// leave its \r behind. Working on CP932 bytes is sound here, because neither byte can be the
// second half of a two-byte character.
std::string one_line(std::string t) {
  for (size_t at; (at = t.find("\r\n")) != std::string::npos;) t.replace(at, 2, " ");
  std::replace(t.begin(), t.end(), '\n', ' ');
  return t;
}
}  // namespace

CCompOptDlg::CCompOptDlg(QWidget* parent, CompOptDialogContext& ctx) : kzui::Dialog(parent), ctx_(ctx) {
  setObjectName("733");
  kzui::set_control_id(this, 733);
  setWindowTitle(ctx_.text ? ctx_.text(2686) : QString());
  if (windowTitle().isEmpty()) setWindowTitle(tr2("Compiler options", "コンパイラオプション"));
}

CCompOptDlg::~CCompOptDlg() = default;

void CCompOptDlg::build() {
  auto* grid = new QGridLayout(this);
  int row = 0;
  // row is captured by reference, so a label and its control land in the row that is current at
  // the call; the caller advances it.
  auto add = [&](const QString& label, QWidget* w, int col = 0, int id = 0) {
    auto* l = new QLabel(label, this);
    if (id) kzui::set_control_id(l, id);
    grid->addWidget(l, row, col);
    grid->addWidget(w, row, col + 1);
  };
  // The order matters: on_init_dialog removes entries by position, and MapCompilerKind turns the
  // remaining positions into stored family codes.
  QComboBox* family = combo(this, kFamily,
                            {QStringLiteral("KZ (ccdrive)"), QStringLiteral("HALDA-16 (ccdrive733)"),
                             QStringLiteral("HALDA-8 (ccdrive352)"), QStringLiteral("KZ-V (ccdrive817)"),
                             QStringLiteral("ANSI")});
  add(tr2("Com&piler:", "コンパイラ(&P):"), family);
  add(tr2("&Messages:", "メッセージ(&M):"), combo(this, kLanguage, {QStringLiteral("SJIS"), QStringLiteral("ASCII")}), 2);
  ++row;
  QComboBox* chip = combo(this, kChip, {}, true);
  chip->setMinimumWidth(160);
  add(tr2("C&hip:", "チップ(&H):"), chip);
  add(tr2("C&PU:", "CPU(&U):"), combo(this, kCpu), 2);
  ++row;
  add(tr2("Memory model:", "メモリモデル:"),
      combo(this, kModel, {tr2("Small", "スモール"), tr2("Medium", "ミディアム"), tr2("Compact", "コンパクト"),
                           tr2("Large", "ラージ")}),
      0, kHaldaLabel);
  grid->addWidget(with_id(new QCheckBox(tr2("Constants in RAM", "定数を RAM に置く"), this), kRamConst), row, 2, 1, 2);
  ++row;
  // The position is the stored level, so Z is 5 and P is 6. The optimisation dialog uses the same
  // number as index into the set's levels and its caption table.
  add(tr2("&Optimisation:", "最適化(&O):"),
      combo(this, kLevel, {"0", "1", "2", "3", "4", tr2("Z (size)", "Z (サイズ)"), tr2("P (speed)", "P (速度)")}));
  add(tr2("&Output:", "出力(&T):"),
      combo(this, kExecMode, {tr2("Preprocessed source (-P)", "前処理結果 (-P)"), tr2("Assembly source (-S)", "アセンブリソース (-S)")}), 2);
  ++row;
  add(tr2("&Warning level:", "警告レベル(&W):"), combo(this, kWarning, {"0", "1", "2", "3", "4"}));
  ++row;
  grid->addWidget(with_id(new QCheckBox(tr2("&Debug information", "デバッグ情報(&D)"), this), kDebug), row, 0, 1, 2);
  grid->addWidget(with_id(new QCheckBox(tr2("&Stack information", "スタック情報(&S)"), this), kStack), row++, 2, 1, 2);
  grid->addWidget(with_id(new QCheckBox(tr2("De&fault option file", "デフォルトオプションファイル(&F)"), this), kDefaultFile),
                  row++, 0, 1, 2);
  grid->addWidget(new QLabel(tr2("Other o&ptions:", "その他のオプション(&R):"), this), row++, 0, 1, 4);
  auto* other = with_id(new QPlainTextEdit(this), kOther);
  other->setFixedHeight(56);
  grid->addWidget(other, row++, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  const std::pair<int, QString> detail[] = {
      {988, tr2("P&reprocessor...", "プリプロセッサ(&R)...")}, {989, tr2("&Language...", "言語(&L)...")},
      {990, tr2("Optimisation &details...", "最適化の詳細(&E)...")}, {991, tr2("Output sec&tions...", "出力セクション(&T)...")},
      {992, tr2("O&verview...", "一覧(&V)...")}};
  for (const auto& [id, label] : detail) {
    auto* b = with_id(new QPushButton(label, this), id);
    buttons->addWidget(b);
    // The init capture is needed because id is a structured binding, which a lambda can't portably
    // capture by its plain name.
    connect(b, &QPushButton::clicked, this, [this, id = id] { Button(id); });
  }
  grid->addLayout(buttons, row++, 0, 1, 4);
  auto* bottom = new QHBoxLayout;
  auto* help = with_id(new QPushButton(tr2("&Help", "ヘルプ(&H)"), this), kHelp);
  connect(help, &QPushButton::clicked, this, [] { kzui::show_help(2686); });  // the keyword of string 2686
  bottom->addWidget(help);
  bottom->addStretch();
  bottom->addWidget(ok_button());
  bottom->addWidget(cancel_button());
  grid->addLayout(bottom, row, 0, 1, 4);
  // activated comes from the user's choice and not from setCurrentIndex, so loading the controls
  // doesn't start a family change.
  connect(family, &QComboBox::activated, this, [this](int) { FamilyChanged(); });
}

// A failed lookup is remembered too. An id asked for before build has made its control would stay
// null for the life of the dialog.
QWidget* CCompOptDlg::Ctl(int id) {
  auto it = controls_.find(id);
  if (it != controls_.end()) return it->second;
  QWidget* w = kzui::find_control(this, id);
  controls_.emplace(id, w);
  return w;
}

// Moves data between members and controls, towards the members when saving. A list position of -1
// stands for no selection in both directions. The void casts give both branches of the conditional
// the same type. Controls that aren't found are skipped and their members keep their values.
void CCompOptDlg::do_data_exchange(kzui::DataExchange& dx) {
  const bool save = dx.saving();
  auto list = [&](int id, int& v) {
    if (auto* c = CtlAs<QComboBox>(id)) save ? void(v = c->currentIndex()) : c->setCurrentIndex(v);
  };
  auto box = [&](int id, int& v) {
    if (auto* b = CtlAs<QCheckBox>(id)) save ? void(v = b->isChecked() ? 1 : 0) : b->setChecked(v != 0);
  };
  list(kFamily, familyPos);
  list(kLanguage, language);
  list(kModel, memoryModelSel);
  box(kRamConst, ramConst);
  list(kLevel, optimizeLevelSel);
  list(kExecMode, execModeSel);
  list(kWarning, warningLevelSel);
  box(kDebug, debugInfo);
  box(kStack, stackInfo);
  box(kDefaultFile, defaultOptionFile);
  // Text that is already equal isn't set again, since setPlainText would reset the cursor and the
  // undo history.
  if (auto* e = CtlAs<QPlainTextEdit>(kOther)) {
    if (save) otherOptionsText = e->toPlainText();
    else if (e->toPlainText() != otherOptionsText) e->setPlainText(otherOptionsText);
  }
  list(kChip, chipIndex);
  list(kCpu, cpuIndex);
}

// Changes the controls but not chipIndex and cpuIndex. Callers have to set these themselves, or
// the next update_data(false) puts the earlier positions back over the ones selected here.
void CCompOptDlg::FillLists(int family, int chip) {
  const ChipCpuLists l = FillCpuAndChipLists(blocks[static_cast<size_t>(family)], family, chip);
  auto* c = CtlAs<QComboBox>(kChip);
  auto* p = CtlAs<QComboBox>(kCpu);
  c->clear();
  p->clear();
  for (const std::string& s : l.chips) c->addItem(kzui::cp932_to_qstring(s));
  for (const std::string& s : l.cpus) p->addItem(kzui::cp932_to_qstring(s));
  c->setCurrentIndex(l.chip);
  p->setCurrentIndex(l.cpu);
  c->setEnabled(l.enabled);
  p->setEnabled(l.enabled);
}

// Buttons 988 and 992 aren't in the table, so the preprocessor sheet and the overview stay
// available for ANSI.
void CCompOptDlg::EnableFamilyControls(bool on) {
  for (int id : kFamilyControls)
    if (QWidget* w = Ctl(id)) w->setEnabled(on);
}

void CCompOptDlg::ShowHaldaControls(int family) {
  for (int id : {kModel, kRamConst, kHaldaLabel})
    if (QWidget* w = Ctl(id)) w->setVisible(family == kKindHalda16);
  if (QWidget* w = Ctl(kChip)) w->setVisible(true);
}

// Fills the members alone; they reach the controls with the next update_data(false). A family
// without a set leaves the members as they were. The set's cpuIndex isn't taken here:
// FamilyChanged reads it after it has refilled the lists.
void CCompOptDlg::LoadFromSet(int family, bool with_language) {
  CCompOptSet* s = sets[family];
  if (!s) return;
  execModeSel = s->execMode;
  optimizeLevelSel = s->optimizeLevel;
  warningLevelSel = s->warningLevel;
  debugInfo = s->debugInfo;
  stackInfo = s->stackInfo;
  defaultOptionFile = s->defaultOptionFile;
  otherOptionsText = kzui::cp932_to_qstring(s->otherOptions);
  if (with_language) language = s->language;
}

QString CCompOptDlg::OtherOptionsOneLine() const { return kzui::cp932_to_qstring(one_line(kzui::qstring_to_cp932(otherOptionsText))); }

// Writes into the shared set straight away, before OK. The other options are flattened to one line
// here, so a family change and back shows them without their line breaks.
void CCompOptDlg::StoreIntoSet(CCompOptSet& s, bool with_language) {
  s.cpuIndex = cpuIndex;
  s.execMode = execModeSel;
  s.optimizeLevel = optimizeLevelSel;
  s.warningLevel = warningLevelSel;
  s.debugInfo = debugInfo;
  s.stackInfo = stackInfo;
  s.defaultOptionFile = defaultOptionFile;
  s.otherOptions = one_line(kzui::qstring_to_cp932(otherOptionsText));
  if (with_language) s.language = language;
}

bool CCompOptDlg::on_init_dialog() {
  auto* family = kzui::find_control_as<QComboBox>(this, kFamily);
  // Position 1 twice: removing HALDA-16 moves HALDA-8 into its place. KZ, KZ-V and ANSI are left
  // at 0, 1 and 2.
  family->removeItem(1);
  family->removeItem(1);
  shownFamily = MapCompilerKind(familyPos, false);
  targets_[shownFamily] = std::make_unique<Target>();
  targets_[shownFamily]->chip = chipIndex;
  // sets holds pointers to the working sets, blocks holds copies of the project's. A cancelled
  // dialog can drop the copies, but the sets have to be read back from their files.
  for (int k = 0; k < 5; ++k) {
    sets[k] = ctx_.sets ? (*ctx_.sets)[k] : nullptr;
    if (ctx_.app) blocks[static_cast<size_t>(k)] = ctx_.app->project.sets[k];
  }
  FillLists(shownFamily, chipIndex);
  // 0 is SJIS and 1 is ASCII, as in the list. The first load passes false so that the set's
  // language doesn't replace this choice.
  language = ctx_.english_ui ? 1 : 0;
  titleSuffix = CompOptTitleSuffix(shownFamily);
  LoadFromSet(shownFamily, false);
  ShowHaldaControls(shownFamily);
  // The members have to be complete before this call, as no update_data(false) follows it in this
  // method.
  const bool ok = kzui::Dialog::on_init_dialog();
  if (shownFamily == kKindANSI) EnableFamilyControls(false);
  if (ctx_.english_ui && !ctx_.japanese_system) enable(this, kLanguage, false);
  if (QWidget* chip = kzui::find_control(this, kChip); chip && ctx_.text) chip->setToolTip(ctx_.text(33048));
  return ok;
}

// Swaps the dialog to another family. The controls are read first, while the lists still hold the
// old family's entries; then the old set is stored and the new one loaded. The chip position isn't
// part of the set and is kept in targets_, so coming back to a family restores it; a family shown
// for the first time starts at chip 0.
void CCompOptDlg::FamilyChanged() {
  update_data(true);
  const int n = MapCompilerKind(familyPos, false);
  const int old = shownFamily;
  const int taken_cpu = cpuIndex, taken_chip = chipIndex;
  FillLists(n, 0);
  if (CCompOptSet* s = sets[old]) {
    cpuIndex = taken_cpu;
    StoreIntoSet(*s, true);
  }
  if (!targets_[old]) targets_[old] = std::make_unique<Target>();
  // An editable list may have no position, -1; that is kept as the first entry.
  targets_[old]->chip = taken_chip < 0 ? 0 : taken_chip;
  titleSuffix = CompOptTitleSuffix(n);
  EnableFamilyControls(n != kKindANSI);
  cpuIndex = sets[n] ? sets[n]->cpuIndex : -1;
  auto* cpu = CtlAs<QComboBox>(kCpu);
  // With no set cpuIndex is -1, for which itemText gives an empty name.
  cpuName = kzui::qstring_to_cp932(cpu->itemText(cpuIndex));
  if (ctx_.app) UpdateCpuMacro(n, cpuName, ctx_.app->cpu_macro);
  if (ctx_.app) ctx_.app->chip_name = cpuName;  // the core: the block's ChipList
  LoadFromSet(n, true);
  shownFamily = n;
  if (!targets_[n]) targets_[n] = std::make_unique<Target>();
  chipIndex = targets_[n]->chip;
  if (n == kKindHalda16) {
    ramConst = targets_[n]->ram;
    memoryModelSel = targets_[n]->model;
  }
  ShowHaldaControls(n);
  update_data(false);
}

bool CCompOptDlg::ChipChecked() {
  chipName = kzui::qstring_to_cp932(CtlAs<QComboBox>(kChip)->currentText());
  if (CheckChipName(chipName)) return true;
  if (ctx_.prompts)
    ctx_.prompts->Box(0x30, kMsgChipNameEmpty, ctx_.text ? ctx_.text(kMsgChipNameEmpty).toStdString() : "");
  return false;
}

// Takes over the controls and publishes selectedFamily, optimizeLevel, memoryModel and cpuName,
// which the detail dialogs and the command text use. A refused chip name stops it before any of
// them opens.
void CCompOptDlg::Button(int id) {
  update_data(true);
  selectedFamily = MapCompilerKind(familyPos, false);
  optimizeLevel = optimizeLevelSel;
  memoryModel = memoryModelSel < 0 ? 0 : memoryModelSel;
  cpuName = kzui::qstring_to_cp932(CtlAs<QComboBox>(kCpu)->currentText());
  if (ctx_.app) {
    UpdateCpuMacro(selectedFamily, cpuName, ctx_.app->cpu_macro);
    ctx_.app->chip_name = cpuName;  // the core: the block's ChipList
  }
  if (!ChipChecked()) return;
  const int f = selectedFamily;
  CompilerOptionSet& block = blocks[static_cast<size_t>(f)];
  const std::string macro = ctx_.app ? ctx_.app->cpu_macro : std::string();
  switch (id) {
    case 988:
      preprocessorCaption = (ctx_.text ? ctx_.text(2530) : QString()) + QString::fromStdString(titleSuffix);
      FillPredefinedMacros(block, f, macro, chipName);
      RunPreproSheet(*this);
      break;
    case 989: {
      CCompOptLangDlg d(*this);
      d.do_modal();
      break;
    }
    case 990:
      if (f == kKindKZ || f == kKindANSI || f == kKindKZV) {
        COptDetailDlg d(*this, f == kKindKZV);
        d.do_modal();
      }
      break;
    case 991:
      if (f == kKindKZ || f == kKindANSI || f == kKindKZV) {
        COutputSectionDlg d(*this, f == kKindKZV);
        d.do_modal();
      }
      break;
    case 992:
      // The macros and the set must be up to date before BuildCommandText, which gets both. The
      // language isn't stored yet; it goes in through the input structure instead.
      FillPredefinedMacros(block, f, macro, chipName);
      if (CCompOptSet* s = sets[f]) {
        StoreIntoSet(*s, false);
        CommandTextInput in{ctx_.state, f, chipName, language, memoryModel};
        commandText[f] = BuildCommandText(in, block, s);
      }
      ShowOverview();
      break;
    default: break;
  }
}

void CCompOptDlg::on_ok() {
  update_data(true);
  const int f = MapCompilerKind(familyPos, false);
  auto* chip = kzui::find_control_as<QComboBox>(this, kChip);
  cpuName = kzui::qstring_to_cp932(CtlAs<QComboBox>(kCpu)->currentText());
  if (ctx_.app) {
    UpdateCpuMacro(f, cpuName, ctx_.app->cpu_macro);
    ctx_.app->chip_name = cpuName;  // the core: the block's ChipList
  }
  // Returning without end_dialog keeps the dialog open for another try.
  if (!ChipChecked()) return;
  CompilerOptionSet& block = blocks[static_cast<size_t>(f)];
  if (f != kKindANSI) {
    // A typed name may not be in the list yet. The list is rebuilt from the block after
    // TakeTypedChip, and the returned position is selected.
    const int at = TakeTypedChip(block, chipName);
    chip->clear();
    for (const std::string& s : block.CpuList) chip->addItem(kzui::cp932_to_qstring(s));
    chip->setCurrentIndex(at);
  }
  if (ctx_.app) ctx_.app->project.sets[f] = block;
  // chipIndex still holds the position from before the list was rebuilt. The second read takes the
  // new one, which RunCompilerOptionCommand stores. Flattening the other options has to follow, as
  // this read brings the line breaks back.
  update_data(true);
  otherOptionsText = OtherOptionsOneLine();
  if (CCompOptSet* s = sets[f]) StoreIntoSet(*s, true);
  // All three are saved, not just the chosen family, because family changes and detail dialogs may
  // have altered the others.
  for (int k : {kKindKZ, kKindANSI, kKindKZV})
    if (sets[k]) sets[k]->SaveToProject();
  end_dialog(kzui::kIdOk);
}

// Returns 1 after OK and 0 after Cancel or when the context lacks the application or the sets.
int RunCompilerOptionCommand(QWidget* parent, CompOptDialogContext& ctx, AnaState& state) {
  if (!ctx.app || !ctx.sets) return 0;
  AnaProjectApp& app = *ctx.app;
  const int current = app.compiler;
  CCompOptDlg dlg(parent, ctx);
  dlg.familyPos = MapCompilerKind(current, true);
  if (current >= 0 && current < 5) {
    // The names cross: the dialog's chip list is filled from CpuList and goes with SelectedCpu,
    // while its CPU position goes with ChipIndex and ChipList.
    dlg.chipIndex = app.project.sets[current].SelectedCpu;
    dlg.cpuIndex = app.project.sets[current].ChipIndex;
  }
  if (current == kKindHalda16) {
    dlg.memoryModelSel = app.project.memory_model;
    dlg.ramConst = app.project.ram_const;
  }
  const int r = dlg.do_modal();
  if (r != kzui::kIdOk) {
    // Undoes what the dialog and its detail dialogs already wrote into the shared sets.
    for (int k : {kKindKZ, kKindANSI, kKindKZV})
      if (CCompOptSet* s = (*ctx.sets)[k]) s->ReadDataFile();
    return 0;
  }
  const int family = MapCompilerKind(dlg.familyPos, false);
  app.project.compiler = app.compiler = app.current_set = family;
  if (family == kKindHalda16) {
    app.project.memory_model = dlg.memoryModelSel;
    app.project.ram_const = dlg.ramConst;
  }
  // on_ok has already replaced this block with the edited copy, so the reference shows the new
  // lists.
  CompilerOptionSet& block = app.project.sets[family];
  if (CCompOptSet* s = (*ctx.sets)[family]) {
    s->WriteDataFile();
    block.LangLevel = s->langLevel;
  }
  // No selection, -1, becomes 0. With an empty list the size tests below then fail and the
  // application's names stay as they are.
  block.SelectedCpu = std::max(0, dlg.chipIndex);
  block.ChipIndex = std::max(0, dlg.cpuIndex);
  // The application's names in the block's words: cpu_name the model
  // (CpuList, "-cpu"), chip_name and chip_index the core (ChipList).
  if (static_cast<size_t>(block.SelectedCpu) < block.CpuList.size())
    app.cpu_name = block.CpuList[static_cast<size_t>(block.SelectedCpu)];
  if (static_cast<size_t>(block.ChipIndex) < block.ChipList.size())
    app.chip_name = block.ChipList[static_cast<size_t>(block.ChipIndex)];
  app.chip_index = block.ChipIndex;
  app.message_language = dlg.language;
  // Position 0 gives KVLANG=SJIS, another one KVLANG=ASCII.
  const std::string kvlang = std::string("KVLANG=") + (dlg.language != 0 ? "ASCII" : "SJIS");
  for (int k : {kKindKZ, kKindANSI, kKindKZV}) {
    std::vector<std::string>& env = state.compilers[k].tool_env;
    // Matches the prefix at position 0. An existing entry is replaced in place, so repeated runs
    // don't pile up further ones.
    auto it = std::find_if(env.begin(), env.end(), [](const std::string& e) { return e.rfind("KVLANG=", 0) == 0; });
    if (it != env.end()) *it = kvlang;
    else env.push_back(kvlang);
  }
  app.modified = true;  // after every OK
  return 1;
}

}  // namespace kzanalyser
