/* The target-debugger interface: the records that cross it, the host
 * call-back tables that the debugger hands to a back-end, the error and stop
 * codes, and the prototypes of the 396 exported Pqdi entries that the debugger
 * binds by name (pqdi_names.h lists them in binding order).
 *
 * Conventions: every entry returns an int, 0 on success; an unsupported entry
 * pushes error 1 on the debugger's error stack and returns -1. Addresses,
 * ranges and records pass by pointer; 16-bit counts are uint16_t (in/out
 * counts uint16_t*), 8-bit values uint8_t. A value that carries a pointer or
 * handle is pointer-sized. Records are in natural C layout and keep the word
 * numbering the interface gives them (checked by static assertions below). */
#ifndef PQDI_H
#define PQDI_H

#include <stddef.h>
#include <stdint.h>

#include "kdv_i64.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PQDI_EXPORT __attribute__((visibility("default")))
#else
#define PQDI_EXPORT
#endif

/* ---------------------------------------------------------------- records */

/* An address as it crosses the interface. The simulators read the offset
 * only. */
typedef struct TargetAddress {
  uint32_t offset;
  uint32_t isBit; /* bit-address flag */
  uint16_t bit;   /* bit number */
} TargetAddress;

/* An address range: start address and inclusive end offset. */
typedef struct PqdiRange {
  TargetAddress start;
  uint32_t end;
} PqdiRange;

/* PqdiMemCompare's record: the range, the second start and, at the first
 * difference, the two differing bytes (the addresses are written back into
 * range.start and second). */
typedef struct PqdiCompareRecord {
  PqdiRange range;
  TargetAddress second;
  uint8_t firstValue;
  uint8_t secondValue;
} PqdiCompareRecord;

/* A memory-map area (7 words): words 0-2 start, 3 end, 4 attribute (bits 1
 * read, 2 write, 4 code; 0 not mapped). */
typedef struct UmMapArea {
  TargetAddress start;
  uint32_t end;
  uint32_t attribute;
  uint32_t word5;
  uint32_t word6;
} UmMapArea;

enum {
  PQDI_ATTR_READ = 1,
  PQDI_ATTR_WRITE = 2,
  PQDI_ATTR_CODE = 4
};

/* The break request (25 words) that the debugger passes to the break
 * entries. */
typedef struct PqdiBreakRequest {
  uint32_t state;          /* 0: 1 while the break is stored */
  uint32_t kind;           /* 1: 0 ordinary, 1 go-till, 2 call return, 3 step-over */
  uint32_t word2;
  uint32_t word3;
  TargetAddress address;   /* 4-6 */
  uint32_t word7;
  uint32_t accessMask;     /* 8: data breaks, 1 read, 2 write */
  uint32_t valueCondition; /* 9: compare value on (nonzero) */
  I64Value compareValue;   /* 10-12 */
  uint32_t sense;          /* 13: 0 stop when equal, else when different */
  int32_t sizeCode;        /* 14: 0-3, -1 an access without a size */
  I64Value compareMask;    /* 15-17 */
  uint32_t passCount;      /* 18 */
  uint32_t word19;         /* cleared at run start; the hit-count query */
  uint32_t hitCount;       /* 20 */
  uint32_t offsetFlag;     /* 21: compare with PC + 4 * offsetWords */
  int32_t offsetWords;     /* 22 */
  uint32_t word23;
  uint32_t word24;
} PqdiBreakRequest;

/* The execution status record (33 words) of PqdiExecReadStatusMCU. */
typedef struct PqdiExecStatus {
  uint32_t runState;         /* 0: 2 stopped, 5 sleep, 6 stop, 10 executing */
  uint32_t word1;
  uint32_t word2;
  TargetAddress stopPc;      /* 3-5 */
  TargetAddress stopAddress; /* 6-8: break or accessed address */
  uint32_t stopReason;       /* 9 */
  uint32_t word10;
  uint32_t accessKind;       /* 11: 1 read, 2 write, 4 fetch or code */
  uint32_t word12;
  uint32_t breakKind;        /* 13 */
  uint32_t word14;           /* 0 for a break stop */
  uint32_t word15;
  uint32_t word16;
  uint32_t coreValue[2];     /* 17, 18 */
  uint32_t words19to32[14];
} PqdiExecStatus;

/* The watch break request (13 words) of PqdiBrkSetWatch: the break
 * condition and the break or event it is linked to (link kind 6 code break
 * or code event, 7 data break or data event; 1, 8 and 11 other causes). */
typedef struct PqdiWatchRequest {
  uint32_t linkKind;     /* 0 */
  uint32_t linkNumber;   /* 1: counted from 0 */
  uint32_t registerCode; /* 2: register mode */
  TargetAddress address; /* 3-5: address mode */
  uint32_t offsetValue;  /* 6: register mode */
  I64Value data;         /* 7-9: the low word is compared */
  uint32_t size;         /* 10 */
  uint32_t registerMode; /* 11: 0 address mode */
  uint32_t condition;    /* 12 */
} PqdiWatchRequest;

/* Code and data events (UtCodeEvent, UtDataEvent): 39-word records; the
 * words that the engine and the back-ends read. */
enum {
  PQDI_EVENT_WORDS = 39,
  PQDI_EVENT_SEQUENCER_LINK = 0, /* external events: a step of the sequencer */
  PQDI_EVENT_NUMBER = 1,
  PQDI_EVENT_ENABLED = 2,
  PQDI_EVENT_HAS_ADDRESS = 3,
  PQDI_EVENT_HAS_MASK = 4,
  PQDI_EVENT_ADDRESS = 5,        /* 5-7: a TargetAddress */
  PQDI_EVENT_ADDRESS_MASK = 8,
  PQDI_EVENT_HAS_DATA = 9,       /* data compare on */
  PQDI_EVENT_HAS_DATA_MASK = 10,
  PQDI_EVENT_DATA = 11,          /* 11-13: an I64Value */
  PQDI_EVENT_DATA_MASK = 14,     /* 14-16: an I64Value */
  PQDI_EVENT_NOT_EQUAL = 18,
  PQDI_EVENT_ACCESS = 21,        /* bit 0 read, bit 1 write */
  PQDI_EVENT_SIZE = 22,          /* 0 byte, 1 halfword, 2 word */
  PQDI_EVENT_PASS_COUNT = 25,
  PQDI_EVENT_NAME = 26,          /* 26-27: the name text's pointer, 0 none */
  PQDI_EVENT_LINK = 30,          /* external code events: linked to a code event */
  PQDI_EVENT_LINKED_NUMBER = 31, /* that code event, 1 and up */
  PQDI_EVENT_TRIGGER = 32,       /* external events: the trace-trigger link */
  PQDI_EVENT_STOP_TRACE = 33,    /* its selector: non-zero stops the trace */
  PQDI_EVENT_CONDITION = 37,
  PQDI_EVENT_STUB = 38
};

/* A sequencer level of PqdiKZSeqSetSequential: four words; a zero record
 * clears the level. */
enum {
  PQDI_SEQ_LEVEL_WORDS = 4,
  PQDI_SEQ_LEVEL_EVENT = 0, /* the extended event's number (its event slot) */
  PQDI_SEQ_LEVEL_WORD = 1,  /* the event's sequence word (its pass count) */
  PQDI_SEQ_LEVEL_LAST = 2,  /* the last level of the sequence */
  PQDI_SEQ_LEVEL_RESET = 3  /* the reset event (level 0) */
};

