// The performance control and display dialogs (see the header).
#include "kzdbgui/pfm_dlgs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cctype>
#include <cstdio>

#include "../../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/dlg_engine.h"

namespace {

constexpr uint16_t kDispErrParameter = 6, kDispErrOperand = 7;
// A double holds this value and every smaller whole number exactly, so the comparison in
// CheckValue is exact.
constexpr double kDispMaxTime = 281474976710655.0;  // 2^48 - 1
constexpr uint32_t kPfmWindowKind = 0x100c, kReloadSettings = 28;
constexpr int kDispTextMax = 2048;

QAbstractButton* pfmButton(QWidget* d, int id) { return kzui::find_control_as<QAbstractButton>(d, id); }

}  // namespace

// ---- Control ----

CPfmCtrlDlg::CPfmCtrlDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2229);
  setWindowTitle(brkui::text("ﾊﾟﾌｫｰﾏﾝｽ制御"));
}

void CPfmCtrlDlg::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioPair(this, 3301, "ﾊﾞｯﾌｧﾌﾙﾌﾞﾚｰｸ", 3302, "ﾌﾞﾚｰｸする(&B)", "ﾌﾞﾚｰｸしない(&N)"));
  DebOkCancelRow(this, v);
}

// Turns the engine's mode into the index of the radio button: mode 2 is the first (0), any other
// mode the second (1). On failure the errors are shown and -1 means that no choice is known.
int PfmReadBreakChoice() {
  uint32_t mode = 0;
  if (DlgEng().pfmGetMode(&mode) != 0) {
    ErrorsShow();
    return -1;
  }
  return mode == 2 ? 0 : 1;
}

// first is the id of the first button and the second must have the next id, so the same code can
// serve any page with such a pair.
void PfmShowBreakChoice(QWidget* page, int first, int choice) {
  // No choice: neither radio (the pair is not exclusive until one is set).
  for (int i = 0; i < 2; ++i) {
    QAbstractButton* b = pfmButton(page, first + i);
    b->setAutoExclusive(false);
    b->setChecked(choice == i);
    b->setAutoExclusive(true);
  }
}

// Reads the pair back with the same numbers: 0 for the first button, 1 for the second, -1 when
// neither is set.
int PfmTakeBreakChoice(QWidget* page, int first) {
  return pfmButton(page, first + 1)->isChecked() ? 1 : pfmButton(page, first)->isChecked() ? 0 : -1;
}

int PfmSendBreakChoice(int choice) {
  // The reverse of PfmReadBreakChoice: choice 1 is sent as mode 1 and choice 0 as mode 2.
  const int r = DlgEng().pfmSetMode(choice == 1 ? 1 : 2);
  if (r != 0) ErrorsShow();
  return r;
}

bool CPfmCtrlDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  m_breakChoice = PfmReadBreakChoice();
  PfmShowBreakChoice(this, 3302, m_breakChoice);
  return true;
}

void CPfmCtrlDlg::on_ok() {
  m_breakChoice = PfmTakeBreakChoice(this, 3302);
  // The dialog stays open when the engine refuses the mode; the errors have been shown by then.
  if (PfmSendBreakChoice(m_breakChoice) == 0) end_dialog(kzui::kIdOk);
}

// ---- Display ----

CPfmDispDlg::CPfmDispDlg(QWidget* parent) : kzui::Dialog(parent) {
  kzui::set_control_id(this, 2230);
  setWindowTitle(brkui::text("ﾊﾟﾌｫｰﾏﾝｽ表示設定"));
}

void CPfmDispDlg::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioPair(this, 3304, "表示ﾓｰﾄﾞ", 3305, "自動(&A)", "ﾏﾆｭｱﾙ(&M)"));
  auto* g = new QGridLayout;
  g->addWidget(brkui::label(this, 3307, "単位:"), 0, 0);
  g->addWidget(brkui::with(new QLabel(this), 3308), 0, 1);
  g->addWidget(brkui::label(this, 3309, "下限値(&L):"), 1, 0);
  g->addWidget(brkui::edit(this, 3310), 1, 1);
  g->addWidget(brkui::label(this, 3311, "間隔(&I):"), 2, 0);
  g->addWidget(brkui::edit(this, 3312), 2, 1);
  v->addLayout(g);
  DebOkCancelRow(this, v);
  for (int id : {3310, 3312}) kzui::find_control_as<QLineEdit>(this, id)->setMaxLength(kDispTextMax);
  // clicked comes only from the user, not from setChecked, so on_init_dialog has to set the
  // enabled state itself.
  connect(pfmButton(this, 3305), &QAbstractButton::clicked, this, [this] { EnableManual(false); });
  connect(pfmButton(this, 3306), &QAbstractButton::clicked, this, [this] { EnableManual(true); });
}

void CPfmDispDlg::EnableManual(bool on) {
  for (int id : {3309, 3310, 3311, 3312}) brkui::enable(kzui::find_control(this, id), on);
}

