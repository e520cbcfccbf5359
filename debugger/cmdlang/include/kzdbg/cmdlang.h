/* kzdbg/cmdlang.h: the debugger command language: command identification,
 * availability, the line parser with its argument matcher, aliases,
 * debugger variables, macros, control blocks and line expansion.
 *
 * The debugger core's dispatcher drives it one line at a time:
 * cmdPreScanLine, then for an ordinary command cmdGetCommandId,
 * cmdCheckAvailable, cmdParseLine and cmdMapSizeQualifiers, the handler of
 * the id, cmdFreeParsed. Errors go to the engine's error stack
 * (kzdbg/engine.h); functions return 0 or the result of the push (-1).
 * Everything runs on one thread (the user-interface thread). */
#ifndef KZDBG_CMDLANG_H
#define KZDBG_CMDLANG_H

#include <stddef.h>
#include <stdint.h>

#include "expr/value.h"
#include "kzdbg/engine.h"
#include "pqdi.h"

extern "C" {

/* Command ids (identifiers only; no order is implied). */
enum {
  CMD_ASSEMBLE = 1,
  CMD_BATCH = 2,
  CMD_CALL = 3,
  CMD_CANCEL_ALIAS = 4,
  CMD_CANCEL_BREAK = 5,
  CMD_CANCEL_CODEEVENT = 6,
  CMD_CANCEL_DATABREAK = 8,
  CMD_CANCEL_DATAEVENT = 9,
  CMD_CANCEL_DATATRACEAREA = 10,
  CMD_CANCEL_EVENT = 11,
  CMD_CANCEL_INPORT = 12,
  CMD_CANCEL_INTERRUPT = 13,
  CMD_CANCEL_LOGGING = 14,
  CMD_CANCEL_MAP = 15,
  CMD_CANCEL_OUTPORT = 16,
  CMD_CANCEL_SBREAK = 17,
  CMD_CANCEL_SEQUENCE = 18,
  CMD_CANCEL_TRACETRIGGER = 21,
  CMD_CANCEL_VARIABLE = 22,
  CMD_CANCEL_XBREAK = 23,
  CMD_CLEAR_CALL = 24,
  CMD_CLEAR_PERFORMANCE = 27,
  CMD_CLEAR_TIMER = 28,
  CMD_CLEAR_TRACE = 29,
  CMD_CLEAR_TTRACE = 30,
  CMD_CMD = 31,
  CMD_COMPARE = 32,
  CMD_COPY_VECTOR = 34,
  CMD_DISABLE_ALIGNMENTBREAK = 35,
  CMD_DISABLE_BREAK = 36,
  CMD_DISABLE_CODEEVENT = 37,
  CMD_DISABLE_DATABREAK = 39,
  CMD_DISABLE_DATAEVENT = 40,
  CMD_DISABLE_EVENT = 41,
  CMD_DISABLE_EXTERNALMEMORY = 43,
  CMD_DISABLE_LOGGING = 44,
  CMD_DISABLE_SEQUENCE = 48,
  CMD_DISABLE_TRACE = 49,
  CMD_DISABLE_TTRACE = 50,
  CMD_DISABLE_VERIFYMODE = 51,
  CMD_DISABLE_WATCHDOG = 52,
  CMD_DISASSEMBLE = 53,
  CMD_DOWN = 54,
  CMD_DUMP = 55,
  CMD_ENABLE_ALIGNMENTBREAK = 56,
  CMD_ENABLE_BREAK = 57,
  CMD_ENABLE_CODEEVENT = 58,
  CMD_ENABLE_DATABREAK = 60,
  CMD_ENABLE_DATAEVENT = 61,
  CMD_ENABLE_EVENT = 62,
  CMD_ENABLE_EXTERNALMEMORY = 64,
  CMD_ENABLE_LOGGING = 65,
  CMD_ENABLE_SEQUENCE = 69,
  CMD_ENABLE_TRACE = 70,
  CMD_ENABLE_TTRACE = 71,
  CMD_ENABLE_VERIFYMODE = 72,
  CMD_ENABLE_WATCHDOG = 73,
  CMD_ENTER = 74,
  CMD_EXAMINE = 75,
  CMD_EXIT = 76,
  CMD_FILL = 77,
  CMD_GO = 79,
  CMD_INITIALIZE = 80,
  CMD_LIST = 81,
  CMD_LOAD = 82,
  CMD_MOVE = 83,
  CMD_PRINTF = 84,
  CMD_QUIT = 85,
  CMD_RESET = 86,
  CMD_SAVE = 87,
  CMD_SEARCH_MEMORY = 88,
  CMD_SEARCH_TRACE = 90,
  CMD_SET_ALIAS = 92,
  CMD_SET_BREAK = 93,
  CMD_SET_BREAKCONDITION = 94,
  CMD_SET_CODEEVENT = 96,
  CMD_SET_DATABREAK = 98,
  CMD_SET_DATAEVENT = 99,
  CMD_SET_DATATRACEAREA = 100,
  CMD_SET_EVENT = 103,
  CMD_SET_EXTERNALMEMORY = 104,
  CMD_SET_INPORT = 106,
  CMD_SET_INTERRUPT = 107,
  CMD_SET_LOGGING = 108,
  CMD_SET_MAP = 109,
  CMD_SET_MEMORY = 110,
  CMD_SET_MODE = 111,
  CMD_SET_OUTPORT = 113,
  CMD_SET_OUTPUT = 114,
  CMD_SET_PATH = 115,
  CMD_SET_PERFORMANCE = 116,
  CMD_SET_RADIX = 117,
  CMD_SET_REGISTER = 118,
  CMD_SET_RUNMODE = 119,
  CMD_SET_SBREAK = 121,
  CMD_SET_SEQUENCE = 122,
  CMD_SET_SOURCE = 123,
  CMD_SET_STEP = 124,
  CMD_SET_TRACE = 127,
  CMD_SET_TRACETRIGGER = 128,
  CMD_SET_TRIGGER = 129,
  CMD_SET_TTRACE = 130,
  CMD_SET_VARIABLE = 131,
  CMD_SET_VECTOR = 132,
  CMD_SET_XBREAK = 133,
  CMD_SHOW_ALIAS = 134,
  CMD_SHOW_ALIGNMENTBREAK = 135,
  CMD_SHOW_BREAK = 136,
  CMD_SHOW_BREAKCONDITION = 137,
  CMD_SHOW_CALLS = 139,
  CMD_SHOW_CODEEVENT = 140,
  CMD_SHOW_DATABREAK = 142,
  CMD_SHOW_DATAEVENT = 143,
  CMD_SHOW_DATATRACEAREA = 144,
  CMD_SHOW_DETAILTRACE = 147,
  CMD_SHOW_EVENT = 148,
  CMD_SHOW_EXTERNALMEMORY = 149,
  CMD_SHOW_INPORT = 152,
  CMD_SHOW_INTERRUPT = 153,
  CMD_SHOW_LOGGING = 154,
  CMD_SHOW_MAP = 155,
  CMD_SHOW_MEMORY = 156,
  CMD_SHOW_MODE = 158,
  CMD_SHOW_OBJECT = 160,
  CMD_SHOW_OUTPORT = 161,
  CMD_SHOW_OUTPUT = 162,
  CMD_SHOW_PATH = 163,
  CMD_SHOW_PERFORMANCE = 164,
  CMD_SHOW_RADIX = 165,
  CMD_SHOW_REGISTER = 166,
  CMD_SHOW_RUNMODE = 167,
  CMD_SHOW_SBREAK = 169,
  CMD_SHOW_SCOPE = 170,
  CMD_SHOW_SEQUENCE = 171,
  CMD_SHOW_SOURCE = 172,
  CMD_SHOW_STATUS = 173,
  CMD_SHOW_STEP = 174,
  CMD_SHOW_SYSTEM = 176,
  CMD_SHOW_TIMER = 177,
  CMD_SHOW_TRACE = 179,
  CMD_SHOW_TRACETRIGGER = 180,
  CMD_SHOW_TRIGGER = 181,
  CMD_SHOW_TTRACE = 182,
  CMD_SHOW_VARIABLE = 183,
  CMD_SHOW_VECTOR = 184,
  CMD_SHOW_VERIFYMODE = 185,
  CMD_SHOW_WATCHDOG = 186,
  CMD_SHOW_XBREAK = 187,
  CMD_STEP = 188,
  CMD_SYSTEMCALL = 189,
  CMD_UP = 190,
  CMD_DISABLE_MAP = 192,
  CMD_ENABLE_MAP = 193,
  CMD_SET_WATCH = 194,
  CMD_CANCEL_WATCH = 195,
  CMD_CANCEL_RAMCHECK = 196,
  CMD_DISABLE_RAMCHECK = 197,
  CMD_ENABLE_RAMCHECK = 198,
  CMD_SET_RAMCHECK = 199,
  CMD_SHOW_RAMCHECK = 200,
  CMD_DISABLE_TRACETRIGGER = 201,
  CMD_ENABLE_TRACETRIGGER = 202,
};

/* Verb codes (command words). */
enum {
  VERB_ALIAS = 1,
  VERB_ALIGNMENTBREAK = 2,
  VERB_ASSEMBLE = 3,
  VERB_BATCH = 4,
  VERB_BREAK = 5,
  VERB_BREAKCONDITION = 6,
  VERB_CALL = 7,
  VERB_CALLS = 8,
  VERB_CANCEL = 9,
  VERB_CLEAR = 10,
  VERB_CMD = 11,
  VERB_CODEEVENT = 12,
  VERB_COMPARE = 13,
  VERB_COPY = 14,
  VERB_DATABREAK = 16,
  VERB_DATAEVENT = 17,
  VERB_DATATRACEAREA = 18,
  VERB_DETAILTRACE = 19,
  VERB_DISABLE = 20,
  VERB_DISASSEMBLE = 21,
  VERB_DOWN = 22,
  VERB_DUMP = 23,
  VERB_ENABLE = 24,
  VERB_ENTER = 25,
  VERB_EVENT = 26,
  VERB_EXAMINE = 27,
  VERB_EXIT = 28,
  VERB_EXTERNALMEMORY = 29,
  VERB_FILL = 30,
  VERB_GO = 31,
  VERB_INITIALIZE = 32,
  VERB_INPORT = 33,
  VERB_INTERRUPT = 34,
  VERB_LIST = 35,
  VERB_LOAD = 36,
  VERB_LOGGING = 37,
  VERB_MAP = 38,
  VERB_MEMORY = 39,
  VERB_MODE = 40,
  VERB_MOVE = 41,
  VERB_OBJECT = 42,
  VERB_OUTPORT = 43,
  VERB_OUTPUT = 44,
  VERB_PATH = 45,
  VERB_PERFORMANCE = 46,
  VERB_PRINTF = 47,
  VERB_QUIT = 48,
  VERB_RADIX = 49,
  VERB_REGISTER = 50,
  VERB_RESET = 51,
  VERB_RUNMODE = 52,
  VERB_SAVE = 53,
  VERB_SBREAK = 54,
  VERB_SCOPE = 55,
  VERB_SEARCH = 56,
  VERB_SEQUENCE = 57,
  VERB_SET = 58,
  VERB_SHOW = 59,
  VERB_SOURCE = 60,
  VERB_STATUS = 61,
  VERB_STEP = 62,
  VERB_SYSTEM = 63,
  VERB_SYSTEMCALL = 64,
  VERB_TIMER = 65,
  VERB_TRACE = 66,
  VERB_TRACETRIGGER = 67,
  VERB_TRIGGER = 68,
  VERB_TTRACE = 69,
  VERB_UP = 70,
  VERB_VARIABLE = 71,
  VERB_VECTOR = 72,
  VERB_VERIFYMODE = 73,
  VERB_WATCH = 76,
  VERB_WATCHDOG = 74,
  VERB_XBREAK = 75,
  VERB_RAMCHECK = 77,
};

/* Qualifier codes. */
enum {
  QUAL_ADDRESS = 1,
  QUAL_ALIAS = 2,
  QUAL_ALL = 3,
  QUAL_ALM = 4,
  QUAL_ANYTHING = 100,
  QUAL_APPEND = 5,
  QUAL_ASCII = 6,
  QUAL_ASK = 7,
  QUAL_ASSEMBLER = 94,
  QUAL_AUTOMATIC = 8,
  QUAL_BINARY = 9,
  QUAL_BIT = 10,
  QUAL_BREAK = 11,
  QUAL_BREAKCONDITION = 12,
  QUAL_BYTE = 13,
  QUAL_CODE = 14,
  QUAL_COMMAND = 15,
  QUAL_CONFIG = 16,
  QUAL_COUNT = 88,
  QUAL_COVERAGE = 17,
  QUAL_C = 95,
  QUAL_CSV = 101,
  QUAL_CYC = 18,
  QUAL_CYCLE = 19,
  QUAL_DATA = 20,
  QUAL_DATAWATCH = 92,
  QUAL_DEBUG = 21,
  QUAL_DECIMAL = 22,
  QUAL_DETAIL = 23,
  QUAL_DISPLAY = 24,
  QUAL_DISABLETRACE = 90,
  QUAL_DOUBLE = 25,
  QUAL_DWORD = 106,
  QUAL_ENABLETRACE = 91,
  QUAL_EQ = 26,
  QUAL_EXPANSION = 27,
  QUAL_EXTERNALTRACE = 28,
  QUAL_FILE = 29,
  QUAL_FLG = 30,
  QUAL_FULL = 31,
  QUAL_GENERAL = 32,
  QUAL_HALFWORD = 33,
  QUAL_HARD = 34,
  QUAL_HEXADECIMAL = 35,
  QUAL_ICON = 36,
  QUAL_INACCESSIBLE = 93,
  QUAL_INSTRUCTION = 37,
  QUAL_INTERNALTRACE = 38,
  QUAL_INTERVAL = 39,
  QUAL_INTO = 40,
  QUAL_LINE = 41,
  QUAL_LOST = 42,
  QUAL_MANUAL = 43,
  QUAL_MBX = 44,
  QUAL_MINIMUM = 45,
  QUAL_MONITORING = 96,
  QUAL_MODULE = 105,
  QUAL_MPF = 46,
  QUAL_MPL = 47,
  QUAL_MULTI = 48,
  QUAL_NE = 49,
  QUAL_NOASK = 50,
  QUAL_NOBREAK = 51,
  QUAL_NODISPLAY = 52,
  QUAL_NOICON = 53,
  QUAL_NOLOST = 54,
  QUAL_NOMONITORING = 97,
  QUAL_NORMAL = 86,
  QUAL_OBJECT = 55,
  QUAL_OCTAL = 56,
  QUAL_OFF = 57,
  QUAL_ON = 58,
  QUAL_ONDEMAND = 85,
  QUAL_ONEFRAME = 59,
  QUAL_OPEN = 60,
  QUAL_OVER = 61,
  QUAL_PERFORMANCE = 87,
  QUAL_RAM = 67,
  QUAL_RDYQ = 62,
  QUAL_READ = 63,
  QUAL_REALTIME = 64,
  QUAL_REGISTERINDIRECT = 65,
  QUAL_RETURN = 66,
  QUAL_ROM = 68,
  QUAL_SEM = 69,
  QUAL_SINGLE = 70,
  QUAL_SOFT = 71,
  QUAL_SOURCE = 72,
  QUAL_STATUS = 73,
  QUAL_STRING = 74,
  QUAL_TIME = 89,
  QUAL_TMHQ = 75,
  QUAL_TMOOQ = 76,
  QUAL_TMOQ = 77,
  QUAL_TOTAL = 78,
  QUAL_TRACE = 79,
  QUAL_TRIGGER = 80,
  QUAL_TSK = 81,
  QUAL_UNEXPANSION = 82,
  QUAL_WORD = 83,
  QUAL_WRITE = 84,
  QUAL_STOP = 98,
  QUAL_NOSTOP = 99,
  QUAL_VELTRIX = 103,
  QUAL_SAMPLING = 104,
  QUAL_LOGNAME = 102,
};


/* Size qualifiers after the size map. */
enum {
  CMD_SIZE_BYTE = 0x1000,
  CMD_SIZE_HALFWORD = 0x1001,
  CMD_SIZE_WORD = 0x1002,
  CMD_SIZE_DWORD = 0x1003,
};

/* Argument descriptor words: the kind in bits 8-15 and the item flags. */
enum : uint32_t {
  CMD_ARG_ADDRESS = 0x0100,
  CMD_ARG_VARIABLE = 0x0200,
  CMD_ARG_BIT_ADDRESS = 0x0300,
  CMD_ARG_DATA_ADDRESS = 0x0400,
  CMD_ARG_DECIMAL = 0x0500,
  CMD_ARG_SOURCE_LINE = 0x0600,
  CMD_ARG_VALUE = 0x0700,
  CMD_ARG_DATA_VALUE = 0x0800,
  CMD_ARG_INTEGER = 0x0900,
  CMD_ARG_REGISTER = 0x0A00,
  CMD_ARG_TEXT = 0x1000,
  CMD_ARG_STRING = 0x1100,
  CMD_ARG_BYTES = 0x1200,
  CMD_ARG_PATH = 0x1500,
  CMD_ARG_NAME = 0x1600,
  CMD_ARG_DOT = 0x3000,
  CMD_ARG_CURRENT = 0x3100,
  CMD_ARG_REST = 0x3200,
  CMD_ARG_NONE = 0xFF00,    /* as the first item: no argument allowed */
  CMD_ARG_OMITTED = 0xFF00, /* as a parsed kind: an item left out */
  CMD_ARG_KIND_MASK = 0xFF00,

  CMD_ARG_GROUP = 0x00010000,     /* member count, members, CMD_ARG_GROUP_END */
  CMD_ARG_GROUP_END = 0x00020000,
  CMD_ARG_KEYWORD = 0x00040000,   /* keyword member: mark, separator, code, kind, end */
  CMD_ARG_KEYWORD_END = 0x00080000,
  CMD_ARG_LIST = 0x00100000,      /* the next word holds the most items */
  CMD_ARG_RANGE = 0x00200000,     /* a..b and a..+n accepted */
  CMD_ARG_RANGE_DEC = 0x00400000, /* as CMD_ARG_RANGE; the decimal kind's range layout */
  CMD_ARG_OR_DOT = 0x00800000,    /* a lone "." accepted (kind current) */
  CMD_ARG_SEPARATED = 0x04000000, /* a separator word, then the item word */
  CMD_ARG_KEYWORD_MARK = 0x08000000,
  CMD_ARG_OPTIONAL = 0x10000000,  /* may be absent or left empty */
  CMD_ARG_MAY_END = 0x20000000,   /* may be absent when the text ends */
  CMD_ARG_ALT = 0x01000000,       /* separates alternative forms */

  CMD_SEP_EQUALS = 0x00005100,    /* separator word: "=" (bits 8-11 = 1) */
  CMD_SEP_COMMA = 0x00005300,     /* separator word: "," (bits 8-11 = 3) */
};

/* Argument keywords of keyword=value group members (also the kind of the
 * keyword's own CmdArg). */
enum {
  CMD_KW_S = 0x4100, CMD_KW_B = 0x4200, CMD_KW_J = 0x4300, CMD_KW_D = 0x4400,
  CMD_KW_NOT_D = 0x4500, CMD_KW_E = 0x4600, CMD_KW_F = 0x4700, CMD_KW_P = 0x4800,
  CMD_KW_T = 0x4900, CMD_KW_ST = 0x4A00, CMD_KW_DT = 0x4B00, CMD_KW_R = 0x4C00,
};

/* Availability flags. */
enum : uint32_t {
  CMD_AV_SIM = 0x01,
  CMD_AV_EML = 0x02,
  CMD_AV_MON = 0x04,
  CMD_AV_SIM_RUN = 0x08,
  CMD_AV_EML_RUN = 0x10,
  CMD_AV_MON_RUN = 0x20,
  CMD_AV_NO_KERNEL = 0x40, /* needs no real-time OS kernel support */
};

/* Debug kinds of the core. */
enum { CMD_KIND_NONE = -1, CMD_KIND_EMULATOR = 0, CMD_KIND_SIMULATOR = 1, CMD_KIND_MONITOR = 2 };

/* ---- Parsed commands ---- */

/* Value of address and bit-address arguments (19 words); handlers read
 * `from` and `endOffset` (for a bit range: the number of bits). */
typedef struct CmdRangeRecord {
  uint32_t isRange;
  uint32_t reserved1[2];
  TargetAddress start;
  uint32_t reserved2[9];
  TargetAddress from;
  uint32_t endOffset;
} CmdRangeRecord;

/* Value of a variable argument: the evaluator's item and its location. */
typedef struct CmdVariableValue {
  uint32_t reserved;
  uint32_t item[14];
  TargetAddress location;
} CmdVariableValue;

typedef struct CmdDataAddress {
  TargetAddress address; /* bit flag and bit number cleared */
  uint32_t hasMask;
  uint32_t mask;
} CmdDataAddress;

/* Value of a decimal argument with the range layout. */
typedef struct CmdDecimalRange {
  uint32_t isRange;
  uint32_t first;
  uint32_t first2;
  uint32_t last;
} CmdDecimalRange;

typedef struct CmdSourceLine {
  uint32_t isRange;
  char* file;  /* single form only */
  uint32_t first;
  char* file2;
  uint32_t first2;
  uint32_t last;
} CmdSourceLine;

typedef struct CmdDataValue {
  ExprValue value;
  uint32_t hasMask;
  I64Value mask;
} CmdDataValue;

typedef struct CmdBytes {
  uint8_t* bytes;
  uint32_t count;
} CmdBytes;

/* One argument. `value` points at the kind's value (CmdRangeRecord,
 * CmdVariableValue, CmdDataAddress, ExprValue, CmdDecimalRange,
 * CmdSourceLine, CmdDataValue, CmdBytes, or a text for text, string, path,
 * name and rest); a register argument holds its id in `reg`; dot, current,
 * keyword and omitted arguments hold nothing. */
typedef struct CmdArg {
  uint16_t kind;
  void* value;
  uint32_t reg;
} CmdArg;

enum { CMD_MAX_ARGS = 128, CMD_QUAL_SLOTS = 7, CMD_LINE_MAX = 2048 };

typedef struct CmdParsed {
  uint16_t qualCount;
  uint16_t* quals; /* 7 slots */
  uint16_t argCount;
  CmdArg** args;   /* 128 references */
} CmdParsed;

/* ---- Tables ---- */

typedef struct CmdKeyword {
  const char* text;
  uint16_t code;
} CmdKeyword;

typedef struct CmdIdEntry {
  uint32_t id;
  uint16_t object;
  uint16_t action;
} CmdIdEntry;

typedef struct CmdQualSlot {
  uint16_t code;
  uint16_t reserved;
  uint32_t slot;
} CmdQualSlot;

typedef struct CmdQualVariant {
  uint16_t code;
  uint16_t most;
  const CmdQualSlot* quals;
  uint32_t id;
  const uint32_t* args;
} CmdQualVariant;

typedef struct CmdSyntaxEntry {
  uint32_t id;
  uint16_t most;
  const CmdQualSlot* quals;
  const CmdQualVariant* variants;
  const uint32_t* args;
} CmdSyntaxEntry;

typedef int (*CmdCheckFn)(void);
typedef struct CmdAvailEntry {
  uint32_t id;
  uint32_t flags;
  CmdCheckFn check;
} CmdAvailEntry;

/* Handler: 0 success or warning, -1 failure (errors pushed), -2 ends the
 * running batch file or macro. Handlers never free the record. */
typedef int (*CmdHandler)(CmdParsed* parsed);
typedef struct CmdHandlerEntry {
  uint16_t id;
  CmdHandler handler;
} CmdHandlerEntry;

typedef struct CmdTables {
  const CmdKeyword* verbs;
  const CmdKeyword* qualifiers;
  const CmdIdEntry* ids;
  const CmdSyntaxEntry* syntax;
  const CmdAvailEntry* avail;
  const CmdHandlerEntry* handlers;
  uint32_t handlerCount; /* 163: the closing entry included */
} CmdTables;

/* The language's own tables. */
const CmdTables* cmdTables(void);
/* The handler of the commands this debugger does not offer (the trace,
 * event, sequencer, performance, timer, RAM checker and CMD forms): error
 * 299 with the number 1, as for a command the target does not support. */
int cmdNotAvailable(CmdParsed* parsed);

/* ---- Line parser ---- */

int cmdExecuteLine(const CmdTables* tables);
int cmdPreScanLine(char* line);
int cmdGetCommandId(const char* line);
int cmdCheckAvailable(int32_t id, int running, int kernelSupport);
int cmdParseLine(char* line, CmdParsed* parsed);
void cmdFreeParsed(CmdParsed* parsed);
void cmdFreeArgs(CmdParsed* parsed);
void cmdMapSizeQualifiers(CmdParsed* parsed);
int cmdMatchKeyword(const CmdKeyword* table, const char* word);
/* Position of the command's end (';' or '#' outside quotes and braces). */
char* cmdFindCommandEnd(char* text);

/* ---- Argument syntax ---- */

int cmdParseArgList(const char* text, const uint32_t* syntax, CmdParsed* parsed, int lenient);
const char* cmdFindSeparator(const char* text, const char* separator);
typedef struct CmdRangeText {
  int form; /* 0 single, 1 a..b, 2 a..+n */
  char start[CMD_LINE_MAX + 1];
  char end[CMD_LINE_MAX + 1];
} CmdRangeText;
int cmdSplitRange(const char* text, CmdRangeText* out);
/* Decodes a double-quoted text in place (quotes removed); 0 or -1. */
int cmdDecodeString(char* text);
int cmdDecodeStringIfQuoted(char* text);
/* As cmdDecodeString, counting the bytes: 0, 273 unquoted, 6 malformed. */
int cmdDecodeBinaryString(char* text, uint32_t* count);
/* One character at *p (after a backslash or not) into *out; the position
 * after it, or null on failure. */
const char* cmdDecodeChar(const char* p, char* out);
int cmdReadSingleWord(const char* text, char* word);

/* ---- Shared handler services ---- */

void cmdPutNotFound(void);
int cmdAllocOut(size_t size, void** out);
void cmdFreeIfSet(void* block);
char* cmdCopyText(const char* text, char* destination);
char* cmdCopyPadded(const char* text, int width, char* destination);
int cmdAccessFromQualifiers(const CmdParsed* parsed, int defaultBits);
int cmdAddNoOverflow(uint32_t* word, uint32_t count);
void cmdSetDisasmNext(const TargetAddress* address);
void cmdGetDisasmNext(TargetAddress* address);
int cmdCheckTaskTrace(void);
int cmdCheckSysCallBreak(void);
int cmdCheckDispatchBreak(void);

/* ---- Aliases, variables, macros ---- */

int aliasAdd(const char* name, const char* text);
const char* aliasFind(const char* name);
int aliasDelete(const char* name);
void aliasDeleteAll(void);
void aliasIterStart(void);
void aliasIterNext(const char** name, const char** text);
int varSet(const char* name, const char* text);
const char* varFind(const char* name);
int varDelete(const char* name);
void varDeleteAll(void);
void varIterStart(void);
void varIterNext(const char** name, const char** text);

typedef struct CmdMacroInstance CmdMacroInstance;
int macroDefineBegin(const char* name, const char* params);
int macroAddLine(const char* line);
int macroFind(const char* name, const char** params, const char** body);
int macroParamCount(const char* name);
int macroByIndex(int n, const char** name, const char** params);
int macroDelete(const char* name);
int macroDeleteAll(void);
CmdMacroInstance* macroInstanceNew(const char* name);
int macroInstanceNextLine(CmdMacroInstance* instance, char* line);
void macroInstanceFree(CmdMacroInstance* instance);
/* Length of a multi-text (NUL-terminated texts ended by 0xFF), the 0xFF
 * byte included. */
size_t cmdMultiTextLength(const char* multi);

int cmdAliasCount(void);
const char* cmdAliasNameAt(int n);
const char* cmdAliasGet(const char* name);
int cmdAliasSet(const char* name, const char* text);
int cmdAliasDelete(const char* name);
void cmdAliasIterStartW(void);
void cmdAliasIterNextW(const char** name, const char** text);
int cmdVarCount(void);
const char* cmdVarNameAt(int n);
const char* cmdVarGet(const char* name);
int cmdVarSet(const char* name, const char* text);
int cmdVarDelete(const char* name);
void cmdVarIterStartW(void);
void cmdVarIterNextW(const char** name, const char** text);
int cmdMacroCount(void);
int cmdMacroAt(int n, const char** name, const char** params);
const char* cmdMacroNameAt(int n);
int cmdMacroGet(const char* name, const char** params, const char** body);
const char* cmdMacroBody(const char* name);
int cmdMacroDelete(const char* name);
int cmdMacroDefine(char* header, const char* body);
int cmdMacroParseHeader(char* header, char* params, size_t size, int replace);
int cmdMacroAddLineW(const char* line);
void cmdResetW(void);
int cmdRunMacroCall(const char* line);
void cmdInitLists(void);

/* The single-step switch of command files (CMD PRCSTEP): each line asks
 * before it runs. */
int cmdBatchStepSwitch(void);
void cmdSetBatchStepSwitch(int on);

/* ---- Control blocks ---- */

enum {
  CMD_CTL_IF = 1, CMD_CTL_WHILE = 2, CMD_CTL_REPEAT = 3, CMD_CTL_ELSE = 17,
  CMD_CTL_ELSEIF = 33, CMD_CTL_ENDIF = 129, CMD_CTL_ENDW = 130, CMD_CTL_UNTIL = 131,
  CMD_CTL_BREAK = 68, CMD_CTL_QUIT = 69,
};
typedef struct CmdBlock CmdBlock;
int cmdFindControlWord(const char* line);
CmdBlock* cmdBeginBlock(const char* line);
int cmdAddBlockLine(CmdBlock* block, const char* line);
int cmdNextBlockCommand(CmdBlock* block, char* line);
int cmdFreeBlock(CmdBlock* block);
int cmdStartBlock(const char* line);

/* ---- Expansion ---- */

int cmdExpandLine(char* text);
int cmdSetMacroContext(CmdMacroInstance* instance, const char* args);
void cmdClearMacroContext(void);
void cmdSetErrNum(uint16_t code);
uint16_t cmdGetErrNum(void);

}  // extern "C"

