// The time measurement dialog: the placement of the measurements on its six
// lines, the comment on the emulator's accuracy, the clear.
#include "kzdbgui/time_meas_dlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "kzdbg/core_strings.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/value_exchange.h"
#include "kzdbgui/ui_texts.h"
#include "run/capabilities.h"
#include "run/timers.h"
#include "run/vectors.h"
#include "base/services.h"

namespace {
// Shows the target's time, cycle and step measurements on six lines and lets the user clear them
// or read a comment on their accuracy. Fill reads one timer record under the engine lock, has
// TimeMeasureLines place the formatted values and copies them to the labels; opening and clearing
// both go through it. The comment is chosen as string ids from the chip, monitor, run mode, wait
// and trace settings. The two free functions touch no engine state, so their tables can be
// followed from the arguments alone.
constexpr uint32_t kLineIds[6] = {3250, 3251, 3253, 3254, 3255, 3256};
constexpr uint32_t kIdClear = 3257, kIdComment = 3258;
}  // namespace

// Each measurement gets two lines, the first formatted with kind 0 and the second with kind 1.
// Lines without a measurement, or whose formatting fails, stay empty.
std::array<std::string, 6> TimeMeasureLines(const uint32_t valid[3], bool emulator, const TimeFormatter& format) {
  std::array<std::string, 6> lines;
  struct Pair {
    int measurement;
    int first, second;
  };
  std::vector<Pair> pairs;
  const bool time = valid[0] != 0, cycles = valid[1] != 0, steps = valid[2] != 0;
  if (!emulator) {
    // By the number of valid words; each valid one in its order.
    const int code = int(time) + int(cycles) + int(steps);
    static const int kCells[4][3][2] = {{}, {{0, 3}}, {{0, 1}, {4, 5}}, {{0, 1}, {2, 3}, {4, 5}}};
    int k = 0;
    for (int m = 0; m < 3; ++m)
      if (valid[m]) pairs.push_back({m, kCells[code][k][0], kCells[code][k][1]}), ++k;
  } else {
    const int code = (cycles ? 2 : 0) + (time ? 1 : 0);
    if (code == 1) pairs = {{0, 0, 3}};
    else if (code == 2) pairs = {{1, 0, 3}, {3, 1, 4}};
    else if (code == 3) pairs = {{0, 0, 1}, {1, 2, 4}, {3, 3, 5}};
  }
  for (const Pair& p : pairs) {
    std::string text;
    if (format(0, p.measurement, &text) == 0) lines[size_t(p.first)] = text;
    text.clear();
    if (format(1, p.measurement, &text) == 0) lines[size_t(p.second)] = text;
  }
  return lines;
}

// Returns four string ids, one per line, with 0 for a blank line. Monitor 100, option 1, autoWait
// 3 and traceSecond 0, both reads successful, give 8163, 8165, 8168, 8172.
std::array<uint32_t, 4> TimeMeasureComment(uint32_t chip, uint32_t monitor, uint32_t option, bool waitRead,
                                           uint32_t autoWait, bool traceRead, uint32_t traceSecond) {
  // A failed read and any setting other than 1, 3 or 7 share id 8170.
  const uint32_t wait = !waitRead ? 8170 : autoWait == 1 ? 8167 : autoWait == 3 ? 8168 : autoWait == 7 ? 8169 : 8170;
  const uint32_t advice = !traceRead ? 0 : traceSecond == 1 ? 8171 : 8172;
  const bool small = monitor == 354 || monitor == 100;
  // Tested first, so for this chip neither the monitor nor the option matters.
  if (chip == 356) return {8163, 8164, wait, advice};
  if (option == 0) {
    if (small) return {8163, 0, 0, 0};
    return {8163, 8166, wait, advice};
  }
  if (option == 1) return {8163, small ? 8165u : 8164u, wait, advice};
  return {8163, 8166, wait, advice};
}