/* The trace records: a frame of PqdiKZTrcRead (33 words, the last one the
 * caller's), a summary of PqdiKZTrcReadSummary (24 words) and the status of
 * PqdiKZTrcReadStatus (14 words). */
enum { PQDI_TRACE_FRAME_WORDS = 33, PQDI_TRACE_SUMMARY_WORDS = 24, PQDI_TRACE_STATUS_WORDS = 14 };

/* The summary record's words as the engine reads them (its frame layout;
 * words not named are 0). A branch frame has content 5 (bits 0 and 2), its
 * address the branch instruction and word 7 where execution went. */
enum {
  PQDI_SUMMARY_ADDRESS = 0,   /* instruction or access address */
  PQDI_SUMMARY_VALID = 1,     /* 1: a recorded frame, 0 beyond the last */
  PQDI_SUMMARY_DATA = 2,      /* data of an access */
  PQDI_SUMMARY_SIZE = 4,      /* access size code: 0 byte, 1 halfword, 2 word */
  PQDI_SUMMARY_CODE = 5,      /* 5-6: seven code bytes at the address */
  PQDI_SUMMARY_BRANCH_TO = 7, /* block start: the target of a branch */
  PQDI_SUMMARY_CONTENT = 14,  /* 1 instruction start, 2 data, 4 branch, 8 count */
  PQDI_SUMMARY_ACCESS = 15,   /* 4 write, 0 read */
  PQDI_SUMMARY_TIME = 17,     /* time stamp */
  PQDI_SUMMARY_COUNT = 18,    /* branch and count frames: halfwords executed (16 bits) */
  PQDI_SUMMARY_FLAG0 = 19,    /* raw frame flags bit 0 */
  PQDI_SUMMARY_FLAG3 = 20     /* raw frame flags bit 3 */
};

/* The words of a trace frame record that the engine reads; all others 0. */
enum {
  PQDI_FRAME_ADDRESS = 0,
  PQDI_FRAME_VALID = 1,     /* non-zero: a recorded frame */
  PQDI_FRAME_DATA = 2,      /* the value of a data access */
  PQDI_FRAME_DATA_SIZE = 4, /* 0 byte, 1 halfword, 2 word */
  PQDI_FRAME_CODE = 5,      /* 5-6: seven code bytes at the address */
  PQDI_FRAME_BRANCH_TO = 7,
  PQDI_FRAME_LOST = 8,      /* 1 address lost, 2 data lost */
  PQDI_FRAME_CONTENT = 14,  /* 1 code, 2 data, 4 branch; 5 a block of code */
  PQDI_FRAME_ACCESS = 15,   /* 4 write, else read */
  PQDI_FRAME_MARKER = 16,
  PQDI_FRAME_TIME = 17,     /* time stamp (25 ns) */
  PQDI_FRAME_COUNT = 18,    /* a block: the instructions executed from its address */
  PQDI_FRAME_CALLER = 32    /* the caller's own word, kept */
};

/* The times of a measurement of PqdiKZPfmReadTime (8 words): 64-bit
 * times as {high, low} pairs. */
typedef struct PerfTimeRecord {
  uint32_t longest[2];
  uint32_t shortest[2];
  uint32_t total[2];
  uint32_t count;     /* measured intervals */
  uint32_t overflows; /* intervals lost to a time-base overflow */
} PerfTimeRecord;

/* The flexible-configuration information of PqdiInitLoadFlexInfo and
 * PqdiInitGetFlexInfo: up to 255 entries. */
typedef struct PqdiFlexInfo {
  uint32_t count;
  uint8_t id[255];
  uint32_t length[255]; /* 0-255 */
  char name[255][32];   /* sent only */
  uint8_t attribute[255]; /* sent only */
  uint8_t data[255][255];
  uint8_t status; /* read only */
  uint32_t value; /* read only */
} PqdiFlexInfo;

/* Architecture information (13 words; word 12 pointer-sized). */
typedef struct PqdiArchInfo {
  uint32_t word[12]; /* 2, 32, 32, 64, 48, 256, 1, 6, 16, big-endian, bit order, bit-field order */
  void* backEndData;
} PqdiArchInfo;

/* Debugger information (8 words; words 2 and 3 pointer-sized). */
typedef struct PqdiDebInfo {
  uint32_t debugType; /* 0 emulator, 1 simulator, 2 monitor */
  uint32_t linkKind;
  void* record1;
  void* record2;
  uint32_t limit[4];
} PqdiDebInfo;

/* Monitor information block of PqdiInitReadMonInf (6,444 bytes, the most a
 * back-end copies): bytes 0-3 id, 4 and 5 the version, byte 8 bit 0x10
 * marks the user text at byte 12. The emulator fills bytes 4-6 (version),
 * 12-17, 19 (text length) and its text from byte 20. */
typedef struct PqdiMonitorInfo {
  int32_t monitorId;
  uint8_t version[2];
  uint16_t debugUnit;
  uint16_t flags;
  uint16_t word5;
  char userInfo[244];
  uint8_t rest[6444 - 256];
} PqdiMonitorInfo;

/* Monitor environment block of PqdiInitReadMonEnvironment (common version in
 * bytes 146 and 147). */
typedef struct PqdiMonitorEnvironment {
  uint8_t bytes[256];
} PqdiMonitorEnvironment;

/* A source line as the debugger's symbol call-backs fill it. The file name
 * belongs to the debugger and stays valid until its next symbol call. */
typedef struct PqdiLineRecord {
  uint32_t line;
  const char* file;
  TargetAddress start;
} PqdiLineRecord;

/* A source line named by file and number (a null file: the current one). */
typedef struct PqdiSourceLine {
  const char* file;
  uint32_t line;
} PqdiSourceLine;

/* ---------------------------------------------------------------- codes */

enum {
  PQDI_OK = 0,
  PQDI_ERR_NOT_SUPPORTED = 1,
  PQDI_ERR_PARAMETER_MISSING = 5,
  PQDI_ERR_PARAMETER = 6,
  PQDI_ERR_ADDRESS = 13,
  PQDI_ERR_MAP = 263,          /* map range too long, too many entries, no page slot */
  PQDI_ERR_NO_MEMORY = 264,
  PQDI_ERR_UNMAPPED = 267,     /* access outside the memory map */
  PQDI_ERR_BREAK = 275,
  PQDI_ERR_FILE_ACCESS = 513,
  PQDI_ERR_FILE_CLOSE = 514,
  PQDI_ERR_FILE_OPEN = 515,
  PQDI_ERR_INTERRUPT_NUMBER = 769,
  PQDI_ERR_PORT_TABLE_FULL = 773,
  PQDI_ERR_PAGE_FILE = 774,
  PQDI_ERR_NOT_WHILE_RUNNING = 1028,
  PQDI_ERR_COMM = 1537,
  PQDI_ERR_COMM_HOST = 1540,
  PQDI_ERR_COMM_PORT_NUMBER = 1541,
  PQDI_ERR_COMM_CONNECT = 1542,
  PQDI_ERR_COMM_TIMEOUT = 1543,
  PQDI_ERR_SETUP_FILE = 8706,
  PQDI_ERR_COMM_DEVICE = 9223,
  PQDI_ERR_SOCKET_LIBRARY = 9732
};

