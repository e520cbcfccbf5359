// kzdbgui/time_meas_dlg.h: the time measurement dialog (2221): what the
// target's execution timer measured, from the timer's initialisation and
// from the last execution, in six lines; its clear and, on the emulator,
// the comment on the cycle count's accuracy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "kzdbgui/var_dialogs.h"

// The line pairs of the measurements (first line: from the timer's
// initialisation, second: from the last execution) by the record's three
// valid words: time, cycles and steps on the other targets; time, cycles
// and the measured range (with the cycles) on the emulator. format(kind 0
// or 1, measurement 0 time 1 cycles 2 steps 3 range, out) answers 0 or an
// error (the line stays empty).
using TimeFormatter = std::function<int(int kind, int measurement, std::string* out)>;
std::array<std::string, 6> TimeMeasureLines(const uint32_t valid[3], bool emulator, const TimeFormatter& format);

// The comment's lines for the emulator: the chip and monitor ids (low 12
// bits), the run-mode option, the automatic wait value (read false: the
// line of any other value) and the MCU's trace information (read false: no
// advice line). The string ids of the lines, 0 for none.
std::array<uint32_t, 4> TimeMeasureComment(uint32_t chip, uint32_t monitor, uint32_t option, bool waitRead,
                                           uint32_t autoWait, bool traceRead, uint32_t traceSecond);

class CTimeMeasDlg : public CVarDialogBase {
 public:
  CTimeMeasDlg();
  bool OnInitDialog() override;
  void OnOK() override { EndDialog(1); }
  void OnClear();
  void OnComment();
  // Reads the timer and fills the six lines: 0 or the engine's error.
  int Fill();
  std::array<std::string, 6> m_lines;

 private:
  bool emulator_ = false;
};
