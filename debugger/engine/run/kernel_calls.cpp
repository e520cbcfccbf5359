// The kernel's field texts, its system-call table with the error names,
// the issuing of a system call on the target and its result text, and the
// kernel's task trace ring.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/arch.h"
#include "base/errors.h"
#include "base/numbers.h"
#include "run/target_calls.h"
#include "run/memory.h"
#include "run/kernel_objects.h"
#include "run/registers.h"
#include "run/vectors.h"

namespace {

constexpr uint16_t kR12 = 12, kR13 = 13;

const UoSysCallEntry kSysCalls[kUoSysCallCount + 1] = {
    {0xFFE9, "STA_TSK", 1, {1, 1, 0}},  {0xFFEB, "EXT_TSK", 0, {}},       {0xFFE7, "TER_TSK", 1, {1, 0, 0}},
    {0xFFE5, "CHG_PRI", 1, {1, 1, 0}},  {0xFFE4, "ROT_RDQ", 1, {1, 0, 0}}, {0xFFE1, "REL_WAI", 1, {1, 0, 0}},
    {0xFFE8, "GET_TID", 0, {}},         {0xFFE2, "DIS_DSP", 0, {}},       {0xFFE3, "ENA_DSP", 0, {}},
    {0xFFEC, "REF_TSK", 0, {}},         {0xFFDF, "SUS_TSK", 1, {1, 0, 0}}, {0xFFDD, "RSM_TSK", 1, {1, 0, 0}},
    {0xFFDC, "FRSM_TSK", 1, {1, 0, 0}}, {0xFFDA, "SLP_TSK", 0, {}},       {0xFFDB, "TSLP_TSK", 0, {}},
    {0xFFD9, "WUP_TSK", 1, {1, 0, 0}},  {0xFFD8, "CAN_WUP", 1, {2, 1, 0}}, {0xFFC9, "SIG_SEM", 1, {1, 0, 0}},
    {0xFFCB, "WAI_SEM", 0, {}},         {0xFF95, "PREQ_SEM", 1, {1, 0, 0}}, {0xFFCC, "REF_SEM", 0, {}},
    {0xFFD0, "SET_FLG", 1, {1, 1, 0}},  {0xFFD1, "CLR_FLG", 1, {1, 1, 0}}, {0xFFD2, "WAI_FLG", 0, {}},
    {0xFF96, "POL_FLG", 0, {}},         {0xFFD4, "REF_FLG", 0, {}},       {0xFFC1, "SND_MSG", 1, {1, 1, 0}},
    {0xFFC3, "RCV_MSG", 0, {}},         {0xFF94, "PRCV_MSG", 1, {2, 1, 0}}, {0xFFC4, "REF_MBX", 0, {}},
    {0xFFBD, "CHG_ILM", 0, {}},         {0xFFBC, "REF_ILM", 0, {}},       {0xFF73, "GET_BLK", 0, {}},
    {0xFF98, "PGET_BLK", 1, {2, 1, 1}}, {0xFF71, "REL_BLK", 1, {1, 1, 0}}, {0xFF74, "REF_MPL", 0, {}},
    {0xFFAD, "SET_TIM", 0, {1, 0, 0}},  {0xFFAC, "GET_TIM", 0, {1, 0, 0}}, {0xFFAB, "DLY_TSK", 0, {}},
    {0xFFF8, "LOC_CPU", 0, {}},         {0xFFF9, "UNL_CPU", 0, {}},       {0xFFF0, "GET_VER", 0, {}},
    {0xFFA6, "DEF_CYC", 0, {}},         {0xFFA2, "ACT_CYC", 0, {}},       {0xFFA4, "REF_CYC", 0, {}},
    {0xFFA7, "DEF_ALM", 0, {}},         {0xFFA5, "REF_ALM", 0, {}},       {0xFFF4, "REF_SYS", 0, {}},
    {0xFF58, "TGET_BLK", 0, {}},        {0xFF56, "TWAI_FLG", 0, {}},      {0xFF55, "TWAI_SEM", 0, {}},
    {0xFF54, "TRCV_MSG", 0, {}},        {0xFFB3, "GET_BLF", 0, {}},       {0xFF99, "PGET_BLF", 1, {2, 1, 0}},
    {0xFF59, "TGET_BLF", 0, {}},        {0xFFB1, "REL_BLF", 1, {1, 1, 0}}, {0xFFB4, "REF_MPF", 0, {}},
    {0, nullptr, 0, {}},
};

const struct {
  int32_t code;
  const char* name;
} kErrors[] = {{-10, "E_NOMEM"}, {-17, "E_NOSPT"}, {-20, "E_RSFN"},  {-33, "E_PAR"},
               {-35, "E_ID"},    {-52, "E_NOEXS"}, {-63, "E_OBJ"},   {-73, "E_QOVR"},
               {-85, "E_TMOUT"}, {-86, "E_RLWAI"}, {-90, "E_AROVR"}, {0, "unknown error"}};

// Appends to a bounded buffer.
struct Text {
  char* out;
  uint32_t size, n = 0;
  Text(char* o, uint32_t s) : out(o), size(s) {
    if (size) out[0] = 0;
  }
  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (n + 1 >= size) return;
    va_list ap;
    va_start(ap, format);
    const int w = std::vsnprintf(out + n, size - n, format, ap);
    va_end(ap);
    if (w > 0) n = n + uint32_t(w) < size ? n + uint32_t(w) : size - 1;
  }
};