/* Stop codes of the simulator core: 900 + n. */
enum {
  PQDI_STOP_BASE = 900,
  PQDI_STOP_CODE_BREAK = 900,
  PQDI_STOP_DATA_BREAK_READ = 901,
  PQDI_STOP_DATA_BREAK_WRITE = 902,
  PQDI_STOP_FETCH = 907, /* fetch where the attribute lacks 4 */
  PQDI_STOP_READ = 908,  /* data read where it lacks 1 */
  PQDI_STOP_WRITE = 909  /* data write where it lacks 2 */
};

/* Memory access size codes: 0 byte, 1 halfword, 2 word, other 8 bytes. */
enum {
  PQDI_SIZE_BYTE = 0,
  PQDI_SIZE_HALF = 1,
  PQDI_SIZE_WORD = 2,
  PQDI_SIZE_DOUBLE = 3
};

/* ---------------------------------------------------------------- host tables
 * Eight tables of host functions, handed over in PqdiDllInitialize and copied
 * by the back-end during that call. Entries without a host function are null
 * and must not be called. Only the console table pointer may be null. */

typedef struct PqdiBreakCallbacks { /* table 0 */
  int (*isBreakAt)(const TargetAddress* address);
  int (*setBreak)(void* breakRecord);
  int (*deleteBreakAt)(const TargetAddress* address);
  int (*setTempBreakKind)(const TargetAddress* address, int kind);
} PqdiBreakCallbacks;

typedef struct PqdiRegisterCallbacks { /* table 1 */
  int (*readRegister)(uint32_t id, uint32_t* value);
  int (*readPC)(uint32_t* value);
  void (*reserved2)(void);
  void (*reserved3)(void);
  void (*reserved4)(void);
  void (*reserved5)(void);
  void* (*getRegisterCache)(void);
} PqdiRegisterCallbacks;

typedef struct PqdiErrorCallbacks { /* table 2 */
  int (*setError)(int code);
  int (*setErrorText)(int code, const char* text);
  int (*setErrorValue)(int code, const I64Value* value);
  int (*discardError)(int code);
  int (*clearErrors)(void);
  int (*removeError)(int index);
  int (*getErrorCount)(void);
} PqdiErrorCallbacks;

typedef struct PqdiOutputCallbacks { /* table 3 */
  int (*outputLine)(const char* text);
  void (*reserved1)(void);
  int (*outputLineRouted)(const char* text);
} PqdiOutputCallbacks;

typedef struct PqdiProgressCallbacks { /* table 4 */
  int (*checkAbort)(void);
  int (*step)(uint32_t count);
  int (*end)(void);
  int (*setRange)(uint32_t total);
  int (*monitorLoad)(uint32_t count, int waitFlag, const char* fileName);
} PqdiProgressCallbacks;

typedef struct PqdiSymbolCallbacks { /* table 5 */
  int (*lineRangeOfAddress)(const TargetAddress* address, PqdiRange* range);
  int (*findLineAt)(const TargetAddress* address, PqdiLineRecord* line);
  int (*findLine)(PqdiLineRecord* line, const TargetAddress* address, int mode);
  int (*symbolText)(const TargetAddress* address, char* text); /* 2049 bytes */
  int (*addressRangeOfLine)(const PqdiSourceLine* line, PqdiRange* range, uint32_t* extra);
  int (*isCapabilitySet)(int capability);
} PqdiSymbolCallbacks;

typedef struct PqdiPortCallbacks { /* table 6: simulated ports, interrupts, timers */
  int (*nextInterrupt)(void);             /* due interrupt number or -1 */
  int (*ackInterrupt)(int number);
  int (*advance)(uint32_t cycles);        /* nonzero: stop requested */
  int (*advanceTimers)(uint32_t cycles);
  uint32_t (*cyclesToNext)(void);         /* 0: no interrupt active */
  int (*getMode)(void);                   /* 1: interrupt simulation off */
  int (*access)(const TargetAddress* address, int kind, int sizeCode, uint32_t value);
} PqdiPortCallbacks;

typedef struct PqdiConsoleCallbacks { /* table 7 */
  int (*setDisabled)(int flag);
  int (*getChar)(void);
  int (*getString)(char* buffer, uint32_t count);
  int (*putChar)(int c);
  int (*putString)(const char* text);
} PqdiConsoleCallbacks;

typedef struct PqdiHostTables {
  const PqdiBreakCallbacks* breaks;
  const PqdiRegisterCallbacks* registers;
  const PqdiErrorCallbacks* errors;
  const PqdiOutputCallbacks* output;
  const PqdiProgressCallbacks* progress;
  const PqdiSymbolCallbacks* symbols;
  const PqdiPortCallbacks* ports;
  const PqdiConsoleCallbacks* console; /* may be null */
} PqdiHostTables;

/* ---------------------------------------------------------------- entries
 * In binding order. */

/* Library set-up */
PQDI_EXPORT int PqdiDllInitPeripheral(void* module);
PQDI_EXPORT int PqdiDllSetCommonHandle(void* commonModule);
PQDI_EXPORT int PqdiDllInitialize(const PqdiHostTables* tables);
PQDI_EXPORT int PqdiDllExit(void);
PQDI_EXPORT int PqdiDllGetArchInformation(PqdiArchInfo* info);
PQDI_EXPORT int PqdiDllGetDebInformation(PqdiDebInfo* info);

/* Session, monitor program and configuration */
PQDI_EXPORT int PqdiInitialize(void);
PQDI_EXPORT int PqdiInitInfoMCU(void);
PQDI_EXPORT int PqdiInitOpen(void);
PQDI_EXPORT int PqdiInitClose(void);
PQDI_EXPORT int PqdiExit(void);
PQDI_EXPORT int PqdiInitIsDebugSession(void);
PQDI_EXPORT int PqdiInitReadMonInf(PqdiMonitorInfo* info);
PQDI_EXPORT int PqdiInitReadMonID(uint32_t* id);
PQDI_EXPORT int PqdiInitReadMonEnvironment(PqdiMonitorEnvironment* environment);
PQDI_EXPORT int PqdiInitReadConfig(int32_t* a, uint32_t* b, uint32_t* c, int32_t* d);
PQDI_EXPORT int PqdiInitComAbort(uint8_t x, uint32_t y, uint32_t* z);
PQDI_EXPORT int PqdiInitReadComQue(uint32_t* count, uint8_t* bytes);
PQDI_EXPORT int PqdiInitChangeMon(uint16_t* monitorNumber);
PQDI_EXPORT int PqdiInitRestartMon(void);
PQDI_EXPORT int PqdiInitLoadMon(uint8_t x, uint32_t y, const TargetAddress* address, uint16_t count, const uint8_t* data);
PQDI_EXPORT int PqdiInitLoadFpga(uint8_t x, uint32_t y, uint16_t count, const uint8_t* data);
PQDI_EXPORT int PqdiInitLoadFlexInfo(const void* info);
PQDI_EXPORT int PqdiInitGetFlexInfo(void* info);
PQDI_EXPORT int PqdiInitCancelFlashMem(void);
PQDI_EXPORT int PqdiInitCancelFlashMon(uint32_t count, const uint16_t* numbers);
PQDI_EXPORT int PqdiInitCancelFlashFlex(uint32_t count, const uint8_t* bytes);
PQDI_EXPORT int PqdiInitExeConfig(uint32_t count, const uint8_t* numbers);