// Moves the values between controls and members: with save into the members, otherwise into the
// controls. The members must be set before the first call with false.
void CPfmDispDlg::Exchange(bool save) {
  auto* lower = kzui::find_control_as<QLineEdit>(this, 3310);
  auto* interval = kzui::find_control_as<QLineEdit>(this, 3312);
  if (save) {
    m_classChoice = pfmButton(this, 3306)->isChecked() ? 1 : 0;
    m_lowerText = lower->text().left(kDispTextMax).toStdString();
    m_intervalText = interval->text().left(kDispTextMax).toStdString();
  } else {
    pfmButton(this, 3305)->setChecked(m_classChoice == 0);
    pfmButton(this, 3306)->setChecked(m_classChoice == 1);
    lower->setText(QString::fromStdString(m_lowerText));
    interval->setText(QString::fromStdString(m_intervalText));
  }
}

bool CPfmDispDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  DlgEngine& e = DlgEng();
  uint32_t scale = 0;
  char unit[kDispTextMax] = {};
  if (e.upGetTimeUnitText(&scale) != 0 || e.upFormatTimeValue(scale, unit, sizeof unit) != 0) {
    // A missing time unit is no reason to trouble the user: the pending errors are dropped and the
    // label shows NONE.
    ErrorClear();
    std::snprintf(unit, sizeof unit, "NONE");
  }
  kzui::find_control_as<QLabel>(this, 3308)->setText(QString::fromLocal8Bit(unit));
  // Without a core these values stay, and word1 = 1 selects the automatic display.
  int32_t word1 = 1, word2 = 0;
  double lower = 0, interval = 0;
  if (CDebCore* core = GetDebCore()) core->envSetting.GetPerformance(&m_perfMode, &word1, &word2, &lower, &interval);
  // Not shown in the dialog. It is kept, like m_perfMode, so that on_ok can write it back
  // unchanged.
  m_displayArea = word2;
  if (word1 != 1) {
    m_classChoice = 1;
    char text[64];
    // Printed without decimals because CheckValue refuses a text with a point; an untouched field
    // must pass on OK.
    std::snprintf(text, sizeof text, "%.0f", lower);
    m_lowerText = text;
    std::snprintf(text, sizeof text, "%.0f", interval);
    m_intervalText = text;
  } else {
    m_classChoice = 0;
    m_lowerText.clear(), m_intervalText.clear();
  }
  EnableManual(m_classChoice == 1);
  Exchange(false);
  return true;
}

// Whole decimal numbers only: a text that is not one is refused (the
// digits up to the first other character are not taken for it).
int CPfmDispDlg::CheckValue(const std::string& text, double low, double* value) {
  // The order of the tests decides the code: an empty text gives 6, a point anywhere gives 7 even
  // beside other wrong characters, and blanks alone give 6. *value is written only on success.
  if (text.empty()) return kDispErrParameter;
  if (text.find('.') != std::string::npos) return kDispErrOperand;
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (i == end) return kDispErrParameter;
  double v = 0;
  // " 12 " is trimmed to "12" and gives 1, then 12. A sign is not a digit and is refused. Testing
  // the limit at each digit stops long input before the double loses exactness.
  for (size_t k = i; k < end; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return kDispErrParameter;
    v = v * 10 + (text[k] - '0');
    if (v > kDispMaxTime) return kDispErrParameter;
  }
  // With low = 0 a "0" passes as the lower value; with low = 1 it is refused as the interval.
  if (v < low) return kDispErrParameter;
  *value = v;
  return 0;
}

void CPfmDispDlg::on_ok() {
  Exchange(true);
  double lower = 0.0, interval = 0.0;
  // The texts are checked only for the manual display. In automatic mode they are ignored and both
  // numbers are stored as 0.
  if (m_classChoice == 1) {
    const struct {
      const std::string& text;
      double low;
      double* value;
      int id;
    } fields[] = {{m_lowerText, 0, &lower, 3310}, {m_intervalText, 1, &interval, 3312}};
    for (const auto& f : fields) {
      if (const int code = CheckValue(f.text, f.low, f.value)) {
        // The first wrong field gets the focus and ends the check; nothing has been stored yet and
        // the dialog stays open.
        kzui::find_control(this, f.id)->setFocus();
        ErrorPush(uint16_t(code));
        ErrorsShow();
        return;
      }
    }
  }
  if (CDebCore* core = GetDebCore()) {
    // Stored before the message goes out, since the windows are told to reload the settings. The
    // third state of the class is not needed: manual is written as 0, and on_init_dialog takes
    // anything but 1 as manual.
    core->envSetting.SetPerformance(m_perfMode, m_classChoice == 1 ? 0 : 1, m_displayArea, lower, interval);
    DebWndRequest r;
    r.nCode = kReloadSettings;
    core->winUpdater.WinMgrSendToKind(kPfmWindowKind, &r);
  }
  end_dialog(kzui::kIdOk);
}