// The kinds of objects a task can wait at, with the state bit and a test
// of whether the object of an id has the task in its waiting list.
struct WaitKind {
  uint32_t bit;
  uint32_t (*maxId)();
  int (*read)(uint32_t, UoObjectInfo*);
};
const WaitKind kWaitKinds[] = {{0x100000, uoGetMaxFlagId, uoReadEventFlag},
                               {0x200000, uoGetMaxSemId, uoReadSemaphore},
                               {0x400000, uoGetMaxMbxId, uoReadMailbox},
                               {0x10000000, uoGetMaxMplId, uoReadMemPool},
                               {0x20000000, uoGetMaxMpfId, uoReadFixPool}};

bool waitsAt(const UoObjectInfo& o, uint32_t task) {
  for (uint16_t i = 0; i < o.waiterCount; ++i) {
    const uint32_t t = o.waiters ? o.waiters[i] : o.flagWaiters ? o.flagWaiters[i].task : o.mplWaiters[i].task;
    if (t == task) return true;
  }
  return false;
}

// Trace state.
int g_traceChanged = 0;

bool traceSymbol(const char* name, uint32_t* at) {
  TargetAddress a{};
  if (!uoLookupSymbol(name, &a)) return false;
  *at = a.offset;
  return true;
}
bool read16(uint32_t address, uint16_t* v) {
  const TargetAddress a{address, 0, 0};
  ExprValue x{};
  x.size = 2;
  if (umReadValue(&a, &x)) return false;
  *v = uint16_t(x.value.integer.low);
  return true;
}
bool read32(uint32_t address, uint32_t* v) {
  const TargetAddress a{address, 0, 0};
  ExprValue x{};
  x.size = 4;
  if (umReadValue(&a, &x)) return false;
  *v = x.value.integer.low;
  return true;
}
bool write16(uint32_t address, uint16_t v) {
  const TargetAddress a{address, 0, 0};
  ExprValue x{};
  x.size = 2;
  x.value.integer.low = v;
  return umWriteValue(&a, &x) == 0;
}
bool write32(uint32_t address, uint32_t v) {
  const TargetAddress a{address, 0, 0};
  ExprValue x{};
  x.size = 4;
  x.value.integer.low = v;
  return umWriteValue(&a, &x) == 0;
}

}  // namespace

// ---- Field texts ----

