// SHOW OBJECT and SYSTEMCALL: the real-time kernel's objects and queues as
// listings in the command window, and one kernel system call issued on
// the target as if the program had made it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handlers_target.h"
#include "internal.h"
#include "run/target_calls.h"
#include "run/kernel_objects.h"

namespace {

using namespace cmdl;

constexpr uint32_t kAll = 0xFFFF8888u;

// A field text of the engine's kernel awareness: its long form, or its
// short form.
using Field = int (*)(uint32_t value, char* out, uint32_t size, int shortForm);

std::string field(Field f, uint32_t value, int shortForm = 0) {
  char b[128] = "";
  f(value, b, sizeof b, shortForm);
  return b;
}

// One output line built field by field.
struct Line {
  std::string text;
  void pad(const std::string& field, int width = 20) {
    char b[256];
    std::snprintf(b, sizeof b, "%-*s", width, field.c_str());
    text += b;
  }
  void pad(Field f, uint32_t value) { pad(field(f, value)); }
  void add(const std::string& field) { text += field; }
  void add(Field f, uint32_t value) { add(field(f, value)); }
  void put() {
    putLine(text.c_str());
    text.clear();
  }
};

int step(uint32_t n) {
  CmdCore* c = cmdCore();
  return c && n >= 2 && c->progressStep(n) ? -2 : 0;
}

// The listing of a kind: the highest id, and "Not found" when there are
// no objects (-1 when the read failed).
int tableSize(uint32_t (*maxId)(), uint32_t* n) {
  *n = maxId();
  if (*n) return 0;
  if (dbgGetErrorCount()) return -1;
  cmdPutNotFound();
  return 1;
}

// Values five a line: the first in the field's long form, the others in
// its short form after two blanks; further lines begin with ten blanks.
// No values: the none line.
template <class T>
void fiveALine(Field f, const char* none, const T* items, uint32_t n) {
  if (!n) {
    putLine(none);
    return;
  }
  std::string line;
  for (uint32_t i = 0; i < n; ++i) {
    if (i % 5 == 0) {
      if (i) putLine(line.c_str());
      line = i ? std::string(10, ' ') : std::string();
    } else {
      line += "  ";
    }
    line += field(f, uint32_t(items[i]), i ? 1 : 0);
  }
  putLine(line.c_str());
}

// One value a line: the first in the long form, the others in the short
// form after ten blanks.
void oneALine(Field f, const uint16_t* items, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) putLinef("%s%s", i ? "          " : "", field(f, items[i], i ? 1 : 0).c_str());
}

// Waiting tasks with their own records, one a line as oneALine lays them
// out; none: the none line.
template <class W, class R>
void waiterLines(R (*format)(const W*, char*, uint32_t, int), const W* waiters, uint32_t n) {
  if (!n) putLine("[wtskid]  NONE");
  char b[128];
  for (uint32_t i = 0; i < n; ++i) {
    format(&waiters[i], b, sizeof b, i ? 1 : 0);
    putLinef("%s%s", i ? "          " : "", b);
  }
}

int showTasks(uint32_t id) {
  uint32_t most;
  if (int r = tableSize(uoGetMaxTaskId, &most)) return r < 0 ? -1 : 0;
  if (id != kAll && id > most) return cmdPutNotFound(), 0;
  putLine("< Task Information >");
  char b[512];
  Line l;
  if (id == kAll) {
    if (cmdCore()) cmdCore()->progressSetRange(most);
    for (uint32_t i = 1; i <= most; ++i) {
      if (step(1) || listingCancelled(int(i))) return -2;
      UoTaskInfo t{};
      if (int r = uoReadTask(i, &t)) return r;
      l.pad(uoFormatTaskId, i);
      if (uoFormatTaskStatus(i, t.state, b, sizeof b, 0)) b[0] = 0, dbgClearErrors();
      l.add(b);
      l.put();
    }
    return 0;
  }
  UoTaskInfo t{};
  if (int r = uoReadTask(id, &t)) return r;
  l.pad(uoFormatTaskId, id);
  l.pad(uoFormatTcbAddress, t.block);
  l.add(uoFormatExtInfo, t.exinf);
  l.put();
  l.pad(uoFormatTaskPriority, t.priority);
  l.add(uoFormatInitPriority, t.initPriority);
  l.put();
  if (uoFormatTaskStatus(id, t.state, b, sizeof b, 0)) b[0] = 0, dbgClearErrors();
  l.add(b);
  l.put();
  l.pad(uoFormatWakeupCount, t.wakeups);
  l.pad(uoFormatSuspendCount, t.suspends);
  uoFormatTimeoutCount(t.state, t.timeout, b, sizeof b, 0);
  l.add(b);
  l.put();
  l.pad(uoFormatStackPointer, t.stackPointer);
  uoFormatStackArea(id, &t, b, sizeof b, 0);
  l.add(b);
  l.put();
  return 0;
}

