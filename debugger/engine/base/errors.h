// The engine error stack beyond its public entries (kzdbg/engine.h): the
// value and number pushes, the no-op slot of the back-ends' call-back
// table, and what the core needs to show an entry.
#pragma once

#include <cstdint>

#include "kzdbg/engine.h"
#include "pqdi.h"

// Engine error codes used by the engine base itself.
enum DbgErrorCode : uint16_t {
  DBG_ERR_SYNTAX = 3,
  DBG_ERR_PARAMETER = 6,
  DBG_ERR_OPERATOR = 8,
  DBG_ERR_ADDRESS = 13,
  DBG_ERR_NOT_ACTIVE = 31,
  DBG_ERR_MEMORY = 264,
  DBG_ERR_ADDRESS_LIMIT = 265,
  DBG_ERR_NO_TABLES = 269,
  DBG_ERR_FILE_FORMAT = 520,
  DBG_ERR_EVENT_MODE = 1034,
  DBG_WARN_DUPLICATE = 4353,
  DBG_WARN_SERIES = 4610,
  DBG_FATAL_MEMORY = 10497,
};

// Pushes the code with a 64-bit value argument (copied).
int dbgSetErrorValue(uint16_t code, const I64Value* value);
// Pushes the code with a 32-bit number argument.
int dbgSetErrorNumber(uint16_t code, uint32_t number);
// The error of a service's failing result: 0 stays 0; a positive result
// is its error code; a negative one (the service pushed its own error) is
// -1, with fallback pushed when the stack is still empty, so that no code
// without a text (a negative result as a code) is ever pushed.
int dbgSetErrorResult(int result, uint16_t fallback);
// Accepts any arguments and does nothing (a slot of the back-ends' table).
int dbgErrorNoOp(int code);

// Display of a code: kind "E4", "W1" or "F9" and the three-digit number,
// so code 520 shows as E4208S.
const char* dbgErrorKind(uint16_t code);
uint32_t dbgErrorDisplayNumber(uint16_t code);
// "E4208S" into a buffer of at least 7 bytes.
void dbgFormatErrorId(uint16_t code, char* buffer);

// String id of the code's message: 40000 + 10000 x language + code
// (language 0 Japanese, 1 English).
uint32_t dbgErrorStringId(uint16_t code, int language);
// Message text of the code in the language (0 Japanese, UTF-8; 1 English);
// null for a code without a text.
const char* dbgErrorMessage(uint16_t code, int language);

// Fills the error call-back table that the core hands to every back-end:
// dbgSetError, dbgSetErrorText, dbgSetErrorValue, dbgErrorNoOp,
// dbgClearErrors, dbgRemoveError, dbgGetErrorCount.
void dbgFillErrorCallbacks(PqdiErrorCallbacks* table);
