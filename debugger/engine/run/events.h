// ut: the events of the emulator (code, data and extended events), passed
// to the target with their bookkeeping (enabled states, condition links,
// changed flags) and their list texts, and the event capabilities by chip.
#pragma once

#include <cstdint>

// Events are 39-word records; the word numbers the engine reads.
inline constexpr int kUtEventWords = 39;
enum UtEventWord : int {
  UT_NUMBER = 1, UT_ENABLED = 2, UT_HAS_ADDRESS = 3, UT_HAS_MASK = 4, UT_ADDRESS = 5, UT_ADDRESS_MASK = 8,
  UT_HAS_DATA = 9, UT_HAS_DATA_MASK = 10, UT_DATA = 11, UT_DATA_MASK = 14, UT_NOT_EQUAL = 18,
  UT_ACCESS = 21, UT_SIZE = 22, UT_PASS = 25, UT_CURRENT = 26, UT_CONDITION = 37,
};

// The count that cancels every extended event (the numbers are not read).
inline constexpr uint32_t kUtAllEvents = 0xFFFFFFFFu;

int utSetCodeEvent(const uint32_t* event);
int utCancelCodeEvents(uint32_t n, const uint32_t* numbers);
int utEnableCodeEvents(uint32_t n, const uint32_t* numbers);
int utDisableCodeEvents(uint32_t n, const uint32_t* numbers);
int utReadCodeEvent(uint32_t number, uint32_t* event);
int utSetDataEvent(const uint32_t* event);
int utCancelDataEvents(uint32_t n, const uint32_t* numbers);
int utEnableDataEvents(uint32_t n, const uint32_t* numbers);
int utDisableDataEvents(uint32_t n, const uint32_t* numbers);
int utReadDataEvent(uint32_t number, uint32_t* event);
int utSetExtCodeEvent(const uint32_t* event);
int utCancelExtCodeEvents(uint32_t n, const uint32_t* numbers);
int utEnableExtCodeEvents(uint32_t n, const uint32_t* numbers);
int utDisableExtCodeEvents(uint32_t n, const uint32_t* numbers);
int utReadExtCodeEvent(uint32_t number, uint32_t* event);
int utSetExtDataEvent(const uint32_t* event);
int utCancelExtDataEvents(uint32_t n, const uint32_t* numbers);
int utEnableExtDataEvents(uint32_t n, const uint32_t* numbers);
int utDisableExtDataEvents(uint32_t n, const uint32_t* numbers);
int utReadExtDataEvent(uint32_t number, uint32_t* event);
int utGetCodeEventMax();
int utGetDataEventMax();
int utGetExtCodeEventMax();
int utGetExtDataEventMax();
int utSetEventMode(uint32_t mode);
int utReadEventMode(uint32_t* mode);
int utCheckEventMode(uint32_t mode);
int utResetEvents();
int utResetEventMode();
int utReadSeqHitCount(uint32_t level, uint32_t* count);
int utGetEventCapabilities(uint32_t out[26]);
// The same for a chip id (-1 for a chip of no event parts).
int utEventCapabilitiesOf(uint32_t chip, uint32_t out[26]);
int utIsEventsChanged();
void utClearEventsChanged();
int utIsExtEventsChanged();
void utClearExtEventsChanged();
int utIsEventEnabled(int dataKind, uint32_t number);

// List texts, cut to the caller's buffer. The line formatters push 1034
// for an event without an address.
void utFormatEventHeader(int data, char* buffer, uint32_t size);
int utFormatCodeEvent(const uint32_t* event, char* buffer, uint32_t size);
int utFormatDataEvent(const uint32_t* event, char* buffer, uint32_t size);
void utFormatExtEventHeader(char* buffer, uint32_t size);
int utFormatExtEvent(const uint32_t* event, int data, char* buffer, uint32_t size);