// The kinds with waiting lists and counts.
struct ObjectKind {
  const char* header;
  uint32_t (*maxId)();
  int (*read)(uint32_t, UoObjectInfo*);
  void (*list)(uint32_t id, const UoObjectInfo&);  // one line of the whole listing
  void (*detail)(uint32_t id, const UoObjectInfo&);
};

// The first line of an object's details: id, control block address, exinf.
void headLine(Field id, Field address, uint32_t n, const UoObjectInfo& o) {
  Line l;
  l.pad(id, n);
  l.pad(address, o.block);
  l.add(uoFormatExtInfo, o.exinf);
  l.put();
}

void semList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatSemId, id);
  l.add(uoFormatSemCount, o.count);
  l.put();
}
void semDetail(uint32_t id, const UoObjectInfo& o) {
  headLine(uoFormatSemId, uoFormatSemAddress, id, o);
  Line l;
  l.pad(uoFormatSemCount, o.count);
  l.add(uoFormatMaxSem, o.maxCount);
  l.put();
  fiveALine(uoFormatWaitTaskId, "[wtskid]  NONE", o.waiters, o.waiterCount);
}

void flgList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatFlagId, id);
  l.add(uoFormatFlagPattern, o.pattern);
  l.put();
}
void flgDetail(uint32_t id, const UoObjectInfo& o) {
  headLine(uoFormatFlagId, uoFormatFlagAddress, id, o);
  Line l;
  l.add(uoFormatFlagPattern, o.pattern);
  l.put();
  waiterLines(uoFormatFlagWaiter, o.flagWaiters, o.waiterCount);
}

void mbxList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatMbxId, id);
  l.pad(uoFormatMsgCount, o.messageCount);
  l.add(uoFormatMbxTaskCount, o.waiterCount);
  l.put();
}
void mbxDetail(uint32_t id, const UoObjectInfo& o) {
  headLine(uoFormatMbxId, uoFormatMbxAddress, id, o);
  fiveALine(uoFormatMsgAddress, "[msgadr]  NONE", o.messages, o.messageCount);
  fiveALine(uoFormatWaitTaskId, "[wtskid]  NONE", o.waiters, o.waiterCount);
}

void mplList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatMplId, id);
  l.pad(uoFormatFreeSize, o.freeSize);
  l.add(uoFormatMplTaskCount, o.waiterCount);
  l.put();
}
void mplDetail(uint32_t id, const UoObjectInfo& o) {
  headLine(uoFormatMplId, uoFormatMplAddress, id, o);
  Line l;
  l.pad(uoFormatMplSize, o.poolSize);
  l.pad(uoFormatFreeSize, o.freeSize);
  l.add(uoFormatMaxSize, o.largest);
  l.put();
  waiterLines(uoFormatMplWaiter, o.mplWaiters, o.waiterCount);
}

