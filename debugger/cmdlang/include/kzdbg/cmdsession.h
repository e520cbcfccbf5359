/* kzdbg/cmdsession.h: the command engine's side of a debug session and
 * its file engine.
 *
 * The core calls engSessionStart when it connects the target, cmdResetAll
 * for its reset of the debugger and engSessionEnd when the session ends;
 * each brings the command language's stores and the engine modules into a
 * known state in a fixed order. The file engine reads and writes the alias
 * and macro file and binary memory images and opens load modules for the
 * reader. CmdEngineEvaluator is the language's evaluator over the engine's
 * expression evaluator and target model. */
#ifndef KZDBG_CMDSESSION_H
#define KZDBG_CMDSESSION_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "kzdbg/cmdlang.h"

struct UeEnvRecord;

extern "C" {

int engSessionStart(const UeEnvRecord* environment);
int engSessionReset(void);
int engSessionEnd(void);
int engGetSessionDebugType(void);
int engResetKernelAwareness(void);
int cmdResetAll(int removeTables);
void cmdResetStepDirection(void);

/* A module reset of the session sequences that lives outside the engine
 * (the line assembler's uaInit and uaExit, the environment's ueResetAll,
 * ueResetAfterSession and ueResetStub): bound by its owner; an unbound
 * step is skipped. */
void cmdBindSessionStep(const char* name, int (*step)(void));
/* Receives the name of every step of the session sequences as it runs
 * (null: none). */
void cmdSetSessionTrace(void (*trace)(const char* name));

/* ---- File engine ---- */
int fileLoadAliases(const char* name);
int fileSaveAliases(const char* name);
int fileLoadBinary(const char* name, const TargetAddress* address, uint32_t offset, uint32_t count, uint32_t unit);
int fileSaveBinary(const char* name, const TargetAddress* start, const TargetAddress* end);
int fileLoadAbsolute(const char* name, int debugOnly, int onDemand);
/* A hex file: kind 0 S-records (".mhx"), 1-3 Intel HEX (".ihx", ".ehx",
 * ".hex"); 0, or -1 with the error pushed, or the end notice's answer. */
int fileLoadHex(const char* name, int kind);
int fileGetLoadedFlag(void);
void fileClearLoadedFlag(void);
int fileGetReadOnly(void);
void fileSetReadOnly(int flag);
void fileSetAutoMapping(int flag);
int fileGetAutoMapping(void);
uint32_t fileGetLoadCount(void);

}  // extern "C"

/* The command language's evaluator over the engine. */
class CmdEngineEvaluator : public CmdEvaluator {
 public:
  int evalLocation(const char* text, TargetAddress* out) override;
  int evalU32(const char* text, uint32_t* out) override;
  int evalText(const char* text, ExprValue* out) override;
  int evalI64(const char* text, I64Value* out) override;
  int parseItem(const char* text, uint32_t item[14], TargetAddress* location) override;
  void freeItem(uint32_t item[14]) override;
  int itemQuery(const char* text, uint32_t* out) override;
  int findRegister(const char* name) override;
  int readMemory(const TargetAddress* address, uint32_t size, uint8_t* out) override;
  int symbolName(const TargetAddress* address, char* out, size_t size) override;
};

/* The batch executor of a core without windows: command files, control
 * blocks and macro bodies, nested (at most 8 command files and 8 macros),
 * each line through the dispatcher's execute (0 done, -2 QUIT, -3 abort
 * requested). Every line read from a command file is echoed once, as read. */
class CmdBatchExecutor {
 public:
  using Execute = int (*)(const char* line, void* context);
  using Echo = void (*)(const char* line, void* context);
  CmdBatchExecutor(Execute execute, Echo echo, void* context) : execute_(execute), echo_(echo), context_(context) {}
  /* 0 done (also after QUIT), -1 failed, -3 abort requested. */
  int runFile(const char* path, const char* args, size_t size);
  /* As runFile, over a stream the caller keeps. */
  int runStream(FILE* stream, const char* name, const char* args, size_t size);
  int runBlock(const char* line);
  int runMacro(const char* name, const char* args, size_t size);
  /* A command file runs or a macro nests. */
  int running() const { return files_ > 0 || macros_ > 0; }

 private:
  struct Source;
  int runSource(Source& source);
  int readLine(Source& source, char* line);
  Execute execute_;
  Echo echo_;
  void* context_;
  Source* inner_ = nullptr;
  int files_ = 0, macros_ = 0;
};

struct ExprItem;
/* The engine's item of a variable argument parsed by CmdEngineEvaluator
 * (null for another evaluator's). */
ExprItem* cmdEngineItem(const uint32_t item[14]);

#endif /* KZDBG_CMDSESSION_H */
