// The analysis option dialog (705).
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

#include "kzanalyser/compiler.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {
// build gives these ids to the widgets, and the other methods find each widget again by id and
// class instead of holding pointers. Changing a control's type or id therefore means changing both
// build and every lookup of it.
constexpr int kCompiler = 1199, kChip = 1282, kCpu = 918, kLevel = 822, kStack = 835, kInline = 839,
              kWarning = 847, kOptions = 919, kHelp = 824;
}  // namespace

// The dialog edits its own copies of the compiler sets. The project's values are read when it
// opens and written back only by on_ok, so closing it any other way drops the edits.
CAnalysisOptionDlg::CAnalysisOptionDlg(QWidget* parent, AnaProjectApp& app, int32_t& inline_limit)
    : kzui::Dialog(parent), app_(app), inline_limit_(inline_limit) {
  setObjectName("705");
  setWindowTitle(ui_text("Analysis Options", "解析オプション"));
}

// Per-compiler dialog state is made on first use, with kind as the index. CPU position and
// language level are kept here while the user switches between compilers.
CompilerDialogState& CAnalysisOptionDlg::StateOf(int kind) {
  if (!states_[kind]) states_[kind] = std::make_unique<CompilerDialogState>(kind, 0);
  return *states_[kind];
}

void CAnalysisOptionDlg::build() {
  auto* grid = new QGridLayout(this);
  auto combo = [this](int id, bool editable = false) {
    auto* c = new QComboBox(this);
    c->setEditable(editable);
    c->setMinimumWidth(200);
    kzui::set_control_id(c, id);
    return c;
  };
  QComboBox* compiler = combo(kCompiler);
  // The template's five entries; positions 1 and 2 (the HALDA compilers)
  // go when the dialog opens.
  compiler->addItems({QStringLiteral("KZ (Ccdrive)"), QStringLiteral("HALDA-16 (Ccdrive733)"),
                      QStringLiteral("HALDA-8 (Ccdrive352)"), QStringLiteral("KZ-V (Ccdrive817)"),
                      QStringLiteral("ANSI (Ccdrive)")});
  QComboBox* chip = combo(kChip);
  QComboBox* cpu = combo(kCpu, true);
  QComboBox* level = combo(kLevel);
  // The position is the stored value: 0 standard, 1 extended, 2 strict ANSI. Reordering these
  // entries would change the meaning of saved levels.
  level->addItems({ui_text("Standard", "標準"), ui_text("Extended", "拡張"), ui_text("Strict ANSI", "厳密な ANSI")});
  QComboBox* warning = combo(kWarning);
  for (int n = 0; n <= 3; ++n) warning->addItem(QString::number(n));
  auto* stack = new QCheckBox(ui_text("&Stack calculation", "スタック計算(&S)"), this);
  kzui::set_control_id(stack, kStack);
  auto* limit = new QSpinBox(this);
  limit->setRange(0, 32767);
  kzui::set_control_id(limit, kInline);
  auto* options = new QPushButton(ui_text("Compiler &options...", "コンパイラオプション(&O)..."), this);
  kzui::set_control_id(options, kOptions);
  auto* help = new QPushButton(ui_text("&Help", "ヘルプ(&H)"), this);
  kzui::set_control_id(help, kHelp);
  // The counter is shared by the add helper and the rows placed directly after it, so the order of
  // calls is the order on screen.
  int row = 0;
  auto add = [&](const QString& label, QWidget* w) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(w, row++, 1);
  };
  add(ui_text("&Compiler:", "コンパイラ(&C):"), compiler);
  add(ui_text("Chip &family:", "チップファミリ(&F):"), chip);
  add(ui_text("C&PU:", "CPU(&P):"), cpu);
  add(ui_text("&Language level:", "言語レベル(&L):"), level);
  add(ui_text("&Warning level:", "警告レベル(&W):"), warning);
  add(ui_text("&Inline size limit:", "インライン候補の上限(&I):"), limit);
  grid->addWidget(stack, row++, 1);
  grid->addWidget(options, row++, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch();
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  grid->addLayout(buttons, row, 0, 1, 2);
  // activated fires only on a choice by the user, so the setCurrentIndex in on_init_dialog does
  // not run CompilerChanged.
  connect(compiler, &QComboBox::activated, this, [this](int i) { CompilerChanged(i); });
  // clicked, unlike toggled, ignores setChecked. The forced untick for kind 3 thus leaves
  // saved_stack_ alone, and the user's tick returns with the next compiler of another kind.
  connect(stack, &QCheckBox::clicked, this, [this](bool on) { saved_stack_ = on ? 1 : 0; });
  connect(options, &QPushButton::clicked, this, [this] {
    // Stored first so that the copy handed on carries the chip now shown.
    StoreCurrent();
    const std::string name = kzui::qstring_to_cp932(kzui::find_control_as<QComboBox>(this, kCpu)->currentText());
    if (compiler_options && cpu_valid(current_, name)) compiler_options(*this, current_, copies_[current_]);
  });
  connect(help, &QPushButton::clicked, this, [] { kzui::show_help(705); });
}