/* ---- What the language needs of the engine and the core ---- */

/* A simulated I/O port as the port commands hand it to the core. */
typedef struct CmdPortSetting {
  uint32_t inUse;
  TargetAddress address;
  uint32_t isFile;   /* 0: the terminal window ("$TERMINAL") */
  uint32_t binary;   /* 0 with /ASCII */
  uint32_t sizeCode; /* 0 byte, 1 halfword, 2 word */
  uint32_t pattern;
  uint32_t cycle;    /* input ports: 0 none */
  char file[524];
} CmdPortSetting;

/* The engine's evaluator as the language uses it (expressions in the
 * default radix with symbols and registers, target memory). */
struct CmdEvaluator {
  virtual ~CmdEvaluator() = default;
  virtual int evalLocation(const char* text, TargetAddress* out) = 0;
  virtual int evalU32(const char* text, uint32_t* out) = 0;
  virtual int evalText(const char* text, ExprValue* out) = 0;
  virtual int evalI64(const char* text, I64Value* out) = 0;
  /* An object designator into the item and its location. */
  virtual int parseItem(const char* text, uint32_t item[14], TargetAddress* location) = 0;
  virtual void freeItem(uint32_t item[14]) = 0;
  /* The number the item query gives for the expression's object. */
  virtual int itemQuery(const char* text, uint32_t* out) = 0;
  virtual int findRegister(const char* name) = 0; /* -1: no such register */
  /* size bytes at the address, target byte order. */
  virtual int readMemory(const TargetAddress* address, uint32_t size, uint8_t* out) = 0;
  /* Symbolic name of the address; 0, or error 17 pushed. */
  virtual int symbolName(const TargetAddress* address, char* out, size_t size) = 0;
  virtual int addressBits() { return 32; }
};