int uoFormatTaskStatus(uint32_t task, uint32_t state, char* out, uint32_t size, int shortForm) {
  Text t(out, size);
  if (!shortForm) t.add("[status]  ");
  const bool dbg = state & 0x20;
  if (dbg) t.add("TTS_DBG");
  const char* bar = dbg ? "|" : "";
  if (state & 0x04) {
    t.add("%sTTS_WAI", bar);
    if (state & 0x08) t.add("|TTS_SUS");
    static const struct {
      uint32_t bit;
      const char* name;
    } kCauses[] = {{0x10000, "TTW_SLP"}, {0x20000, "TTW_DLY"},    {0x100000, "TTW_FLG"},   {0x200000, "TTW_SEM"},
                   {0x400000, "TTW_MBX"}, {0x10000000, "TTW_MPL"}, {0x20000000, "TTW_MPF"}};
    for (const auto& c : kCauses)
      if (state & c.bit) {
        t.add("|%s", c.name);
        break;
      }
  } else if (!(state & 0x10)) {
    t.add("%s%s", bar, state & 0x08 ? "TTS_SUS" : "TTS_RDY");
  } else {
    t.add("%sTTS_DMT", bar);
  }
  for (const WaitKind& k : kWaitKinds) {
    if (!(state & k.bit)) continue;
    const uint32_t most = k.maxId();
    if (!most && dbgGetErrorCount()) return -1;
    for (uint32_t id = 1; id <= most; ++id) {
      UoObjectInfo o{};
      if (int r = k.read(id, &o)) return r;
      const bool found = waitsAt(o, task);
      uoFreeObject(&o);
      if (found) {
        t.add(" (wobjid:%04x)", id);
        break;
      }
    }
  }
  return 0;
}

int uoFormatStackArea(uint32_t task, const UoTaskInfo* info, char* out, uint32_t size, int shortForm) {
  char name[16];
  std::snprintf(name, sizeof name, "R_TSKSK%04X", task & 0xFFFF);
  TargetAddress at{};
  uint32_t first = 0, last = 0;
  if (uoLookupSymbol(name, &at)) {
    last = info->stackField + 79;
    first = last - at.offset + 1;
  }
  std::snprintf(out, size, shortForm ? "%08x..%08x" : "[stkarea] %08x..%08x", first, last);
  return 0;
}

void uoFormatTimeoutCount(uint32_t state, uint32_t count, char* out, uint32_t size, int shortForm) {
  const bool timed = state & 0x30000;
  if (timed)
    std::snprintf(out, size, shortForm ? "%08x" : "[tmocnt]  %08x", count);
  else
    std::snprintf(out, size, shortForm ? "--------" : "[tmocnt]  --------");
}

void uoFormatFlagWaiter(const UoFlagWaiter* w, char* out, uint32_t size, int shortForm) {
  const char* mode = (w->mode & 2) ? ((w->mode & 1) ? "TWF_ORW|TWF_CLR)" : "TWF_ORW)")
                                   : ((w->mode & 1) ? "TWF_ANDW|TWF_CLR)" : "TWF_ANDW)");
  std::snprintf(out, size, "%s%04x (waiptn:%08x; wfmode:%s", shortForm ? "" : "[wtskid]  ", w->task, w->pattern, mode);
}

int uoFormatMplWaiter(const UoMplWaiter* w, char* out, uint32_t size, int shortForm) {
  if (!w) return 4;
  std::snprintf(out, size, "%s%04x (wblksz:%08x)", shortForm ? "" : "[wtskid]  ", w->task, w->size);
  return 0;
}

int uoFormatCycActivation(uint32_t activation, char* out, uint32_t size, int shortForm) {
  static const char* const kNames[] = {"TCY-OFF", "TCY-ON", "TCY-NOTDEF"};
  if (activation > 2) return dbgSetError(273);
  std::snprintf(out, size, "%s%s", shortForm ? "" : "[cycact]  ", kNames[activation]);
  return 0;
}

void uoFormatAlmState(const UoObjectInfo* a, char* out, uint32_t size, int shortForm) {
  if (a->handler == 0xFFFFFFFFu) {
    std::snprintf(out, size, shortForm ? "--------" : "[almhdr]  --------  [lfttim]  ------------");
    return;
  }
  std::snprintf(out, size, shortForm ? "%08x(lfttim:%04x%08x)" : "[almhdr]  %08x  [lfttim]  %04x%08x", a->handler,
                a->leftHigh & 0xFFFF, a->leftLow);
}

void uoFormatTimeoutEntry(uint32_t task, uint32_t state, uint32_t time, char* out, uint32_t size, int shortForm) {
  if (shortForm) {
    const char* mark = state & 0x10000 ? "T" : state & 0x20000 ? "D" : " ";
    std::snprintf(out, size, "%s%04x (lfttim:%08x)", mark, task, time);
  } else {
    const char* wait = state & 0x10000 ? " TTW_SLP" : state & 0x20000 ? " TTW_DLY" : " -------";
    std::snprintf(out, size, "%04x%s (lfttim:%08x)", task, wait, time);
  }
}

