// The target's timer scale and time-unit texts, and the performance
// measurement values of the emulator: times as doubles, averages,
// histogram classes and the microsecond time text.
#pragma once

#include <cstdint>

enum : uint32_t { TIME_UNIT_1US = 0, TIME_UNIT_100NS = 1, TIME_UNIT_1NS = 2, TIME_UNIT_1MS = 3 };

int engResetTimerScale();
int engSetTimerScale(uint32_t code);
int engReadTimerScale(uint32_t* code);
// The unit text ("1us", "100ns", "1ns", "1ms"; "?" for another code), cut
// to size - 1 characters.
int engTimeUnitText(uint32_t code, char* buffer, uint32_t size);
int engTimerUnitQuery();
int engConvertTime(uint32_t value);
int engConvertTime2(uint32_t value, uint32_t second);
int engTimerResetHook();

// Largest time count (48 bits).
inline constexpr double kPfmMaxTime = 281474976710655.0;

int pfmSetMode(uint32_t mode);
int pfmGetMode(uint32_t* mode);
int pfmClear();
int pfmReadItem(uint32_t section, uint32_t* count);
int pfmReadTimes(uint32_t section, double* minimum, double* maximum, double* average, uint32_t* count,
                 uint32_t* overflow);
int pfmSearchTime(uint32_t section, double lower, double upper, uint32_t* count);
int pfmApplySetting(uint32_t classKind, uint32_t section, double first, double end, double width,
                    uint32_t* classCount);
int pfmReadSetting(uint32_t classKind, uint32_t section, double first, double end, double width,
                   uint32_t* classCount, double* lower, double* upper, uint32_t* counts);
// Time text in microseconds by the timer scale; the end of the text.
char* pfmFormatTime(char* text, double time);
// The same in a timer scale (TIME_UNIT_...).
char* pfmFormatTimeIn(char* text, double time, uint32_t scale);
uint32_t pfmWasChanged();
void pfmSetChanged();
void pfmClearChanged();