/* The debugger core as the language uses it. */
struct CmdCore {
  virtual ~CmdCore() = default;
  virtual int debugKind() { return CMD_KIND_NONE; }
  virtual int running() { return 0; }
  virtual int kernelSupport() { return 0; }
  virtual int taskTraceSupport() { return 0; }
  virtual int sysCallBreakSupport() { return 0; }
  virtual int dispatchBreakSupport() { return 0; }
  virtual void putLine(const char* line) = 0;
  /* A batch file or macro runs (control blocks are accepted). */
  virtual int batchRunning() { return 0; }
  /* The batch executor's entries: a block start, a macro call. */
  virtual int runBlock(const char* line) = 0;
  virtual int runMacro(const char* name, const char* args, size_t length) = 0;
  /* Values of the system references. */
  virtual uint32_t lastCallResult() { return 0; }
  virtual uint32_t entryAddress() { return 0; }
  virtual uint32_t stackTop() { return 0; }
  virtual int scopeAddress(uint32_t* out) { *out = 0; return 0; }
  virtual uint32_t loadCount() { return 0; }
  virtual const char* startTime() { return ""; }
  virtual const char* endTime() { return ""; }
  virtual int eventNumber(uint32_t) { return -1; }
  virtual int triggerNumber(uint32_t) { return -1; }
  virtual int monitoringFunction() { return -1; } /* -1: no choice offered */