/* Communication frame and device */
/* A raw request of length bytes; the reply comes back into the buffer, at
 * most capacity bytes of it, and the number of bytes copied into length.
 * The result is PQDI_FRAME_CUT when the reply was longer than capacity. */
#define PQDI_FRAME_CUT 1
PQDI_EXPORT int PqdiCommFrame(uint8_t* buffer, uint32_t* length, uint32_t capacity);
PQDI_EXPORT int PqdiDeviceOpenRS(const char* port, uint32_t baudRate, uint32_t flag);
PQDI_EXPORT int PqdiDeviceOpenLAN(const char* host);
PQDI_EXPORT int PqdiDeviceOpenUSB(const char* libraryPath);
PQDI_EXPORT int PqdiDeviceClose(void);
PQDI_EXPORT int PqdiDeviceSetTimeOut(uint32_t value);
PQDI_EXPORT int PqdiDeviceGetTimeOut(void);
PQDI_EXPORT int PqdiDeviceSetMonitor(uint32_t flag);
PQDI_EXPORT int PqdiDeviceReportStatus(uint32_t kind, uint32_t value);

/* Memory */
PQDI_EXPORT int PqdiMemRead(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer);
PQDI_EXPORT int PqdiMemReadEIB(const TargetAddress* address, void* buffer);
PQDI_EXPORT int PqdiMemWrite(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data);
PQDI_EXPORT int PqdiMemWriteEIB(const TargetAddress* address, uint8_t value);
PQDI_EXPORT int PqdiMemMove(const PqdiRange* source, const TargetAddress* destination, uint32_t unused);
PQDI_EXPORT int PqdiMemCompare(PqdiCompareRecord* record, uint32_t unused);
PQDI_EXPORT int PqdiMemSearch(PqdiRange* range, uint32_t unused, const void* pattern, uint16_t length, uint16_t step);
PQDI_EXPORT int PqdiMemFill(const PqdiRange* range, uint32_t sizeCode, uint16_t count, const void* pattern);
PQDI_EXPORT int PqdiMemGetReadCnt(void);
PQDI_EXPORT int PqdiMemGetWriteCnt(void);
PQDI_EXPORT int PqdiMemGetMoveCnt(void);
PQDI_EXPORT int PqdiMemGetCompareCnt(void);
PQDI_EXPORT int PqdiMemGetSearchCnt(void);
PQDI_EXPORT int PqdiMemGetFillCnt(void);
PQDI_EXPORT int PqdiMemFuncAccessBusWidth(void);
PQDI_EXPORT int PqdiMemInitAccessBusWidth(void);
PQDI_EXPORT int PqdiMemInitAccessBusWidth2(void);
PQDI_EXPORT int PqdiMemSetAccessBusWidth(const PqdiRange* range, uint32_t widthCode);
PQDI_EXPORT int PqdiMemSetAccessBusWidth2(const PqdiRange* range, uint32_t widthCode);
PQDI_EXPORT int PqdiMemGetAccessBusWidth2(int32_t index, PqdiRange* range, uint32_t* widthCode);
PQDI_EXPORT int PqdiMemClrAccessBusWidth2(int32_t index);
/* The address of the constant table {1, 2, 4, 0} (pointer-sized result). */
PQDI_EXPORT const uint32_t* PqdiMemGetAccessWidthTbl(void);
PQDI_EXPORT int PqdiMemInitAccessArea(void);
PQDI_EXPORT int PqdiMemInitModeRegister(void);
PQDI_EXPORT int PqdiMemWriteModeRegister(void);
PQDI_EXPORT int PqdiMemSetAccessArea(const TargetAddress* start, const TargetAddress* end);
PQDI_EXPORT int PqdiMemSetModeRegister(const TargetAddress* address, uint32_t value, uint32_t unused);
PQDI_EXPORT int PqdiMemChkAccessRangeF(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume, uint32_t widthCode);
PQDI_EXPORT int PqdiMemChkAccessRangeB(const PqdiRange* first, const TargetAddress* secondStart, TargetAddress* resume, uint32_t widthCode);
PQDI_EXPORT int PqdiMemCheckAccessMap(const TargetAddress* start, uint32_t length, uint32_t widthBytes);
PQDI_EXPORT int PqdiMemInitInaccessibleArea(void);
PQDI_EXPORT int PqdiMemSetInaccessibleArea(const PqdiRange* range, uint32_t flag);
PQDI_EXPORT int PqdiMemGetInaccessibleArea(int32_t index, PqdiRange* range, uint32_t* flag);
PQDI_EXPORT int PqdiMemClrInaccessibleArea(int32_t index);
PQDI_EXPORT int PqdiMemEnableInaccessibleArea(int32_t index);
PQDI_EXPORT int PqdiMemDisableInaccessibleArea(int32_t index);
PQDI_EXPORT int PqdiMemReadMon(const TargetAddress* address, uint32_t sizeCode, uint16_t* count, void* buffer, uint32_t flag);
PQDI_EXPORT int PqdiMemWriteMon(const TargetAddress* address, uint32_t sizeCode, uint16_t count, const void* data, uint32_t flag);
PQDI_EXPORT int PqdiMemGetReadMonCnt(void);
PQDI_EXPORT int PqdiMemGetWriteMonCnt(void);
PQDI_EXPORT int PqdiMemSetWatchInf(void);
PQDI_EXPORT int PqdiMemClearWatchInf(void);
PQDI_EXPORT int PqdiMemGetWatchInf(void);
PQDI_EXPORT int PqdiMemCheckHighSpeedAccess(void);
PQDI_EXPORT int PqdiMemReadHighSpeed(const TargetAddress* address, uint32_t mode, uint32_t* count);
/* count points to the transfer block {0, unit count, the bytes}; the
 * back-end sets its first word to the units it wrote. */
PQDI_EXPORT int PqdiMemWriteHighSpeed(const TargetAddress* address, uint32_t mode, uint32_t* count);

/* Registers */
PQDI_EXPORT int PqdiRegRead(uint32_t number, uint32_t* value);
PQDI_EXPORT int PqdiRegReadEx(uint32_t number, uint16_t size, void* value);
PQDI_EXPORT int PqdiRegReadPS(uint32_t* value);
PQDI_EXPORT int PqdiRegWrite(uint32_t number, uint32_t value);
PQDI_EXPORT int PqdiRegWriteEx(uint32_t number, uint16_t size, const void* value);
PQDI_EXPORT int PqdiRegReadAll(uint32_t* values); /* 24 words, registers 0-23 */
PQDI_EXPORT int PqdiRegWriteAll(const uint32_t* values);
PQDI_EXPORT int PqdiRegInit(void);
PQDI_EXPORT int PqdiRegRegist(const void* table);
PQDI_EXPORT int PqdiRegIsAccess(uint32_t number, uint32_t kind);
PQDI_EXPORT int PqdiRegIsConstRead(uint32_t number);