// ---- System calls ----

uint16_t uoFindSysCall(const char* name) {
  for (const UoSysCallEntry& e : kSysCalls)
    if (e.name && strcasecmp(e.name, name) == 0) return e.code;
  return 0;
}

const UoSysCallEntry* uoSysCallEntry(uint16_t code) {
  const UoSysCallEntry* e = kSysCalls;
  while (e->code && e->code != code) ++e;
  return e;
}

const char* uoGetSysCallName(uint16_t code) { return uoSysCallEntry(code)->name; }
const char* uoGetSysCallNameAt(int n) { return n >= 0 && n < kUoSysCallCount ? kSysCalls[n].name : nullptr; }

const char* uoErrorName(int32_t code) {
  for (const auto& e : kErrors)
    if (e.code == code || e.code == 0) return e.name;
  return "unknown error";
}

uint32_t uoFindSysCallEntry(uint16_t code) { return uoSysCallEntry(code)->issue; }
const uint32_t* uoFindSysCallEntryOrEnd(uint16_t code) { return uoSysCallEntry(code)->kinds; }

int uoSetSysCallCode(uint16_t code) { return urWriteRegister(kR12, uint32_t(code) - 0x10000u) ? -1 : 0; }

int uoSetSysCallParam(uint32_t n, uint32_t kind, uint32_t value) {
  if (kind != 1 || n > 2) return 0;
  return urWriteRegister(uint16_t(REG_R4 + n), value) ? -1 : 0;
}

int uoLoadSysCallRegisters(const UoSysCallRequest* request) {
  const UoSysCallEntry* e = uoSysCallEntry(request->code);
  if (!e->code || !e->issue) return dbgSetError(6);
  if (uoSetSysCallCode(request->code)) return -1;
  for (uint32_t n = 0; n < 3; ++n)
    if (uoSetSysCallParam(n, e->kinds[n], request->params[n])) return -1;
  return urWriteRegister(REG_I_FLAG, 0) || urWriteRegister(REG_S_FLAG, 0) ? -1 : 0;
}

int uoIssueSysCall(const UoSysCallRequest* request) {
  uint32_t i = 1;
  if (urReadRegister(REG_I_FLAG, &i)) return -1;
  if (i == 0) return dbgSetError(1283);
  const UoSysCallEntry* e = uoSysCallEntry(request->code);
  if (!e->code || !e->issue) return dbgSetError(6);
  if (ufPrepareCall()) return -1;
  UfCallDesc desc{};
  uint32_t entry = 0;
  const bool ok = uoLoadSysCallRegisters(request) == 0 && ufBuildCallFrame(0, nullptr, &desc) == 0 &&
                  uvReadVector(64, &entry) == 0 && urWriteRegister(REG_PC, entry) == 0;
  if (!ok) {
    ufEndCall();
    return -1;
  }
  return 0;
}

void uoFormatSysCallValue(char* out, uint32_t size, uint16_t code, uint32_t value) {
  switch (code) {
    case 0xFFD8: std::snprintf(out, size, "wupcnt = %d", int(value)); break;
    case 0xFF94: std::snprintf(out, size, "pk_msg = H'%08X", value); break;
    case 0xFF98: std::snprintf(out, size, "blk = H'%08X", value); break;
    case 0xFF99: std::snprintf(out, size, "blf = H'%08X", value); break;
    default: break;
  }
}

int uoFormatSysCallResult(const UoSysCallRequest* request, char* out, uint32_t size, int32_t* error) {
  // The stop handling read the result at the return break before it
  // restored the registers.
  if (!ufIsCallPending()) {
    const char* kept = ufGetCallResult();
    if (kept && ufGetSysCallError(error) == 0) {
      std::snprintf(out, size, "%s", kept);
      return 0;
    }
  }
  uint32_t code = 0;
  if (urReadRegister(kR12, &code)) {
    ufEndCall();
    return -1;
  }
  *error = int32_t(code);
  if (code) {
    std::snprintf(out, size, "%s", uoErrorName(int32_t(code)));
  } else if (uoSysCallEntry(request->code)->kinds[0] == 2) {
    uint32_t v = 0;
    if (urReadRegister(kR13, &v)) {
      ufEndCall();
      return -1;
    }
    uoFormatSysCallValue(out, size, request->code, v);
  } else {
    std::snprintf(out, size, "E_OK");
  }
  return ufEndCall();
}