void mpfList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatMpfId, id);
  l.pad(uoFormatFreeBlockCount, o.freeBlocks);
  l.add(uoFormatMpfTaskCount, o.waiterCount);
  l.put();
}
void mpfDetail(uint32_t id, const UoObjectInfo& o) {
  headLine(uoFormatMpfId, uoFormatMpfAddress, id, o);
  Line l;
  l.pad(uoFormatBlockCount, o.blockCount);
  l.pad(uoFormatBlockSize, o.blockSize);
  l.add(uoFormatFreeBlockCount, o.freeBlocks);
  l.put();
  if (!o.waiterCount) putLine("[wtskid]  NONE");
  oneALine(uoFormatWaitTaskId, o.waiters, o.waiterCount);
}

std::string leftTime(const UoObjectInfo& o) {
  char b[64];
  uoFormatLeftTime(o.leftHigh, o.leftLow, b, sizeof b, 0);
  return b;
}

std::string activation(const UoObjectInfo& o) {
  char b[64];
  if (uoFormatCycActivation(o.activation, b, sizeof b, 0)) b[0] = 0, dbgClearErrors();
  return b;
}

void cycList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatCycNo, id);
  if (o.handler == 0xFFFFFFFFu) {
    l.pad("[cycact]  --------");
    l.pad("[lfttim]  ------------");
  } else {
    l.pad(activation(o));
    l.add(leftTime(o));
  }
  l.put();
}
void cycDetail(uint32_t id, const UoObjectInfo& o) {
  Line l;
  const bool none = o.handler == 0xFFFFFFFFu;
  l.pad(uoFormatCycNo, id);
  l.pad(uoFormatCycAddress, o.block);
  l.add(none ? std::string("[exinf]   --------") : field(uoFormatExtInfo, o.exinf));
  l.put();
  if (none) {
    l.pad("[cycact]  --------");
    l.add("[cychdr]  --------");
    l.put();
    l.pad("[lfttim]  ------------", 40);
    l.add("[cyctim]  ------------");
    l.put();
    return;
  }
  l.pad(activation(o));
  l.add(uoFormatCycHandler, o.handler);
  l.put();
  l.pad(leftTime(o), 40);
  char b[64];
  uoFormatCycTime(o.timeHigh, o.timeLow, b, sizeof b, 0);
  l.add(b);
  l.put();
}

void almList(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatAlmNo, id);
  char b[96];
  uoFormatAlmState(&o, b, sizeof b, 0);
  l.add(b);
  l.put();
}
void almDetail(uint32_t id, const UoObjectInfo& o) {
  Line l;
  l.pad(uoFormatAlmNo, id);
  l.pad(uoFormatAlmAddress, o.block);
  l.add(o.handler == 0xFFFFFFFFu ? std::string("[exinf]   --------") : field(uoFormatExtInfo, o.exinf));
  l.put();
  char b[96];
  uoFormatAlmState(&o, b, sizeof b, 0);
  putLine(b);
}

const ObjectKind kSem{"< Semaphore Information >", uoGetMaxSemId, uoReadSemaphore, semList, semDetail};
const ObjectKind kFlg{"< EventFlag Information >", uoGetMaxFlagId, uoReadEventFlag, flgList, flgDetail};
const ObjectKind kMbx{"< Mailbox Information >", uoGetMaxMbxId, uoReadMailbox, mbxList, mbxDetail};
const ObjectKind kMpl{"< Variable-size Memorypool Information >", uoGetMaxMplId, uoReadMemPool, mplList, mplDetail};
const ObjectKind kMpf{"< Fixed-size Memorypool Information >", uoGetMaxMpfId, uoReadFixPool, mpfList, mpfDetail};
const ObjectKind kCyc{"< Cyclic Handler Information >", uoGetMaxCycId, uoReadCyclic, cycList, cycDetail};
const ObjectKind kAlm{"< Alarm Handler Information >", uoGetMaxAlmId, uoReadAlarm, almList, almDetail};

int showKind(const ObjectKind& k, uint32_t id) {
  uint32_t most;
  if (int r = tableSize(k.maxId, &most)) return r < 0 ? -1 : 0;
  if (id != kAll && id > most) return cmdPutNotFound(), 0;
  putLine(k.header);
  UoObjectInfo o{};
  if (id != kAll) {
    if (int r = k.read(id, &o)) return r;
    k.detail(id, o);
    uoFreeObject(&o);
    return 0;
  }
  if (cmdCore()) cmdCore()->progressSetRange(most);
  for (uint32_t i = 1; i <= most; ++i) {
    if (step(1) || listingCancelled(int(i))) return -2;
    if (int r = k.read(i, &o)) return r;
    k.list(i, o);
    uoFreeObject(&o);
  }
  return 0;
}