  /* ---- Session services of the handlers. The defaults answer as a core
   * without a session: nothing runs, nothing is open. */
  /* A text without a line end (the line goes on with the next text). */
  virtual void putText(const char* text) { putLine(text); }
  virtual int pageLength() { return 20; }
  /* 1 when the user has asked the running listing to stop. */
  virtual int progressCheckAbort() { return 0; }
  /* Advances the progress display by n; 1 when the user cancelled. */
  virtual int progressStep(uint32_t) { return 0; }
  virtual void progressSetRange(uint32_t) {}
  virtual void progressEnd() {}
  virtual void sendWindowRequest2(int32_t) {}
  /* The batch executor: a command file with the argument multi-text. */
  virtual int runBatch(const char* path, const char* args, size_t size, int minimise);
  virtual int initialize(int /*all*/) { return 0; }
  virtual int resetMCU(int /*flag*/) { return 0; }
  virtual int systemLineCount() { return 1; }
  virtual void systemLine(int, char* out, size_t size) { if (size) out[0] = 0; }
  /* The command echo switch of the debug settings (CMD ECHO). */
  virtual int echoSwitch() { return echo_; }
  virtual void setEchoSwitch(int on) { echo_ = on ? 1 : 0; }
  /* CMD OS and OSW: 1 when an outside program may run now (typed in the
   * command window, or allowed by the debugger setting OsCommand);
   * waitForOk shows an OK box and returns when it is closed. */
  virtual int osCommandAllowed() { return 0; }
  virtual void waitForOk(const char* /*text*/) {}
  /* CMD TRANS, ENTRY, CPUCHK and the watch voltages of CMD UPVOLT and
   * LOWVOLT kept for the analysis windows. */
  virtual void setCommunicationTrace(int /*on*/) {}
  virtual void frameExecEntry(const char* /*name*/) {}
  virtual int cpuMismatchReport() { return cpuMismatch_; }
  virtual void setCpuMismatchReport(int on) { cpuMismatch_ = on ? 1 : 0; }
  virtual void keepWatchVoltage(int upper, double volts);
  /* The source windows' size mode of the debug settings (CMD SRC_SIZE):
   * 1 AUTO, 0 FIXED. */
  virtual int sourceSize() { return srcSize_; }
  virtual void setSourceSize(int mode) { srcSize_ = mode ? 1 : 0; }
  /* Step mode: 1 line, 2 instruction, 3 automatic. */
  virtual int stepMode() { return stepMode_; }
  virtual void setStepMode(int mode) { stepMode_ = mode; }
  /* Run control on the execution thread; each waits for the stop. */
  virtual int stepInto(int mode, uint32_t count);
  virtual int stepOver(int mode, uint32_t count);
  virtual int goWait();
  virtual int goReturn();
  /* Output modes of the debug settings: source 1 / instruction 0, multiple
   * windows 1 / single 0, ask 1 / not 0. */
  virtual void getOutputModes(int* source, int* multi, int* ask) { *source = out_[0], *multi = out_[1], *ask = out_[2]; }
  virtual void setOutputModes(int source, int multi, int ask) { out_[0] = source, out_[1] = multi, out_[2] = ask; }
  /* The logging file of the command window: 1 no file open, 2 enabled,
   * 3 disabled; the file name and data kind (1 command, 2 unexpanded,
   * 3 expanded) of an open file. */
  virtual int logState(char* file, size_t size, int* kind) { if (size) file[0] = 0; *kind = 0; return 1; }
  virtual int logOpen(const char* /*file*/, int /*append*/, int /*kind*/) { return -1; }
  virtual void logEnable() {}
  virtual void logDisable() {}
  virtual void logClose() {}
  /* File services (the default extension added, the path absolute). */
  virtual int loadObject(const char* file, int mode);
  virtual int loadAliases(const char* file);
  virtual int saveAliases(const char* file);
  virtual int loadBinary(const char* file, const TargetAddress* address, uint32_t offset, int64_t count, uint32_t unit);
  virtual int saveBinary(const char* file, const TargetAddress* start, const TargetAddress* end);
  /* The coverage file (the path resolved, its extension given); the
   * default goes straight to the engine, a core also remembers the file. */
  virtual int loadCoverage(const char* file);
  virtual int saveCoverage(const char* file);