namespace {
constexpr uint32_t kDefaultCallKind = 0x9300;
uint32_t g_callKind = kDefaultCallKind;
}  // namespace

void uoSetCallKind(uint32_t word) { g_callKind = word; }
uint16_t uoCallResultRegister() { return g_callKind == kDefaultCallKind ? kR12 : uint16_t(REG_R4); }

int uoReadCallResult(I64Value* out) {
  uint32_t v = 0;
  if (urReadRegister(uoCallResultRegister(), &v)) {
    ufEndCall();
    return -1;
  }
  *out = I64Value{0, v, 0};
  return ufEndCall();
}

// ---- Version, stack, break data ----

int uoReadVersion(uint32_t* out) {
  uint32_t at;
  uint16_t v = 0;
  if (!traceSymbol("R_version", &at) || !read16(at + 6, &v)) {
    dbgClearErrors();
    return 0;
  }
  *out = uint32_t(v) << 16;
  return 1;
}

int uoReadStackSymbol(TargetAddress* out) { return uoLookupSymbol("R_Istack", out) ? 0 : -1; }

namespace {

// Writes the two 16-bit words and sets the flag bit of R_D_brkflg2.
int setBreakData(const char* first, uint16_t a, const char* second, uint16_t b, uint16_t bit) {
  uint32_t at1, at2, flags;
  uint16_t word = 0;
  if (!traceSymbol(first, &at1) || !traceSymbol(second, &at2) || !traceSymbol("R_D_brkflg2", &flags)) return -1;
  if (!write16(at1, a) || !write16(at2, b) || !read16(flags, &word)) return -1;
  return write16(flags, uint16_t(word | bit)) ? 0 : -1;
}
int clearBreakFlag(uint16_t bit) {
  uint32_t flags;
  uint16_t word = 0;
  if (!traceSymbol("R_D_brkflg2", &flags) || !read16(flags, &word)) return -1;
  return write16(flags, uint16_t(word & ~bit)) ? 0 : -1;
}
int checkTasks(uint16_t a, uint16_t b) {
  const uint32_t most = uoGetMaxTaskId();
  if (!most && dbgGetErrorCount()) return -1;
  return a > most || b > most ? dbgSetError(6) : 0;
}

}  // namespace

int uoSetDispatchBreakData(uint16_t fromTask, uint16_t toTask) {
  if (int r = checkTasks(fromTask, toTask)) return r;
  return setBreakData("R_D_xbrsrc", fromTask, "R_D_xbrdes", toTask, 2);
}
int uoSetSysCallBreakData(uint16_t code, uint16_t task) {
  if (int r = checkTasks(task, 0)) return r;
  return setBreakData("R_D_sbrfnc", code, "R_D_sbrtsk", task, 1);
}
int uoClearDispatchBreakData() { return clearBreakFlag(2); }
int uoClearSysCallBreakData() { return clearBreakFlag(1); }

int uoReadKernelBreakReason(uint32_t* reason, uint32_t* code, uint32_t* source, uint32_t* id) {
  *reason = *code = *source = *id = 0;
  return 0;
}
int uoClearBreakHits() { return 0; }
int uoPollHook(uint32_t* out) {
  if (out) *out = 0;
  return 0;
}
int uoPollStub() { return 0; }
int uoStubA() { return 0; }

// ---- Task trace ----

int uoTrcIsEnabled(int* on) {
  uint32_t at;
  uint16_t flags = 0;
  if (!traceSymbol("R_D_brkflg2", &at) || !read16(at, &flags)) return -1;
  *on = (flags & 4) ? 1 : 0;
  return 0;
}

int uoTrcEnable(int on) {
  uint32_t at;
  uint16_t flags = 0;
  if (!traceSymbol("R_D_brkflg2", &at) || !read16(at, &flags)) return -1;
  flags = on ? uint16_t(flags | 4) : uint16_t(flags & ~4);
  return write16(at, flags) ? 0 : -1;
}