int CAnalysisOptionDlg::language_level() const {
  // A combo box without a selection reports -1, which is passed on as 0.
  return std::max(0, kzui::find_control_as<QComboBox>(this, kLevel)->currentIndex());
}
int CAnalysisOptionDlg::chip_index() const {
  return std::max(0, kzui::find_control_as<QComboBox>(this, kChip)->currentIndex());
}
std::string CAnalysisOptionDlg::chip_text() const {
  return kzui::qstring_to_cp932(kzui::find_control_as<QComboBox>(this, kChip)->currentText());
}
std::string CAnalysisOptionDlg::cpu_text() const {
  return kzui::qstring_to_cp932(kzui::find_control_as<QComboBox>(this, kCpu)->currentText());
}

// Refills both lists for current_, so the caller must set current_ first and store the old
// selections before they are cleared here.
void CAnalysisOptionDlg::FillChipAndCpu() {
  const CompilerOptionSet& set = copies_[current_];
  auto* chip = kzui::find_control_as<QComboBox>(this, kChip);
  auto* cpu = kzui::find_control_as<QComboBox>(this, kCpu);
  chip->clear();
  cpu->clear();
  for (const std::string& c : set.ChipList) chip->addItem(kzui::cp932_to_qstring(c));
  for (const std::string& c : set.CpuList) cpu->addItem(kzui::cp932_to_qstring(c));
  // The inner max keeps the upper bound from falling below the lower one when the list is empty.
  // With three chips, a stored index of 7 selects position 2.
  chip->setCurrentIndex(std::clamp(set.ChipIndex, 0, std::max(0, chip->count() - 1)));
  cpu->setCurrentIndex(std::clamp(StateOf(current_).cpu_index, 0, std::max(0, cpu->count() - 1)));
}

// Saves what the controls show under current_. It must run while current_ still names the compiler
// on screen, otherwise one compiler's selections land in another's state.
void CAnalysisOptionDlg::StoreCurrent() {
  CompilerDialogState& s = StateOf(current_);
  s.cpu_index = std::max(0, kzui::find_control_as<QComboBox>(this, kCpu)->currentIndex());
  s.language_level = std::max(0, kzui::find_control_as<QComboBox>(this, kLevel)->currentIndex());
  copies_[current_].ChipIndex = std::max(0, kzui::find_control_as<QComboBox>(this, kChip)->currentIndex());
}

bool CAnalysisOptionDlg::on_init_dialog() {
  auto* compiler = kzui::find_control_as<QComboBox>(this, kCompiler);
  // The higher position goes first, as removing 1 would move the entry at 2 down. Positions 0, 1
  // and 2 are then KZ, KZ-V and ANSI, so a position is no longer a kind and MapCompilerKind has to
  // translate.
  compiler->removeItem(2);
  compiler->removeItem(1);
  current_ = app_.compiler;
  compiler->setCurrentIndex(MapCompilerKind(current_, true));
  for (int k = 0; k < 5; ++k) copies_[k] = app_.project.sets[k];
  saved_stack_ = app_.stackcalc;
  // Only the compiler in use gets its state from the project's CPU and language level; the others
  // keep what their state was constructed with.
  CompilerDialogState& s = StateOf(current_);
  s.cpu_index = std::max(0, copies_[current_].SelectedCpu);
  s.language_level = current_ == 3 ? 2 : copies_[current_].LangLevel;
  FillChipAndCpu();
  auto* stack = kzui::find_control_as<QCheckBox>(this, kStack);
  auto* level = kzui::find_control_as<QComboBox>(this, kLevel);
  stack->setChecked(current_ == 3 ? false : saved_stack_ != 0);
  stack->setEnabled(current_ != 3);
  level->setCurrentIndex(std::clamp(s.language_level, 0, 2));
  level->setEnabled(current_ != 3);
  kzui::find_control_as<QComboBox>(this, kWarning)->setCurrentIndex(std::clamp(app_.warning_level, 0, 3));
  kzui::find_control_as<QSpinBox>(this, kInline)->setValue(std::clamp(inline_limit_, 0, 32767));
  kzui::find_control(this, kCpu)->setToolTip(ui_text("The CPU name", "CPU 名"));
  return true;
}