/* Breakpoints */
PQDI_EXPORT int PqdiBrkSetSoft(PqdiBreakRequest* request);
PQDI_EXPORT int PqdiBrkCancelSoft(PqdiBreakRequest* request, uint32_t mode);
PQDI_EXPORT int PqdiBrkSetData(PqdiBreakRequest* request);
PQDI_EXPORT int PqdiBrkCancelData(PqdiBreakRequest* request, uint32_t mode);
PQDI_EXPORT int PqdiBrkSetHard(PqdiBreakRequest* request);
PQDI_EXPORT int PqdiBrkCancelHard(PqdiBreakRequest* request, uint32_t mode);
PQDI_EXPORT int PqdiBrkSetWatch(void* watchRequest); /* a PqdiWatchRequest */
PQDI_EXPORT int PqdiBrkCancelWatch(void);
PQDI_EXPORT int PqdiBrkGetSoftBreakMax(void);
PQDI_EXPORT int PqdiBrkGetDBreakMax(void);
PQDI_EXPORT int PqdiBrkGetDTrgBreakMax(void);
PQDI_EXPORT int PqdiBrkGetHardBreakMax(void);
PQDI_EXPORT int PqdiBrkGetHardTrgBreakMax(void);
PQDI_EXPORT int PqdiBrkGetWatchBreakMax(void);
PQDI_EXPORT int PqdiBrkGetHitCountOfSoftBreak(const PqdiBreakRequest* request, uint32_t* count);
PQDI_EXPORT int PqdiBrkGetHitCountOfDataBreak(const PqdiBreakRequest* request, uint32_t* count);
PQDI_EXPORT int PqdiBrkGetHitCountOfHardBreak(const PqdiBreakRequest* request, uint32_t* count);

/* Execution */
PQDI_EXPORT int PqdiExecInit(void);
PQDI_EXPORT int PqdiExecGoMCU(void);
PQDI_EXPORT int PqdiExecStepMCU(void);
PQDI_EXPORT int PqdiExecStepOverMCU(void);
PQDI_EXPORT int PqdiExecOneMCU(void);
PQDI_EXPORT int PqdiExecChkStepGo(void);
PQDI_EXPORT int PqdiExecChkStepOver(void);
PQDI_EXPORT int PqdiExecAbortMCU(void);
PQDI_EXPORT int PqdiExecResetMCU(uint32_t kind);
PQDI_EXPORT int PqdiExecReadStatusMCU(PqdiExecStatus* status);
PQDI_EXPORT int PqdiExecGetStepRange(void);
PQDI_EXPORT int PqdiExecSetStepRange(uint32_t value);
PQDI_EXPORT int PqdiExecPermitToAccessTargetResource(void);
PQDI_EXPORT int PqdiExecForbidToAccessTragetResource(void);

/* Environment */
PQDI_EXPORT int PqdiEnvSetChip(uint32_t chipCode);
PQDI_EXPORT int PqdiEnvGetChip(void);
PQDI_EXPORT int PqdiEnvGetVLIWTop(TargetAddress* address, void* units, uint32_t unitCount, uint32_t unused);
PQDI_EXPORT int PqdiEnvCondExecJudgeA(const TargetAddress* address, uint32_t* result);
PQDI_EXPORT int PqdiEnvCondExecJudgeCC(const TargetAddress* address, uint32_t* result);
PQDI_EXPORT int PqdiEnvInstCondCheckC(const TargetAddress* address);
PQDI_EXPORT int PqdiEnvGetSendLength(void);
PQDI_EXPORT int PqdiEnvSetSendLength(uint32_t bytes);
PQDI_EXPORT int PqdiEnvGetReceiveLength(void);
PQDI_EXPORT int PqdiEnvSetReceiveLength(uint32_t bytes);
PQDI_EXPORT int PqdiEnvSetComNumber(uint32_t send, uint32_t receive);
PQDI_EXPORT int PqdiEnvReadComNumber(uint32_t* send, uint32_t* receive);
PQDI_EXPORT int PqdiEnvInitComNumber(uint32_t linkKind);
PQDI_EXPORT int PqdiEnvGetMonitorID(void);
PQDI_EXPORT int PqdiEnvChangeMonitorProtocol(uint32_t protocol);
PQDI_EXPORT int PqdiEnvSetMonitorProtocol(uint32_t protocol);
PQDI_EXPORT int PqdiEnvGetMonitorProtocol(void);
PQDI_EXPORT int PqdiEnvSetMonitorCommFormat(uint32_t format);
PQDI_EXPORT int PqdiEnvGetMonitorCommFormat(void);
PQDI_EXPORT int PqdiEnvSetTrigMode(uint32_t flag);
PQDI_EXPORT int PqdiEnvReadTrigMode(uint32_t* flag);
PQDI_EXPORT int PqdiEnvSetVerify(uint32_t flag);
PQDI_EXPORT int PqdiEnvReadVerify(uint32_t* flag);
PQDI_EXPORT int PqdiEnvSetTimerScale(uint32_t scale);
PQDI_EXPORT int PqdiEnvReadTimerScale(uint32_t* scale);
PQDI_EXPORT int PqdiEnvReadTimer(uint32_t* timerRecord); /* 19 words */
PQDI_EXPORT int PqdiEnvClearTimer(void);
PQDI_EXPORT int PqdiEnvReadMCUFreq(uint32_t* kiloHertz);
PQDI_EXPORT int PqdiEnvSetCycleEnable(uint32_t flag);
PQDI_EXPORT int PqdiEnvGetCycleEnable(void);
PQDI_EXPORT int PqdiEnvSetBuzzerStatus(uint32_t status);
PQDI_EXPORT int PqdiEnvReadBuzzerStatus(uint32_t* status);
PQDI_EXPORT int PqdiEnvSetResetAfterMode(uint32_t mode, const TargetAddress* address, uint32_t value);
PQDI_EXPORT int PqdiEnvGetResetAfterMode(TargetAddress* address, uint32_t* value);
PQDI_EXPORT int PqdiEnvSetModePin(uint32_t value);
PQDI_EXPORT int PqdiEnvGetModePin(void);
PQDI_EXPORT int PqdiEnvEnableWatchDog(void);
PQDI_EXPORT int PqdiEnvDisableWatchDog(void);
PQDI_EXPORT int PqdiEnvReadWatchDog(uint32_t* state);
PQDI_EXPORT int PqdiEnvSetIrqIcr(uint32_t interrupt, uint32_t icr);
PQDI_EXPORT int PqdiEnvSetDirInf(uint32_t information);
PQDI_EXPORT int PqdiEnvSetICRStartAddr(const TargetAddress* address);
PQDI_EXPORT int PqdiEnvSetMaxINT(uint32_t count);
PQDI_EXPORT int PqdiEnvSetDIRAddr(const TargetAddress* address);
/* Direction 0: input port (reads), else output port (writes). */
PQDI_EXPORT int PqdiEnvSetPortAddr(const TargetAddress* address, uint32_t direction, uint32_t size);
PQDI_EXPORT int PqdiEnvClrPortAddr(const TargetAddress* address, uint32_t direction, uint32_t size);
PQDI_EXPORT int PqdiEnvInitPort(void);
PQDI_EXPORT int PqdiEnvSetHitInterrupt(int32_t number);
PQDI_EXPORT int PqdiEnvGetAdrIcr(uint32_t number, uint8_t* value, TargetAddress* address);
PQDI_EXPORT int PqdiEnvReadILMax(void);
PQDI_EXPORT int PqdiEnvReadILMSft(void);
PQDI_EXPORT int PqdiEnvSetArchFileName(const char* name);
/* The architecture file name (pointer-sized result). */
PQDI_EXPORT const char* PqdiEnvReadArchFileName(void);
PQDI_EXPORT int PqdiEnvSetWindowCheck(uint32_t flag);
PQDI_EXPORT int PqdiEnvReadWindowCheck(void);
PQDI_EXPORT int PqdiEnvCheckILM(uint16_t level);
PQDI_EXPORT int PqdiEnvGetInterrupt(uint32_t number, uint8_t* level);
PQDI_EXPORT int PqdiEnvFlushCache(const TargetAddress* address, uint32_t length);
PQDI_EXPORT int PqdiEnvCheckExternalInterrupt(uint32_t number);
PQDI_EXPORT int PqdiEnvSetExternalInterrupt(uint32_t number, uint32_t kind, const I64Value* period);
PQDI_EXPORT int PqdiEnvGetExternalInterrupt(uint32_t number, uint32_t* kind, I64Value* period);
PQDI_EXPORT int PqdiEnvCancelExternalInterrupt(uint32_t number);
/* The value may carry a pointer (command 7); the debugger passes 0 as the
 * third word. */
