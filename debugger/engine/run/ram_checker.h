// uk (RAM checker): the emulator's sampling of a few memory locations
// (channels) while the program runs, a monitoring function of monitor 356
// over USB. The module keeps the settings (on or off, sampling and
// monitoring intervals, log file, log format, bit mode), passes them to the
// target, reads the collected data and formats samples and channels as the
// CSV lines of the RAM checker log.
#pragma once

#include <cstdint>

#include "pqdi.h"

// Channel size codes and their sizes in bytes.
enum UkSize : uint32_t { UK_BYTE = 0, UK_HALFWORD = 1, UK_WORD = 2 };
// Channel access bits.
enum UkAccess : uint32_t { UK_READ = 1, UK_WRITE = 2 };
inline constexpr uint32_t kUkSamplingInterval = 39998;
// A sample block: a channel bit mask, a second header word, then per
// channel i halfwords at 2i, 32 + 2i, a word at 64 + 4i and halfwords at
// 128 + 2i and 160 + 2i (target byte order).
inline constexpr uint32_t kUkSampleBytes = 192;

// Defaults, target initialised, switched off; marks changed.
int ukReset();
// USB, monitor 356 and monitor information version 3 or higher; the
// second form for a given connection kind (2 USB).
int ukIsSupported();
int ukIsSupportedOn(int commKind);
// Supported, the RAM checker the selected monitoring function, channels.
int ukIsAvailable();

// Setters that talk to the target need the RAM checker selected (288).
int ukSetSampling(uint32_t mode);  // only mode 1
uint32_t ukGetSamplingMode();
int ukSetInterval(uint32_t interval);
uint32_t ukGetInterval();
void ukSetMonitorInterval(uint32_t n);
uint32_t ukGetMonitorInterval();
// Size codes 0-2 and a range within the address space, else 6.
int ukSetAddress(uint32_t channel, const TargetAddress* address, uint32_t size, uint32_t mode);
int ukSetChannel(uint32_t channel, const TargetAddress* address, uint32_t size);
int ukGetAddress(uint32_t channel, TargetAddress* address, uint32_t* size, uint32_t* mode);
int ukGetChannel(uint32_t channel, TargetAddress* address, uint32_t* size);
int ukCancelAddress(uint32_t channel);
// On only over USB (300).
int ukEnable(int on);
int ukIsEnabled();
// 0 when the RAM checker is not selected.
int ukGetMaxChannel();
int ukGetData(void* buffer, uint32_t* size);

// Kept only.
const char* ukSetLogFile(const char* name);
const char* ukGetLogFile();
int ukSetLogFormat(uint32_t format);  // 0 raw, 1 CSV
uint32_t ukGetLogFormat();
// The first two characters, "01" for a shorter text.
void ukSetBitMode(const char* text);
const char* ukGetBitMode();
void ukSetLogState(uint32_t state);
uint32_t ukGetLogState();
void ukSetSaveMode(uint32_t mode);
uint32_t ukGetSaveMode();
int ukCheckLogOpen();
int ukIsChanged();
void ukClearChanged();

// The channel's value of a 4-byte sample word: size 0 byte (flags & 3),
// 1 the second halfword with flags bit 1 else the first, 2 all four.
void ukUnpackSample(uint8_t* out, const uint8_t sample[4], uint32_t flags, uint32_t size);
// The CSV lines of a sample (buffer of 64 bytes at least) and of a channel.
void ukFormatSampleCsv(uint32_t channel, const uint8_t* header, const uint8_t* block, uint16_t extra, uint32_t index,
                       char* buffer);
void ukFormatChannelCsv(uint32_t channel, const uint8_t* block, uint32_t index, char* buffer);
