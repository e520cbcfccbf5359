// The batch executor of a core without windows: a stack of running
// sources (command files, control blocks, macro bodies); each line goes to
// the dispatcher, the argument context of the innermost command file or
// macro is set around it, QUIT ends the innermost file or macro.
#include <cstdio>
#include <cstring>
#include <string>

#include "kzdbg/cmdsession.h"

namespace {
constexpr int kMaxBatchDepth = 8;
enum Kind { kFile = 0, kBlock = 1, kMacro = 2 };
}  // namespace

struct CmdBatchExecutor::Source {
  Source(Kind k, Source* o) : kind(k), outer(o) {}
  Kind kind;
  Source* outer;
  FILE* file = nullptr;
  CmdBlock* block = nullptr;
  CmdMacroInstance* macro = nullptr;
  std::string args;  // multi-text; empty for a block
};

int CmdBatchExecutor::readLine(Source& s, char* line) {
  switch (s.kind) {
    case kFile: {
      if (!std::fgets(line, CMD_LINE_MAX, s.file)) return std::ferror(s.file) ? -1 : 1;
      char* lf = std::strchr(line, '\n');
      if (lf) *lf = 0;
      // A carriage return before the line feed is part of the line end.
      if (lf && lf > line && lf[-1] == '\r') lf[-1] = 0;
      if (echo_) echo_(line, context_);
      return 0;
    }
    case kBlock: {
      const int n = cmdNextBlockCommand(s.block, line);
      return n == 0 ? 0 : n < 0 ? -1 : 1;
    }
    case kMacro:
      return macroInstanceNextLine(s.macro, line) ? 0 : 1;
  }
  return 1;
}

int CmdBatchExecutor::runSource(Source& s) {
  inner_ = &s;
  char line[CMD_LINE_MAX + 1];
  int result = 0;
  // The argument context: the innermost file's or macro's own list.
  auto context = [&] {
    for (Source* p = &s; p; p = p->outer)
      if (p->kind != kBlock) return cmdSetMacroContext(p->macro, p->args.data());
    return 0;
  };
  for (;;) {
    const int got = readLine(s, line);
    if (got) {
      result = got < 0 ? -1 : 0;
      break;
    }
    if (context()) {
      result = -1;
      break;
    }
    const int r = execute_(line, context_);
    if (r == -2) {
      result = s.kind == kBlock ? -2 : 0;
      break;
    }
    if (r) {
      result = r;
      break;
    }
  }
  inner_ = s.outer;
  cmdClearMacroContext();
  if (inner_) {
    for (Source* p = inner_; p; p = p->outer)
      if (p->kind != kBlock) {
        cmdSetMacroContext(p->macro, p->args.data());
        break;
      }
  }
  return result;
}

int CmdBatchExecutor::runStream(FILE* stream, const char* name, const char* args, size_t size) {
  (void)name;
  if (files_ >= kMaxBatchDepth) return dbgSetError(257);
  Source s(kFile, inner_);
  s.file = stream;
  s.args.assign(args && size ? args : "\xFF", args && size ? size : 1);
  ++files_;
  const int r = runSource(s);
  --files_;
  return r;
}

int CmdBatchExecutor::runFile(const char* path, const char* args, size_t size) {
  if (files_ >= kMaxBatchDepth) return dbgSetError(257);
  FILE* f = std::fopen(path, "r");
  if (!f) return dbgSetErrorText(515, path);
  const int r = runStream(f, path, args, size);
  if (std::fclose(f)) dbgSetError(514);
  return r;
}

int CmdBatchExecutor::runMacro(const char* name, const char* args, size_t size) {
  if (macros_ >= kMaxBatchDepth) return dbgSetError(257);
  Source s(kMacro, inner_);
  s.macro = macroInstanceNew(name);
  if (!s.macro) return -1;
  s.args.assign(args && size ? args : "\xFF", args && size ? size : 1);
  ++macros_;
  const int r = runSource(s);
  --macros_;
  macroInstanceFree(s.macro);
  return r;
}

int CmdBatchExecutor::runBlock(const char* first) {
  if (!inner_) return dbgSetError(1);
  Source s(kBlock, inner_);
  s.block = cmdBeginBlock(first);
  if (!s.block) return -1;
  // Collect the block's lines from the source around it.
  char line[CMD_LINE_MAX + 1];
  for (int state = 0; state == 0;) {
    const int got = readLine(*inner_, line);
    if (got) {
      cmdFreeBlock(s.block);
      return got < 0 ? -1 : dbgSetError(1);
    }
    state = cmdAddBlockLine(s.block, line);
    if (state < 0) return -1;  // the block is freed
  }
  const int r = runSource(s);
  cmdFreeBlock(s.block);
  return r;
}
