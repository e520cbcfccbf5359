// up: the counters of the target (time, cycles and steps from the last
// initialisation and from the start of the last execution) as the texts of
// the TIMER command, the status line and the performance window, and the
// emulator's corrected cycle counts.
#pragma once

#include <cstdint>

int upClearTimer();
int upReadTimer(uint32_t record[19]);
// kind 0 from initialisation, 1 from the last execution; error 273 for
// another kind or a value the record does not hold.
int upFormatTime(int kind, const uint32_t record[19], char* buffer, uint32_t size);
int upFormatSteps(int kind, const uint32_t record[19], char* buffer, uint32_t size);
int upFormatCycles(int kind, const uint32_t record[19], char* buffer, uint32_t size);
int upFormatMeasurement(int kind, const uint32_t record[19], char* buffer, uint32_t size);
// Units per second of a timer scale (0 1 us, 1 100 ns, 2 1 ns, 3 1 ms).
uint64_t upUnitsPerSecond(uint32_t scale);
// The timer scale (0 1 us, 1 100 ns, 2 1 ns, 3 1 ms): 0, or the target's
// code.
int upGetTimeUnitText(uint32_t* scale);
// The scale's name ("1us", "100ns", "1ns", "1ms"), cut to the buffer.
int upFormatTimeValue(uint32_t scale, char* buffer, uint32_t size);
// The time conversions of the outside-tool exports.
int upConvertTime1(uint32_t value);
int upConvertTime2(uint32_t value, uint32_t second);