int showReadyQueues(uint32_t id) {
  uint32_t most;
  if (int r = tableSize(uoGetPriorityLevels, &most)) return r < 0 ? -1 : 0;
  if (id != kAll && id > most) return cmdPutNotFound(), 0;
  putLine("< Priority Ready Queue Information >");
  UoQueueInfo q{};
  Line l;
  for (uint32_t p = id == kAll ? 1 : id; p <= (id == kAll ? most : id); ++p) {
    if (id == kAll && listingCancelled(int(p))) return -2;
    if (int r = uoReadReadyQueue(p, &q)) return r;
    l.pad(uoFormatPriority, p);
    if (id == kAll) {
      l.add(uoFormatQueueTaskCount, q.count);
      l.put();
    } else {
      l.add(uoFormatRdyqAddress, q.head);
      l.put();
      fiveALine(uoFormatTaskId, "[tskid]   NONE", static_cast<uint16_t*>(q.elements), q.count);
    }
    std::free(q.elements);
  }
  return 0;
}

int showTimerHandlers() {
  UoQueueInfo q{};
  if (uoReadTimerQueue64(&q)) return dbgGetErrorCount() ? -1 : (cmdPutNotFound(), 0);
  putLine("< Timer Handler Queue Information >");
  putLine(field(uoFormatTmhqAddress, q.head).c_str());
  const UoTimerEntry* e = static_cast<UoTimerEntry*>(q.elements);
  std::string line;
  if (!q.count) line = "[hdrno]   NONE";
  for (uint16_t i = 0; i < q.count; ++i) {
    if (i % 5 == 0) {
      if (i) putLine(line.c_str());
      line = i ? std::string(10, ' ') : "[hdrno]   ";
    } else {
      line += "  ";
    }
    char b[32];
    uoFormatTimerQueueEntry(&e[i], b, sizeof b, 1);
    line += b;
  }
  putLine(line.c_str());
  std::free(q.elements);
  return 0;
}

int showTimeouts() {
  UoQueueInfo q{};
  if (uoReadTimerQueue32(&q)) return dbgGetErrorCount() ? -1 : (cmdPutNotFound(), 0);
  putLine("< Timeout Queue Information >");
  putLine(field(uoFormatTmoqAddress, q.head).c_str());
  const uint16_t* ids = static_cast<uint16_t*>(q.elements);
  if (!q.count) putLine("[tskid]   NONE");
  uint32_t sum = 0;
  int result = 0;
  for (uint16_t i = 0; i < q.count; ++i) {
    UoTaskInfo t{};
    if ((result = uoReadTask(ids[i], &t)) != 0) break;
    sum += t.timeout;
    char b[64];
    uoFormatTimeoutEntry(ids[i], t.state, sum, b, sizeof b, 1);
    putLinef("%s%s", i ? "          " : "[tskid]   ", b);
  }
  std::free(q.elements);
  return result;
}

int showWaitTimeouts() {
  UoQueueInfo q{};
  if (uoReadTimerQueueEx(&q)) return dbgGetErrorCount() ? -1 : (cmdPutNotFound(), 0);
  putLine("< Object Wait Timeout Queue Information >");
  putLine(field(uoFormatTmooqAddress, q.head).c_str());
  if (cmdCore()) cmdCore()->progressSetRange(q.count);
  const UoWaitEntry* e = static_cast<UoWaitEntry*>(q.elements);
  if (!q.count) putLine("[tskid]   NONE");
  uint32_t sum = 0;
  for (uint16_t i = 0; i < q.count; ++i) {
    sum += e[i].left;
    char b[64];
    uoFormatTimeoutTask(e[i].task, sum, b, sizeof b, 1);
    putLinef("%s%s", i ? "          " : "[tskid]   ", b);
  }
  std::free(q.elements);
  return 0;
}