  /* ---- Simulated I/O ports (output 1, input 0) and external interrupts
   * of the port table, the watch windows, the window manager and the
   * target environment's vector names. The defaults answer as a core
   * without them: no ports, no interrupts, nothing accepted. */
  virtual int portAdd(int output, const CmdPortSetting* setting);
  virtual int portCount(int /*output*/) { return 0; }
  /* The setting of slot n: 0, or -1 beyond the slots. */
  virtual int portRead(int /*output*/, int /*n*/, CmdPortSetting* /*out*/) { return -1; }
  virtual int portDelete(int /*output*/, int /*n*/) { return -1; }
  /* Entry n (kind 0 free, 1 one shot, 2 interval): 0, or -1 beyond them. */
  virtual int interruptSet(int32_t n, uint32_t kind, uint32_t cycle);
  virtual int interruptRead(int32_t /*n*/, uint32_t* /*kind*/, uint32_t* /*cycle*/) { return -1; }
  virtual int interruptCancel(int32_t /*n*/) { return -1; }
  virtual uint32_t firstInterrupt() { return 0; }
  virtual void vectorFactorText(uint32_t n, char* out, size_t size);
  virtual int setWatch(const char* expression, int window, int language, int size, int radix, int monitoring, int a,
                       int b);
  virtual int cancelWatch(const char* /*expression*/, int /*window*/) { return 0; }
  virtual void windowCallKind(uint32_t /*kind*/) {}

 private:
  int stepMode_ = 1;
  int echo_ = 0;
  int cpuMismatch_ = 1;
  int srcSize_ = 1;
  int out_[3] = {1, 0, 0};
};

void cmdSetEvaluator(CmdEvaluator* evaluator);
CmdEvaluator* cmdEvaluator();
void cmdSetCore(CmdCore* core);
CmdCore* cmdCore();

#endif /* KZDBG_CMDLANG_H */