int uoTrcGetFrameRange(int32_t* first, int32_t* last) {
  uint32_t countAt, size;
  uint16_t count = 0;
  if (!traceSymbol("R_D_trccnt", &countAt) || !traceSymbol("R_D_bufsiz", &size) || !read16(countAt, &count))
    return -1;
  *last = 0;
  int32_t f = int32_t(int16_t(count)) + 1;
  const int32_t lowest = 1 - int32_t(size / 6);
  if (f < lowest) f = lowest;
  *first = f;
  return 0;
}

int uoTrcGetFrameCount(int32_t* count) {
  int32_t first = 0, last = 0;
  if (uoTrcGetFrameRange(&first, &last)) return -1;
  *count = last - first + 1;
  return 0;
}

int uoTrcReadFrame(int32_t n, UoTraceFrame* out) {
  int32_t first = 0, last = 0;
  if (uoTrcGetFrameRange(&first, &last) || n < first || n > last) return -1;
  uint32_t buffer, size, topAt, top = 0;
  if (!traceSymbol("R_D_trcbuf", &buffer) || !traceSymbol("R_D_bufsiz", &size) ||
      !traceSymbol("R_D_trctop2", &topAt) || !read32(topAt, &top) || size < 6)
    return -1;
  int64_t at = int64_t(top) - int64_t(1 - n) * 6;
  // Below the buffer start the ring wraps (in one step: a corrupt pointer
  // far below the buffer must not loop for long).
  if (at < int64_t(buffer)) at += (int64_t(buffer) - at + size - 1) / size * size;
  uint8_t b[6];
  const TargetAddress a{uint32_t(at), 0, 0};
  if (umReadMemory(&a, 1, 6, b) != 6) return -1;
  *out = UoTraceFrame{b[1], uint16_t(b[2] << 8 | b[3]), uint16_t(b[4] << 8 | b[5])};
  return 0;
}

int uoTrcClear() {
  uint32_t buffer, topAt, countAt;
  if (!traceSymbol("R_D_trcbuf", &buffer) || !traceSymbol("R_D_trctop2", &topAt) ||
      !traceSymbol("R_D_trccnt", &countAt))
    return -1;
  if (!write32(topAt, buffer) || !write16(countAt, 0)) return -1;
  g_traceChanged = 1;
  return 0;
}

int uoTrcReadId(uint16_t* id) {
  uint32_t at;
  return traceSymbol("R_D_trcid", &at) && read16(at, id) ? 0 : -1;
}

int uoTrcSetId(uint16_t id) {
  const uint32_t most = uoGetMaxTaskId();
  if (!most && dbgGetErrorCount()) return -1;
  if (id > most) return dbgSetError(6);
  uint32_t at;
  return traceSymbol("R_D_trcid", &at) && write16(at, id) ? 0 : -1;
}

void uoTrcFormatHeader(char* out, uint32_t size, int32_t first, int32_t last) {
  Text t(out, size);
  t.add("frame no.  task-id  ilm   systemcall");
  if (first <= last) {
    if (first == 0)
      t.add(" (%05ld .. ", long(first));
    else
      t.add(" (%06ld .. ", long(first));
    if (last == 0)
      t.add("%05ld)", long(last));
    else
      t.add("%06ld)", long(last));
  }
}

int uoTrcFormatFrame(char* out, uint32_t size, uint32_t* lines, int32_t n, const UoTraceFrame* f) {
  if (lines) *lines = 1;
  Text t(out, size);
  if (n >= 0)
    t.add(" %05ld :   ", long(n));
  else
    t.add("-%05ld :   ", long(-n));
  if (f->kind == 0 || f->kind == 4 || f->kind == 5) {
    if (f->value)
      t.add("%04x     ", f->value);
    else
      t.add("IDLE     ");
  } else {
    t.add("----     ");
  }
  if (f->kind == 1)
    t.add("%04x  ", f->value);
  else
    t.add("----  ");
  if (f->kind == 4) {
    t.add("(dispatch)");
    return 0;
  }
  if (f->kind == 5) t.add("(timeout) ");
  if (const char* name = uoGetSysCallName(f->code))
    t.add("%s", name);
  else
    t.add("code=0x%04x", f->code);
  return 0;
}

int utIsDisplayChanged() { return g_traceChanged; }
void utClearDisplayChanged() { g_traceChanged = 0; }