CTimeMeasDlg::CTimeMeasDlg() : CVarDialogBase(2221, 0, "時間測定") {
  for (int i = 0; i < 6; ++i) {
    auto* l = new QLabel(DebUiText(i % 2 == 0 ? "From:" : "Last:"), this);
    l->setMinimumWidth(420);
    // The id becomes the name by which Fill later finds the label.
    DebNameControl(l, kLineIds[i]);
    form_->addRow(l);
  }
  auto* row = new QHBoxLayout;
  auto* clear = new QPushButton(DebUiText("ｸﾘｱ(&C)"), this);
  DebNameControl(clear, kIdClear);
  auto* comment = new QPushButton(DebUiText("ｺﾒﾝﾄ(&M)"), this);
  DebNameControl(comment, kIdComment);
  row->addWidget(clear);
  row->addWidget(comment);
  row->addStretch();
  form_->addRow(row);
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  connect(comment, &QPushButton::clicked, this, [this] { OnComment(); });
  // One button closes: Close in place of OK and Cancel.
  if (auto* ok = findChild<QPushButton*>("1")) ok->hide();
  if (auto* cancel = findChild<QPushButton*>("2")) cancel->setText(DebUiText("閉じる"));
}

// Returns the engine's error with the labels unchanged if the timer can't be read.
int CTimeMeasDlg::Fill() {
  uint32_t record[19] = {};
  int r;
  {
    // Held for the read only, as the formatter below takes the lock itself. All lines still come
    // from one reading, since they are formatted from the local record.
    EngineLockGuard engine(EngineLock());
    r = upReadTimer(record);
  }
  if (r != 0) return r;
  // The first three words of the record serve as the valid flags.
  m_lines = TimeMeasureLines(record, emulator_, [&record](int kind, int m, std::string* out) {
    char buffer[2048] = {};
    EngineLockGuard engine(EngineLock());
    const int e = m == 0   ? upFormatTime(kind, record, buffer, sizeof buffer)
                  : m == 1 ? upFormatCycles(kind, record, buffer, sizeof buffer)
                  : m == 2 ? upFormatSteps(kind, record, buffer, sizeof buffer)
                           : upFormatMeasurement(kind, record, buffer, sizeof buffer);
    if (e != 0) {
      // A value that can't be formatted leaves its line blank without a message, so its error must
      // not linger for the next ErrorsShow.
      ErrorClear();
      return e;
    }
    *out = buffer;
    return 0;
  });
  for (int i = 0; i < 6; ++i)
    if (auto* l = findChild<QLabel*>(QString::number(kLineIds[i]))) l->setText(QString::fromStdString(m_lines[size_t(i)]));
  return 0;
}

bool CTimeMeasDlg::OnInitDialog() {
  // Must be set before Fill, which picks the line layout by it.
  emulator_ = engOnEmulator();
  if (!emulator_)
    if (auto* b = findChild<QPushButton*>(QString::number(kIdComment))) b->hide();
  if (Fill() != 0) {
    ErrorsShow();
    return false;
  }
  return true;
}

void CTimeMeasDlg::OnClear() {
  int r;
  {
    EngineLockGuard engine(EngineLock());
    r = upClearTimer();
  }
  // Fill runs only after a successful clear, and the other windows are updated only when both
  // succeed.
  if (r != 0 || Fill() != 0) {
    ErrorsShow();
    return;
  }
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
}

void CTimeMeasDlg::OnComment() {
  uint32_t chip, monitor, option, wait = 0, first = 0, second = 0;
  bool waitRead, traceRead;
  {
    // Takes all settings under one lock and lets go before the message box, which waits for the
    // user.
    EngineLockGuard engine(EngineLock());
    // Only the low 12 bits of the ids take part in the comparisons.
    chip = ueChipId() & 0xFFF;
    monitor = ueMonitorId() & 0xFFF;
    option = ugGetRunModeOption();
    waitRead = ueReadAutoWait(&wait) == 0;
    traceRead = ugReadTraceInfoMcu(&first, &second) == 0;
  }
  // The failure is reported, yet the comment still appears: an unread wait falls back to 8170 and
  // an unread trace leaves its line blank.
  if (!waitRead || !traceRead) ErrorsShow();
  const auto ids = TimeMeasureComment(chip, monitor, option, waitRead, wait, traceRead, second);
  std::string text;
  for (uint32_t id : ids) text += (id ? CoreString(id) : std::string()) + "\n";
  // Line 1 alone has no other lines after it.
  if (!ids[1]) text = CoreString(ids[0]);
  CoreUi().messageBox(text, kBoxOk, 0);
}