void CAnalysisOptionDlg::CompilerChanged(int position) {
  // Must come before current_ changes and before the lists are refilled.
  StoreCurrent();
  const int kind = MapCompilerKind(position, false);
  auto* stack = kzui::find_control_as<QCheckBox>(this, kStack);
  auto* level = kzui::find_control_as<QComboBox>(this, kLevel);
  current_ = kind;
  CompilerDialogState& s = StateOf(kind);
  if (kind == 3) {
    stack->setChecked(false);
    stack->setEnabled(false);
    // Kind 3 is fixed at strict ANSI without stack calculation, so both controls are locked.
    s.language_level = 2;
    level->setEnabled(false);
  } else {
    stack->setChecked(saved_stack_ != 0);
    stack->setEnabled(true);
    level->setEnabled(true);
  }
  FillChipAndCpu();
  level->setCurrentIndex(std::clamp(s.language_level, 0, 2));
}

void CAnalysisOptionDlg::on_ok() {
  StoreCurrent();
  auto* cpu = kzui::find_control_as<QComboBox>(this, kCpu);
  const std::string name = kzui::qstring_to_cp932(cpu->currentText());
  // An invalid CPU name leaves the dialog open, with nothing yet written to the project.
  if (!cpu_valid(current_, name)) return;
  CompilerOptionSet& set = copies_[current_];
  if (current_ != 3) {
    // The box is editable, so its text may match an entry other than the selected one. The match
    // is exact and case-sensitive.
    const int at = cpu->findText(cpu->currentText());
    if (at < 0) {
      // Only a head that was typed (or taken from a file) gives way: a name
      // test would drop a real entry (the KZ-V list begins with another
      // than its default).
      if (set.ChipTyped && !set.CpuList.empty()) {
        // CpuList holds at most one typed name, at its head, marked by ChipTyped. Entering X into
        // A, B gives X, A, B; entering Y later gives Y, A, B.
        set.CpuList.erase(set.CpuList.begin());
        cpu->removeItem(0);
      }
      set.CpuList.insert(set.CpuList.begin(), name);
      set.ChipTyped = 1;
      cpu->insertItem(0, cpu->currentText());
      cpu->setCurrentIndex(0);
    } else {
      cpu->setCurrentIndex(at);
    }
  }
  // Read after the list was adjusted, so a newly inserted name is stored as index 0.
  set.SelectedCpu = std::max(0, cpu->currentIndex());
  set.LangLevel = StateOf(current_).language_level;
  // The copies go back: the current compiler's whole, the others' chip,
  // include and macro lists.
  for (int k = 0; k < 5; ++k) {
    CompilerOptionSet& target = app_.project.sets[k];
    if (k == current_) {
      target = copies_[k];
      continue;
    }
    // A CPU or language level picked for a compiler that was then left is not saved.
    target.ChipIndex = copies_[k].ChipIndex;
    target.IncludePaths = copies_[k].IncludePaths;
    target.Macros = copies_[k].Macros;
  }
  // Taken from the box and not from saved_stack_, so confirming with kind 3 stores 0 even if the
  // user had ticked it under another compiler.
  const bool stack = kzui::find_control_as<QCheckBox>(this, kStack)->isChecked();
  app_.stackcalc = app_.project.stackcalc = stack ? 1 : 0;
  app_.warning_level = app_.project.warning_level =
      std::max(0, kzui::find_control_as<QComboBox>(this, kWarning)->currentIndex());
  inline_limit_ = kzui::find_control_as<QSpinBox>(this, kInline)->value();
  // Both calls follow the loop, so the project's sets already hold the new values. The CPU is
  // passed by name, not by list position.
  SelectCompiler(app_, current_);
  SelectCpu(app_, name);
  app_.modified = true;
  done(kzui::kIdOk);
}

}  // namespace kzanalyser