PQDI_EXPORT int PqdiEnvSendCommand(uint32_t command, uintptr_t value, uintptr_t length);
PQDI_EXPORT int PqdiEnvGetStatus(uint32_t item, uint32_t* value, uint32_t* second);

/* Memory map */
PQDI_EXPORT int PqdiMapRead(uint32_t* count, UmMapArea* areas);
PQDI_EXPORT int PqdiMapSet(UmMapArea* area);
PQDI_EXPORT int PqdiMapClear(uint32_t mode, UmMapArea* area);
PQDI_EXPORT int PqdiMapSch(UmMapArea* area);
PQDI_EXPORT int PqdiMapMemChk(const UmMapArea* area);
PQDI_EXPORT int PqdiMapSetGuard(const UmMapArea* area);
PQDI_EXPORT int PqdiMapChkGuard(void);
PQDI_EXPORT int PqdiMapChkSetInfo(void);
PQDI_EXPORT int PqdiMapReadUserCount(void);
PQDI_EXPORT int PqdiMapReadEmlCount(void);
PQDI_EXPORT int PqdiMapReadUserMaxCount(void);
PQDI_EXPORT int PqdiMapReadEmlMaxCount(void);
PQDI_EXPORT int PqdiMapChkAccessGuard(void);

/* Disassembly */
/* The address, the code bytes available, the code, the length out, the size
 * of the text and the text out; -1 when fewer bytes are available than the
 * instruction needs. */
PQDI_EXPORT int PqdiDecodeDisasm(const TargetAddress* address, uint16_t available, const uint8_t* code, uint32_t* length, uint32_t textSize, char* text, uint32_t unused);
PQDI_EXPORT int PqdiDecodeTable_fix(void);
PQDI_EXPORT int PqdiDecodeTable_free(void);
/* The length in bytes of the instruction in six code bytes. */
PQDI_EXPORT int PqdiDecodeInsLen(const uint8_t* code);

/* Parallel-port adapter */
PQDI_EXPORT int PqdiPrlInit(uint32_t port);
PQDI_EXPORT int PqdiPrlClose(void);
PQDI_EXPORT int PqdiPrlSetPort(uint32_t port);
PQDI_EXPORT int PqdiPrlGetPort(void);
PQDI_EXPORT int PqdiPrlSetFrameMax(uint8_t frames);
PQDI_EXPORT int PqdiPrlCheckAdapter(void);
PQDI_EXPORT int PqdiPrlWriteMem(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data, uint32_t unused);

/* Change information */
PQDI_EXPORT int PqdiChangeInfGetMemory(void);
PQDI_EXPORT int PqdiChangeInfClearMemory(void);
PQDI_EXPORT int PqdiChangeInfSetMemory(void);
PQDI_EXPORT int PqdiChangeInfGetRegister(void);
PQDI_EXPORT int PqdiChangeInfClearRegister(void);
PQDI_EXPORT int PqdiChangeInfSetRegister(void);
PQDI_EXPORT int PqdiChangeInfGetPC(void);
PQDI_EXPORT int PqdiChangeInfClearPC(void);
PQDI_EXPORT int PqdiChangeInfSetPC(void);
PQDI_EXPORT int PqdiChangeInfGetSelReg(void);
PQDI_EXPORT int PqdiChangeInfClearSelReg(void);
PQDI_EXPORT int PqdiChangeInfSetSelReg(void);
PQDI_EXPORT int PqdiChangeSetBusStatus(void);
PQDI_EXPORT int PqdiChangeGetBusStatus(void);
PQDI_EXPORT int PqdiChangeClearBusStatus(void);

/* Other */
PQDI_EXPORT int PqdiOtherGetCycle(uint32_t* record);
PQDI_EXPORT int PqdiOtherGetAnlError(int32_t result, const uint8_t* reply);
PQDI_EXPORT int PqdiOtherSetAbortFlag(void);
PQDI_EXPORT int PqdiOtherClearAbortFlag(void);

/* KZ environment, first part */
PQDI_EXPORT int PqdiKZEnvSetAlignMode(uint32_t a, uint32_t b);
PQDI_EXPORT int PqdiKZEnvReadAlignMode(uint32_t* a, uint32_t* b);
PQDI_EXPORT int PqdiKZEnvSetRunMode(uint32_t mode);
PQDI_EXPORT int PqdiKZEnvReadRunMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZEnvSetTraceLostBreak(uint32_t flag);
PQDI_EXPORT int PqdiKZEnvGetTraceLostBreak(void);
PQDI_EXPORT int PqdiKZEnvReadUserVolt(uint32_t* volt);
PQDI_EXPORT int PqdiKZEnvReadTraceInfoMCU(uint32_t* a, uint32_t* b);
PQDI_EXPORT int PqdiKZEnvSetAutoWait(uint32_t value);
PQDI_EXPORT int PqdiKZEnvReadAutoWait(uint32_t* value);
PQDI_EXPORT int PqdiKZEnvSetRFCRInfo(uint16_t execute, uint16_t breakTime);
PQDI_EXPORT int PqdiKZEnvCancelRFCRInfo(void);
PQDI_EXPORT int PqdiKZEnvReadRFCRInfo(uint32_t* execute, uint32_t* breakTime, uint32_t* automatic);
PQDI_EXPORT int PqdiKZEnvReportFPGAConfig(uint32_t value);

/* Coverage memory mode */
PQDI_EXPORT int PqdiEnvSetCovMemMode(uint32_t mode);
PQDI_EXPORT int PqdiEnvReadCovMemMode(void);

/* KZ caches */
PQDI_EXPORT int PqdiKZCacheCheckICache(void);
PQDI_EXPORT int PqdiKZCacheSetICache(uint32_t on);
PQDI_EXPORT int PqdiKZCacheReadICache(uint32_t* on);
PQDI_EXPORT int PqdiKZCacheCheckDCache(void);
PQDI_EXPORT int PqdiKZCacheSetDCache(uint32_t on);
PQDI_EXPORT int PqdiKZCacheReadDCache(uint32_t* on);
PQDI_EXPORT int PqdiKZCacheSetICacheControl(void);
PQDI_EXPORT int PqdiKZCacheSetDCacheControl(void);

