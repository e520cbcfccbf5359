/* kzdbg/engine.h: the debugger engine's public C interface: the error
 * stack that every engine operation and every target back-end reports
 * through, the engine's number syntax, the target's floating formats as
 * text and the C++ demangler of the debugger.
 *
 * Engine functions return 0 on success; a failing one pushes its error code
 * and returns what the push returns (-1 for errors and fatal codes, 0 for
 * warnings). The engine is entered by one thread at a time. */
#ifndef KZDBG_ENGINE_H
#define KZDBG_ENGINE_H

#include <stdint.h>
#include <stdio.h>

#include "kdv_i64.h"
#include "pqdi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One pending error: the code and at most one argument. */
typedef struct DbgErrorEntry {
  uint16_t code;      /* below 0x1000 error, 0x1000-0x1FFF warning, above fatal */
  uint32_t hasValue;  /* 1: value holds the argument */
  I64Value value;
  uint32_t hasText;   /* 1: text holds the argument */
  char text[2049];    /* at most 2048 characters and a terminator */
  uint32_t hasNumber; /* 1: number holds the argument */
  uint32_t number;
} DbgErrorEntry;

/* Pushes a bare code: 0 for code 0 (nothing pushed) and for warnings, -1
 * otherwise. At most 8 entries are kept; a further push is dropped and still
 * answers by its code. */
int dbgSetError(uint16_t code);
/* Pushes a code with a text argument (cut at 2048 characters). */
int dbgSetErrorText(uint16_t code, const char* text);
int32_t dbgGetErrorCount(void);
/* Code of entry n; 0 when there is no such entry. */
uint16_t dbgGetErrorCode(int32_t n);
/* Entry n, or null when there is no such entry. */
const DbgErrorEntry* dbgGetErrorEntry(int32_t n);
/* Removes entry n (the entries behind it move up); another n changes nothing. */
void dbgRemoveError(int32_t n);
/* Removes every warning; nonzero when entries remain. */
int dbgDropWarnings(void);
void dbgClearErrors(void);

/* The whole text must be a number: optional '-', optional radix prefix
 * (H' or 0X 16, D' 10, Q' 8, B' 2, any case), else the given radix; 0, or
 * 6 when it is none (also when it needs more than 64 bits). */
int numParseInRadix(const char* text, I64Value* out, int radix);
/* Decimal digits of the unsigned 64-bit value high:low; the digit count,
 * or 0 when the buffer cannot hold digits and terminator (nothing is
 * written). The value 0 gives an empty text and 0. */
int numToDigitText(uint32_t high, uint32_t low, char* buffer, uint32_t size);

/* Decimal text (optional sign, digits with at most one '.', optional
 * exponent letter S, D or X with an optional signed exponent) to a target
 * floating value of *size bytes (from the letter, else defaultSize: 4, 8,
 * else 12), in target byte order. 0, 2 underflow, 4 overflow, 32 bad text. */
int sfTextToFloat(char* text, uint8_t* bytes, int* size, int defaultSize);
/* Decimal text of a target floating value of 4, 8 or 12 bytes with its
 * exponent letter (" 1.0D+0"); 32 for infinity and not-a-number. */
int sfFloatToText(const uint8_t* bytes, char* text, int size);

/* The source form of a C++ linkage name, zero-terminated, cut to size - 1
 * characters when it does not fit. Sets *notDecodable (the name does not
 * follow the encoding wholly), *overflow (the text was cut) and *needed
 * (its length + 1); returns *needed. */
uint32_t cppDemangle(const char* name, char* out, uint32_t size, int* notDecodable,
                     int* overflow, uint32_t* needed);

/* ---- The loaded load module ---- */

typedef struct CompileUnit CompileUnit;
typedef struct SymbolNode SymbolNode;

/* A source position: the file name (as a result it points at the unit's
 * source entry and stays valid until the tables are reset) and the line
 * (0: none). */
typedef struct SourcePosition {
  const char* fileName;
  uint32_t line;
} SourcePosition;

/* Loads an absolute load module from the open file (read from its start;
 * the caller keeps and closes it). Mode 0: download the code and load the
 * debug information, 1: download only, 2: debug information only; + 128:
 * debug information of each unit on demand. 0, or -1 (an error pushed,
 * or a cancel), or the code of a failed load notice. A failure leaves
 * nothing loaded. */
int symLoadModule(FILE* file, const char* path, int mode);
/* Makes unit n's tables present: 0 when they are. */
int symLoadUnitInfo(int32_t unit);
/* Discards the loaded module. */
void symResetTables(void);
int symIsLoaded(void);
int32_t symGetUnitTotal(void);
int symIsOnDemand(void);
TargetAddress symGetEntryAddress(void);

/* 1 and the file and line of the address, 0 when none. nearest zero: the
 * address must be the first address of a line; nonzero: the nearest line
 * at or before it. */
int symFindLineOfAddress(SourcePosition* out, const TargetAddress* address, int nearest);
/* Like the exact form of symFindLineOfAddress, but any address a line
 * entry names is accepted. */
int symIsLineEntryAddress(SourcePosition* out, const TargetAddress* address);
/* The first address of the line in the named source file (names compare
 * without regard to case: Main names main.c and MAIN.C, not main.cpp; a
 * null name the default source, else the current unit's file of the
 * program counter); exact zero takes a line without code as the nearest
 * preceding line with code. 1 or 0. */
int symLineToAddress(const SourcePosition* position, TargetAddress* out, int exact);
/* The unit whose code contains the address, or null. */
CompileUnit* symFindUnitByAddress(const TargetAddress* address);
/* The unit's index; -1 for null. */
int32_t symGetUnitIndex(const CompileUnit* unit);

/* ---- Expressions ---- */

/* C/C++ expressions over the program being debugged: numbers in the
 * engine's radix notation, floating literals, symbols in scope, members,
 * pointers, casts, sizeof, line addresses file$line, registers %name.
 * Each returns 0, or what the push of its error returned (-1). */
int exprEvaluateU32(const char* text, uint32_t* out);
int exprEvaluateI64(const char* text, I64Value* out);
/* The address that the expression's value designates (a bit symbol gives
 * its bit address). */
int exprEvaluateToAddress(const char* text, TargetAddress* out);
int exprTextToAddress(const char* text, TargetAddress* out);
/* address:bit (the last ':' splits; bit 0-31, else 15); without ':' the
 * address alone. */
int exprTextToBitAddress(const char* text, TargetAddress* out);
/* exprEvaluateU32 with the default radix set to radix for the evaluation
 * (0 keeps it). */
int exprEvalWithRadix(const char* text, uint32_t* out, int radix);
/* File-text mode (1) for texts read from files: no target memory or
 * register is read (such a read is 7). Returns the previous mode. */
int exprSetFileTextMode(int on);

/* The symbol a name means. With a function: a local of that function of
 * the unit (null unit: the current unit); with a unit only: a symbol at
 * that unit's level; with neither, the first that finds it of the current
 * function, the current unit and the whole program (warning 4353 when
 * several units define it, none of them globally). matchDemangled: a name
 * may also match the simple C++ name. Null when none (nothing pushed). */
SymbolNode* symFindSymbol(const char* unit, const char* function, const char* name, int matchDemangled);

#ifdef __cplusplus
}
#endif

#endif /* KZDBG_ENGINE_H */