// One argument of a system call at *p: its value into *value (null: the
// value is not wanted). The position after it, or null with the error.
const char* sysCallArg(const char* p, uint32_t* value) {
  p = skipBlanks(p);
  const char* sep = cmdFindSeparator(p, ",");
  if (sep == p && *sep == ',') {
    if (value) return dbgSetError(6), nullptr;
    return sep + 1;
  }
  std::string text(p, size_t(sep - p));
  const char* next = sep;
  if (*sep == ',') {
    ++next;
  } else {
    while (!text.empty() && isBlank((unsigned char)text.back())) text.pop_back();
    if (text.empty() || text.back() != ')') return dbgSetError(3), nullptr;
    text.pop_back();
    next = sep;
  }
  while (!text.empty() && isBlank((unsigned char)text.back())) text.pop_back();
  if (text.empty()) {
    if (!value) return next;
    return dbgSetError(5), nullptr;
  }
  uint32_t v = 0;
  if (cmdEvaluator()->evalU32(text.c_str(), &v)) return nullptr;
  if (value) *value = v;
  return next;
}

}  // namespace

extern "C" {

int cmdShowObject(CmdParsed* p) {
  const uint16_t q = qual(p, 0) ? qual(p, 0) : uint16_t(QUAL_TSK);
  const bool given = !omitted(p, 0) && argValue(p, 0);
  uint32_t id = kAll;
  if (q == QUAL_TMHQ || q == QUAL_TMOOQ || q == QUAL_TMOQ) {
    if (given) return dbgSetError(4);
  } else if (given) {
    id = argU32(p, 0);
    if (id == 0 || id == kAll) return dbgSetError(6);
  }
  switch (q) {
    case QUAL_SEM: return showKind(kSem, id);
    case QUAL_FLG: return showKind(kFlg, id);
    case QUAL_MBX: return showKind(kMbx, id);
    case QUAL_MPL: return showKind(kMpl, id);
    case QUAL_MPF: return showKind(kMpf, id);
    case QUAL_CYC: return showKind(kCyc, id);
    case QUAL_ALM: return showKind(kAlm, id);
    case QUAL_RDYQ: return showReadyQueues(id);
    case QUAL_TMHQ: return showTimerHandlers();
    case QUAL_TMOQ: return showTimeouts();
    case QUAL_TMOOQ: return showWaitTimeouts();
    default: return showTasks(id);
  }
}

int cmdSystemCall(CmdParsed* p) {
  const char* text = argText(p, 0);
  if (!*text || std::strlen(text) >= CMD_LINE_MAX + 1) return dbgSetError(6);
  const char* open = std::strchr(text, '(');
  if (!open) return dbgSetError(6);
  std::string name(text, size_t(open - text));
  while (!name.empty() && isBlank((unsigned char)name.back())) name.pop_back();
  const uint16_t code = uoFindSysCall(name.c_str());
  const UoSysCallEntry* e = uoSysCallEntry(code);
  if (!code || !e->issue) return dbgSetError(6);
  UoSysCallRequest request{code, {0, 0, 0}};
  const char* at = open + 1;
  for (int n = 0; n < 3 && e->kinds[n]; ++n) {
    at = sysCallArg(at, e->kinds[n] == 1 ? &request.params[n] : nullptr);
    if (!at) return -1;
  }
  if (*skipBlanks(at)) return dbgSetError(4);
  const uint32_t record[4] = {code, request.params[0], request.params[1], request.params[2]};
  if (int r = ufCallSystemCall(record, e->name)) return r;
  if (uoIssueSysCall(&request)) return -1;
  // The stop at the call's return break reads the kernel's answer and ends
  // the call; a stop anywhere else leaves the call pending, with no result.
  CmdCore* c = cmdCore();
  const int run = c ? c->goWait() : 0;
  if (c) c->progressEnd();
  const char* result = ufGetCallResult();
  if (result && *result) putLine(result);
  return run;
}

}  // extern "C"