/* KZ environment, second part */
PQDI_EXPORT int PqdiKZEnvSetResource(uint32_t value);
PQDI_EXPORT int PqdiKZEnvReadResource(uint32_t* value);
PQDI_EXPORT int PqdiKZEnvCheckResource(void);
PQDI_EXPORT int PqdiKZEnvCheckEmlMem(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvCheckStubMcu(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvGetKZexInfo(void);
PQDI_EXPORT int PqdiKZEnvCheckCableConnection(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvCheckExtTrace(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvCheckRealTimeMon(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvCheckExtraEvent(uint32_t* result);
PQDI_EXPORT int PqdiKZEnvSetEmlMemory(const uint32_t* words); /* 4 words */
PQDI_EXPORT int PqdiKZEnvSetWatchVolt(uint8_t upper, uint8_t lower);
PQDI_EXPORT int PqdiKZEnvReadWatchVolt(uint8_t* upper, uint8_t* lower);
PQDI_EXPORT int PqdiKZEnvSetPerformanceTimerPoint(uint32_t a, uint32_t b, uint32_t c);
/* Kind (0 or 1), timer index (0-3) and the channel set for it. */
PQDI_EXPORT int PqdiKZEnvReadPerformanceTimerPoint(uint32_t kind, uint32_t timer, uint32_t* channel);
PQDI_EXPORT int PqdiKZEnvCancelPerformanceTimerPoint(void);
PQDI_EXPORT int PqdiKZEnvDisablePerformanceTimerPoint(void);
PQDI_EXPORT int PqdiKZEnvReadPerformanceTimerCount(uint32_t* record);
PQDI_EXPORT int PqdiKZEnvClearPerformanceTimerCount(void);
PQDI_EXPORT int PqdiKZEnvSetPowerONDebugMode(uint32_t mode);
PQDI_EXPORT int PqdiKZEnvSetEvaExtRom(uint32_t count, const void* areas);
PQDI_EXPORT int PqdiKZEnvSetDefaultAutoWait(uint32_t value);
PQDI_EXPORT int PqdiKZEnvSetSuperVisorFlag(uint32_t flag);
PQDI_EXPORT int PqdiKZEnvSetInRomEmulation(uint32_t flag);
/* A number, a three-word record by value and a 16-bit value. */
PQDI_EXPORT int PqdiKZEnvSetInRomEmlInf(uint32_t number, TargetAddress record, uint16_t value);
PQDI_EXPORT int PqdiKZEnvSetICRSimulation(uint32_t flag);

/* KZ trace */
PQDI_EXPORT int PqdiKZTrcInit(void);
PQDI_EXPORT int PqdiKZTrcSetTrigger(const uint32_t* value);
PQDI_EXPORT int PqdiKZTrcReadTrigger(uint32_t* value);
PQDI_EXPORT int PqdiKZTrcSetControl(uint32_t value);
PQDI_EXPORT int PqdiKZTrcReadControl(uint32_t* value);
PQDI_EXPORT int PqdiKZTrcSetTraceEventMode(uint32_t mode);
PQDI_EXPORT int PqdiKZTrcReadTraceEventMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZTrcSetBufferFullTraceMode(uint32_t on);
PQDI_EXPORT int PqdiKZTrcReadBufferFullTraceMode(uint32_t* on);
PQDI_EXPORT int PqdiKZTrcClear(void);
PQDI_EXPORT int PqdiKZTrcRead(uint16_t* index, uint16_t* count, void* records); /* 33-word records */
PQDI_EXPORT int PqdiKZTrcReadBranch(uint32_t start, uint16_t* count, void* records);
PQDI_EXPORT int PqdiKZTrcSetMode(uint32_t mode);
PQDI_EXPORT int PqdiKZTrcReadMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZTrcSearch(const uint32_t* criteria, uint32_t* result, uint32_t maximum);
PQDI_EXPORT int PqdiKZTrcReadStatus(uint32_t* status, uint32_t* out);
PQDI_EXPORT int PqdiKZTrcReadSummary(uint32_t start, uint16_t* count, void* records);
PQDI_EXPORT int PqdiKZTrcSetBFMode(uint32_t mode);
PQDI_EXPORT int PqdiKZTrcReadBFMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZTrcReadBRStatus(uint32_t* status);
PQDI_EXPORT int PqdiKZTrcSetDataArea(const TargetAddress* start, uint32_t size, uint32_t access);
PQDI_EXPORT int PqdiKZTrcReadDataArea(TargetAddress* start, uint32_t* size, uint32_t* access);
PQDI_EXPORT int PqdiKZTrcReadTraceDataBufFlag(void);

/* KZ events */
PQDI_EXPORT int PqdiKZEvtReadSeqHitCount(uint32_t* counts); /* two words */
PQDI_EXPORT int PqdiKZEvtSetCEventMode(uint32_t mode);
PQDI_EXPORT int PqdiKZEvtReadCEventMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZEvtReadCEvent(uint32_t number, void* event);
PQDI_EXPORT int PqdiKZEvtSetCEvent(const void* event);
PQDI_EXPORT int PqdiKZEvtCancelCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtEnableCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtDisableCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtGetCodeEventMaxNumber(void);
PQDI_EXPORT int PqdiKZEvtSetDataEventMode(uint32_t mode);
PQDI_EXPORT int PqdiKZEvtReadDataEventMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZEvtReadDataEvent(uint32_t number, void* event);
PQDI_EXPORT int PqdiKZEvtSetDataEvent(const void* event);
PQDI_EXPORT int PqdiKZEvtCancelDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtEnableDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtDisableDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtGetDataEventMaxNumber(void);
PQDI_EXPORT int PqdiKZEvtSetMode(uint32_t mode);
PQDI_EXPORT int PqdiKZEvtReadMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZEvtReadExtCEvent(uint32_t number, void* event);
PQDI_EXPORT int PqdiKZEvtSetExtCEvent(const void* event); /* 156 bytes */
PQDI_EXPORT int PqdiKZEvtCancelExtCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtEnableExtCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtDisableExtCEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtGetExtCodeEventMaxNumber(void);
PQDI_EXPORT int PqdiKZEvtReadExtDataEvent(uint32_t number, void* event);
PQDI_EXPORT int PqdiKZEvtSetExtDataEvent(const void* event); /* 156 bytes */
PQDI_EXPORT int PqdiKZEvtCancelExtDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtEnableExtDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtDisableExtDataEvent(uint32_t count, const uint32_t* numbers);
PQDI_EXPORT int PqdiKZEvtGetExtDataEventMaxNumber(void);

/* KZ real-time memory monitor */
PQDI_EXPORT int PqdiKZMemInitRealtimeMonMap(void);
/* A window number and an address record by value. */
PQDI_EXPORT int PqdiKZMemSetRealtimeMonMap(uint32_t window, TargetAddress area);
PQDI_EXPORT int PqdiKZMemReadRealtimeMonMap(uint32_t window, TargetAddress* area);
/* The first argument of the three window reads is the window index 0 or 1. */
PQDI_EXPORT int PqdiKZMemReadRealtimeMonMem(uint32_t window, uint32_t size, void* buffer);
PQDI_EXPORT int PqdiKZMemReadRealtimeMonData(void* data);
PQDI_EXPORT int PqdiKZMemReadRealtimeMonValidFlag(uint32_t window, uint8_t* flags); /* 32 bytes */
PQDI_EXPORT int PqdiKZMemReadRealtimeMonChangeFlag(uint32_t window, uint8_t* flags); /* 32 bytes */
PQDI_EXPORT int PqdiKZMemSetKeepFlag(uint32_t flag);
PQDI_EXPORT int PqdiKZMemSetRealtimeMonFlag(uint32_t flag);

/* KZ sequencer; codeEvent 1 code, 0 data event; level 0 to 3; the record
 * as PQDI_SEQ_LEVEL_* gives it. */
PQDI_EXPORT int PqdiKZSeqSetSequential(uint32_t codeEvent, uint32_t level, const uint32_t* record);
PQDI_EXPORT int PqdiKZSeqReadLevelCount(void);

/* Coverage */
PQDI_EXPORT int PqdiCovInitMap(void);
PQDI_EXPORT int PqdiCovInitArea(void);
PQDI_EXPORT int PqdiCovSetMapAttr(uint16_t attribute);
PQDI_EXPORT int PqdiCovReadMapAttr(uint32_t* attribute);
PQDI_EXPORT int PqdiCovSetArea(uint32_t count, const PqdiRange* areas);
PQDI_EXPORT int PqdiCovCheckArea(const PqdiRange* range);
PQDI_EXPORT int PqdiCovEnable(void);
PQDI_EXPORT int PqdiCovDisable(void);
PQDI_EXPORT int PqdiCovReadStatus(uint32_t* status);
PQDI_EXPORT int PqdiCovClearData(const PqdiRange* range);
PQDI_EXPORT int PqdiCovWriteData(const PqdiRange* range, const uint8_t* buffer);
PQDI_EXPORT int PqdiCovReadData(const PqdiRange* range, uint8_t* buffer);
PQDI_EXPORT int PqdiCovReadCount(const PqdiRange* range, uint32_t* count);

/* KZ performance measurement */
PQDI_EXPORT int PqdiKZPfmSetMode(uint32_t mode);
PQDI_EXPORT int PqdiKZPfmReadMode(uint32_t* mode);
PQDI_EXPORT int PqdiKZPfmClear(void);
PQDI_EXPORT int PqdiKZPfmSetEnable(uint32_t flag);
PQDI_EXPORT int PqdiKZPfmReadEnable(uint32_t* flag);
PQDI_EXPORT int PqdiKZPfmReadStatus(uint32_t* status);
PQDI_EXPORT int PqdiKZPfmReadCount(uint32_t section, uint32_t* count);
PQDI_EXPORT int PqdiKZPfmReadTime(uint32_t section, void* result);
PQDI_EXPORT int PqdiKZPfmSearchTime(uint32_t section, const uint32_t* lower, const uint32_t* upper, uint16_t* hits);

/* KZ ROM breaks */
PQDI_EXPORT int PqdiKZBrkSetRomC(PqdiBreakRequest* request);
PQDI_EXPORT int PqdiKZBrkCancelRomC(PqdiBreakRequest* request, uint32_t mode);
/* The slot count (8, 16 or 32), the enable register's address and the base
 * of the slots' address and data registers. */
PQDI_EXPORT int PqdiKZBrkInitRomPatchBreakReg(uint32_t slots, const TargetAddress* enable, const uint32_t* base);
PQDI_EXPORT int PqdiKZBrkSetRomPatchBreak(PqdiBreakRequest* request);
PQDI_EXPORT int PqdiKZBrkCancelRomPatchBreak(PqdiBreakRequest* request, uint32_t mode);

/* RAM checker */
PQDI_EXPORT int PqdiRamChkInitialize(void);
PQDI_EXPORT int PqdiRamChkSetInterval(uint16_t interval);
PQDI_EXPORT int PqdiRamChkEnable(void);
PQDI_EXPORT int PqdiRamChkDisable(void);
PQDI_EXPORT int PqdiRamChkGetMaxChannel(void);
PQDI_EXPORT int PqdiRamChkSetAddr(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t attribute);
PQDI_EXPORT int PqdiRamChkGetAddr(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* attribute);
PQDI_EXPORT int PqdiRamChkCancelAddr(uint32_t channel);
PQDI_EXPORT int PqdiRamChkGetData(void* buffer, uint32_t* size);
PQDI_EXPORT int PqdiRamChkCallBack(uintptr_t value);

/* Profiling */
PQDI_EXPORT int PqdiProfInitialize(void);
PQDI_EXPORT int PqdiProfSetParameter(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g);
PQDI_EXPORT int PqdiProfGetParameter(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e, uint32_t* f, uint32_t* g, uint32_t* h, uint32_t* i);
PQDI_EXPORT int PqdiProfGetTable(uint32_t kind, void* table, uint32_t* count);
PQDI_EXPORT int PqdiProfSetTraceMode(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
PQDI_EXPORT int PqdiProfGetTraceMode(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e);
PQDI_EXPORT int PqdiProfGetTraceTable(void* table, uint32_t* count);
PQDI_EXPORT int PqdiProfGetMachineInformation(uint32_t kind, void* information, uint32_t* size);
PQDI_EXPORT int PqdiProfInitializeAnalysisInformation(uint32_t kind);
PQDI_EXPORT int PqdiProfGetAnalysisInformation(uint32_t kind, void* information);

/* Cache */
PQDI_EXPORT int PqdiCacheInvalidate(uint32_t kind, const TargetAddress* address, uint32_t length);
PQDI_EXPORT int PqdiCacheGetInformation(uint32_t kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d, uint32_t* e, uint32_t* f, uint32_t* g);

#ifdef __cplusplus
}

static_assert(sizeof(TargetAddress) == 12, "TargetAddress is three words");
static_assert(sizeof(PqdiRange) == 16, "a range is a start address and an end word");
static_assert(sizeof(UmMapArea) == 7 * 4, "UmMapArea is seven words");
static_assert(sizeof(PqdiBreakRequest) == 25 * 4, "PqdiBreakRequest is 25 words");
static_assert(offsetof(PqdiBreakRequest, address) == 4 * 4, "break address at word 4");
static_assert(offsetof(PqdiBreakRequest, compareValue) == 10 * 4, "compare value at word 10");
static_assert(offsetof(PqdiBreakRequest, offsetWords) == 22 * 4, "address offset at word 22");
static_assert(sizeof(PqdiWatchRequest) == 13 * 4, "the watch request is 13 words");
static_assert(offsetof(PqdiWatchRequest, data) == 7 * 4, "watch data at word 7");
static_assert(sizeof(PerfTimeRecord) == 8 * 4, "a measurement record is 8 words");
static_assert(sizeof(PqdiExecStatus) == 33 * 4, "PqdiExecStatus is 33 words");
static_assert(offsetof(PqdiExecStatus, stopReason) == 9 * 4, "stop reason at word 9");
static_assert(offsetof(PqdiExecStatus, coreValue) == 17 * 4, "core values at word 17");
static_assert(offsetof(PqdiArchInfo, backEndData) == 12 * 4, "back-end data at word 12");
static_assert(offsetof(PqdiMonitorInfo, userInfo) == 12, "user text at byte 12");
static_assert(sizeof(PqdiHostTables) == 8 * sizeof(void*), "eight table pointers");
#endif

#endif
