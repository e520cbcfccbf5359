// The YiDeb exports of the debugger module: session and run control, the
// status texts, breaks by record, memory, the path list, errors and the
// target information; and the run-control operations they call.
#include <cstring>
#include <string>

#include "base/errors.h"
#include "expr/expr.h"
#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/dispatcher.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbg/module_wrap.h"
#include "kzdbg/pqdi_wrap.h"
#include "kzdbgmod/commands.h"
#include "kzdbgmod/exports.h"
#include "kzsys/text.h"
#include "core_ops.h"
#include "module_state.h"
#include "run/breaks.h"
#include "run/capabilities.h"
#include "run/go_step.h"
#include "run/memory.h"
#include "run/registers.h"
#include "run/events.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"

using namespace dbgmod;

namespace {


// Carries out session control, running and stepping, breaks, memory access and list queries on top
// of the debugger core and its engine. Most exports take an ExportGuard, test the state with
// started() or sessionState(), and hold the engine lock around engine calls. The run exports go
// through the Do operations, whose go and step variants meet in startRun. Break records are
// dispatched by item class to one helper per kind, and walks over existing breaks pass an iterator
// back and forth until it becomes 0. Errors collected on the way are either put out by ErrorsShow
// or dropped by dbgClearErrors.
CoreCommandOps& g_defaultOps = TheCoreCommandOps();
// Never null: SetInstance puts the default operations back when it is given null, so Instance can
// dereference it without a test.
DebCommandOps* g_ops = &g_defaultOps;


// -1 without a session, -3 while the target executes, else 0.
int sessionState() {
  if (!started()) return -1;
  if (executing()) return -3;
  return 0;
}

std::string moduleText(uint32_t id) { return ModuleText(id); }

// Runs the target in a mode with a step unit, either waiting for the run to finish or returning
// once it is started. The callers pass mode 1 for go and 2, 3 and 4 for step into, over and out. A
// nonzero answer from the core is shown at once and reduced to -1.
int startRun(int mode, int unit, bool wait) {
  CDebCore* core = Core();
  if (!core) return -1;
  const int r = wait ? core->RunAndWait(mode, unit, 1) : core->StartExecutionAsync(mode, unit, 1);
  if (r != 0) ErrorsShow();
  return r != 0 ? -1 : 0;
}

// Wipes the whole record and leaves only class and number valid, so a helper must have finished
// with the caller's input fields before it calls this.
void clearRecord(YiDebBreakInfo* r, uint32_t itemClass, uint32_t number) {
  std::memset(r, 0, sizeof *r);
  r->flags = kYiBrkClass | kYiBrkNumber;
  r->itemClass = itemClass;
  r->number = number;
}

// The file name part of a text (after its last backslash or slash).
const char* baseName(const char* text) {
  // A text without a separator is returned whole, and one that ends in a separator gives an empty
  // name.
  const char* s = text;
  for (const char* p = text; *p; ++p)
    if (*p == '\\' || *p == '/') s = p + 1;
  return s;
}

// Class 1 and 2: code breaks by line, address value, expression or number.
int breakRecordCode(YiDebBreakInfo* r, uint32_t itemClass) {
  // notify selects the operation: 0 sets, 1 deletes, 2 enables and 3 disables. Any other value
  // falls to the default case and gives -2.
  const int op = r->notify;
  const uint32_t f = r->flags;
  UbBreakRecord record{};
  bool haveAddress = false;
  char text[261];
  // The copy gets its own terminator because the 260 bytes of the record's text may be filled to
  // the end without one.
  std::memcpy(text, r->text, 260);
  text[260] = 0;
  // The first matching branch decides the location. For class 1 an address wins over text and
  // line, class 2 takes an expression, and the number is consulted only when no such flag applies.
  if (itemClass == 1 && (f & kYiBrkAddress)) {
    record.address.offset = r->address;
    haveAddress = true;
  } else if (itemClass == 1 && (f & (kYiBrkText | kYiBrkLine))) {
    SourcePosition pos{baseName(text), uint32_t(r->line)};
    if (!symLineToAddress(&pos, &record.address, 0)) return -2;
    haveAddress = true;
  } else if (itemClass == 2 && (f & kYiBrkText)) {
    if (exprTextToAddress(text, &record.address) != 0) return -2;
    haveAddress = true;
  } else if (f & kYiBrkNumber) {
    // Only the low 16 bits of the number are looked up. An unknown number leaves haveAddress
    // false, which ends in -2 below.
    if (ubFindBreak(r->number & 0xFFFF, &record) == 0) haveAddress = true;
  }
  int result = -2;
  uint32_t number = 0;
  switch (op) {
    case 0:
      // Setting a break needs more than an address found by number: a record that carries only
      // kYiBrkNumber is refused for operation 0.
      if (!haveAddress || !(f & (kYiBrkText | kYiBrkLine | kYiBrkAddress))) break;
      record.hitCount[0] = (f & kYiBrkPass) ? r->passCount : 1;
      record.hardware = ubIsDefaultHardBreak();
      if (ubSetBreak(&record) == 0) result = 0;
      break;
    case 1:
    case 2:
    case 3:
      if (!haveAddress) break;
      // The number must be read before the operation, because after a delete there is no break
      // left at the address to ask about.
      number = ubGetBreakNumberAt(&record.address);
      if (op == 1) result = ubDeleteBreak(&record.address) == 0 ? 0 : -2;
      else if (op == 2) result = ubEnableBreak(&record.address) == 0 ? 0 : -2;
      else result = ubDisableBreak(&record.address) == 0 ? 0 : -2;
      break;
    default:
      break;
  }
  // The windows are updated here even when the operation itself failed; only the early returns
  // above skip this.
  Core()->winUpdater.WinMgrUpdateAll(0);
  if (result != 0) return result;
  // A delete keeps the number read beforehand. For a newly set break this is the first point at
  // which its number can be known.
  if (op != 1) number = ubGetBreakNumberAt(&record.address);
  // A break that was set but whose number reads back 0 still exists: the
  // record then names it by class alone.
  clearRecord(r, itemClass, number);
  return 0;
}

// Class 4: data breaks. Setting one takes an expression with optional access, value and size
// conditions, while delete, enable and disable find the break by number alone.
int breakRecordData(YiDebBreakInfo* r) {
  const uint32_t f = r->flags;
  UbBreakRecord record{};
  int result = -2;
  uint32_t number = 0;
  if (r->notify == 0) {
    if (!(f & kYiBrkText)) return -2;
    char text[261];
    std::memcpy(text, r->text, 260);
    text[260] = 0;
    if (exprTextToAddress(text, &record.address) != 0) return -2;
    record.hitCount[0] = (f & kYiBrkPass) ? r->passCount : 1;
    // Only the two low bits of the access are used. A missing access, or one whose low bits are 0,
    // becomes 3, that is both bits.
    record.access = (f & kYiBrkAccess) ? (r->access & 3) : 0;
    if (record.access == 0) record.access = 3;
    if (f & kYiBrkData) {
      record.valueCompare = 1;
      record.dataValue = I64Value{0, r->data, 0};
      // The full mask makes all bits of the value count. It also lets nextDataBreak tell a break
      // with a value from one that has only a size, since both set valueCompare.
      record.dataMask = I64Value{0, 0xFFFFFFFFu, 0xFFFFFFFFu};
      if (f & kYiBrkExtra) record.dataCompare = r->extra;
    }
    if (f & kYiBrkSize) {
      record.valueCompare = 1;
      // The size is tested bit by bit from the lowest: 1, 2 and 4 give codes 0, 1 and 2, and a
      // size with none of these bits gives 0. sizeOfCode turns the code back into bytes.
      record.dataSize = (r->size & 1) ? 0 : (r->size & 2) ? 1 : (r->size & 4) ? 2 : 0;
    }
    if (ubSetDataBreakEx(&record, 0) == 0) result = 0;
    number = ubGetDataBreakNumberAt(&record.address);
  } else {
    if (!(f & kYiBrkNumber) || ubFindDataBreak(r->number & 0xFFFF, &record) != 0) return -2;
    number = ubGetDataBreakNumberAt(&record.address);
    const int op = r->notify;
    // Stays -1 for an operation other than 1, 2 or 3, so an unknown one is answered with -2.
    int answer = -1;
    if (op == 1) answer = ubDeleteDataBreak(&record.address);
    else if (op == 2) answer = ubEnableDataBreak(&record.address);
    else if (op == 3) answer = ubDisableDataBreak(&record.address);
    result = answer == 0 ? 0 : -2;
  }
  if (result != 0) return result;
  clearRecord(r, 4, number);
  Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}

// The size code of an access size in bytes: 1, 2, 4 give 0, 1, 2; any
// other size (also a text that names nothing of known size) is "any".
int32_t sizeCodeOf(uint32_t bytes) { return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : -1; }

// Word 20 of an event: its access and size are given.
constexpr int kUtAccessGiven = 20;

// Class 8: data events by expression, or by number for delete, enable and
// disable.
int breakRecordEvent(YiDebBreakInfo* r) {
  const uint32_t f = r->flags;
  int result = -2;
  uint32_t number = 0;
  if (r->notify == 0) {
    if (!(f & kYiBrkText)) return -2;
    char text[261];
    std::memcpy(text, r->text, 260);
    text[260] = 0;
    TargetAddress at{};
    if (exprTextToAddress(text, &at) != 0) return -2;
    uint32_t e[kUtEventWords] = {};
    // A new event takes the lowest number whose read answers 3 or 4. When no number up to the
    // maximum does so, number stays 0 and the call is refused.
    for (int n = 1; n <= utGetDataEventMax() && !number; ++n) {
      const int answer = utReadDataEvent(uint32_t(n), e);
      if (answer == 3 || answer == 4) number = uint32_t(n);
    }
    if (!number) return -2;
    // The search used e as its read buffer, so whatever the last read left there must be wiped
    // before the new event is built in it.
    std::memset(e, 0, sizeof e);
    e[UT_HAS_ADDRESS] = 1;
    e[UT_ADDRESS] = at.offset;
    e[UT_NUMBER] = number;
    r->number = number;
    e[UT_ACCESS] = (f & kYiBrkAccess) ? (r->access & 3) : 0;
    // This word follows the flag and not the value: a given access of 0 is stored as 3 by the next
    // line but still counts as given.
    if (f & kYiBrkAccess) e[kUtAccessGiven] = 1;
    if (e[UT_ACCESS] == 0) e[UT_ACCESS] = 3;
    uint32_t bytes = 0;
    {
      ExprItem item{};
      // Evaluates the text to learn the element size of what it names. A leading & is dropped so
      // that the object is measured and not its address: "&count" is evaluated as "count".
      if (exprEvalText(text[0] == '&' ? text + 1 : text, &item) == 0) {
        uint32_t count = 0;
        bytes = exprItemElementInfo(&item, &count);
        // A successful evaluation leaves an item that this code has to free.
        exprFreeItem(&item);
      } else {
        // A text that cannot be evaluated is no failure here: bytes stays 0, the size code becomes
        // -1, and the errors of the attempt are dropped.
        dbgClearErrors();
      }
    }
    // Code -1 is stored as 0xFFFFFFFF and becomes -1 again when nextEventRecord casts the word
    // back to a signed value.
    e[UT_SIZE] = uint32_t(sizeCodeOf(bytes));
    e[UT_HAS_MASK] = 1;
    e[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
    e[UT_PASS] = 1;
    if (f & kYiBrkData) {
      e[UT_HAS_DATA] = 1;
      e[UT_DATA] = r->data;
      e[UT_HAS_DATA_MASK] = 1;
      e[UT_DATA_MASK] = e[UT_DATA_MASK + 1] = 0xFFFFFFFFu;
      if (f & kYiBrkExtra) e[UT_NOT_EQUAL] = r->extra;
    }
    if (f & kYiBrkSize) {
      e[kUtAccessGiven] = 1;
      // A size given in the record replaces the one derived from the expression. For example, size
      // 2 stores code 1.
      e[UT_SIZE] = uint32_t(sizeCodeOf(r->size));
    }
    e[UT_ENABLED] = 1;
    const int set = utSetDataEvent(e);
    Core()->winUpdater.WinMgrUpdateAll(0);
    if (set != 0) return -2;
    // The sequencer hook answers 0 on every target.
    Core()->winUpdater.WinMgrUpdateAll(0);
    result = 0;
  } else {
    if (!(f & kYiBrkNumber)) return -2;
    number = r->number;
    int answer = -1;
    // The event calls take a count and a list, so the single local number is passed as a list of
    // one.
    if (r->notify == 1) answer = utCancelDataEvents(1, &number);
    else if (r->notify == 2) answer = utEnableDataEvents(1, &number);
    else if (r->notify == 3) answer = utDisableDataEvents(1, &number);
    Core()->winUpdater.WinMgrUpdateAll(0);
    result = answer == 0 ? 0 : -2;
  }
  if (result != 0 || number == 0) return -2;
  clearRecord(r, 8, number);
  Core()->winUpdater.WinMgrUpdateAll(0);
  return 0;
}

// Class 16: the dispatch break, described by a pair of tasks. It has no number, so only set (0,
// with kYiBrkTasks) and clear (1) exist, and enable or disable gives -2. The record is not
// rewritten.
int breakRecordDispatch(const YiDebBreakInfo* r) {
  if (r->notify == 0 && (r->flags & kYiBrkTasks))
    return ubSetDispatchBreak(uint16_t(r->task1), uint16_t(r->task2)) == 0 ? 0 : -2;
  if (r->notify == 1) return ubClearDispatchBreak();
  return -2;
}

// The first node of the kind from the node on (null at the end).
const UbBreakEntry* nextBreakOfKind(const UbBreakEntry* e, uint32_t kind) {
  while (e && e->kind != kind) e = e->next;
  return e;
}

// The iterator must still name a node of the list: a stale one ends.
const UbBreakEntry* iteratedNode(YiWord iterator, uint32_t kind) {
  // The caller's iterator is only compared with the nodes of the current list and is not
  // dereferenced, so a value left from a deleted break is not followed into freed memory.
  for (const UbBreakEntry* e = ubGetFirstBreak(); e; e = e->next)
    if (reinterpret_cast<YiWord>(e) == iterator && e->kind == kind) return e;
  return nullptr;
}

// Fills the record from the node the iterator names and moves the iterator to the next node of
// kind 0. The answer is 0 at the end of the list too, so a caller has to watch the iterator to
// know when to stop.
int32_t nextCodeBreak(YiWord* iterator, YiDebBreakInfo* record) {
  const UbBreakEntry* node = iteratedNode(*iterator, 0);
  if (!node) {
    *iterator = 0;
    return 0;
  }
  std::memset(record, 0, sizeof *record);
  SourcePosition pos{nullptr, 0};
  if (symFindLineOfAddress(&pos, &node->record.address, 0) && pos.fileName) {
    // This value differs from 0x9C4 only in its two lowest bits, which are set when a file and
    // line were found for the address.
    record->flags = 0x9C7;
    CopyText(pos.fileName, record->text);
    record->line = int32_t(pos.line);
  } else {
    record->flags = 0x9C4;
  }
  record->address = node->record.address.offset;
  record->passCount = node->record.hitCount[0];
  record->number = node->number;
  record->itemClass = 1;
  record->enabled = node->record.enabled == 1 ? 1 : 0;
  *iterator = reinterpret_cast<YiWord>(nextBreakOfKind(node->next, 0));
  return 0;
}

// Bytes of a size code 0, 1, 2 (1 for any other).
uint32_t sizeOfCode(int32_t code) { return code == 1 ? 2 : code == 2 ? 4 : 1; }

// A data break or event as a record: name of its address, pass count,
// access, number, value condition, size, class.
bool fillDataRecord(YiDebBreakInfo* r, uint32_t address, uint32_t pass, uint32_t access, uint32_t number,
                    bool hasData, uint32_t data, uint32_t notEqual, int32_t sizeCode, uint32_t itemClass) {
  char name[261] = "";
  const TargetAddress a{address, 0, 0};
  // The name is looked up before the record is wiped: an address without a name returns false and
  // leaves the caller's record as it was.
  if (symAddressToName(&a, name, 260) != 1 || !name[0]) return false;
  std::memset(r, 0, sizeof *r);
  r->flags = 0x5E9 | (hasData ? kYiBrkData : 0);
  CopyText(name, r->text);
  r->address = address;
  r->passCount = pass;
  r->access = access & 3;
  r->number = number;
  if (hasData) r->data = data;
  r->extra = notEqual;
  r->size = sizeOfCode(sizeCode);
  r->itemClass = itemClass;
  return true;
}

int32_t nextDataBreak(YiWord* iterator, YiDebBreakInfo* record) {
  const UbBreakEntry* node = iteratedNode(*iterator, 4);
  if (!node) {
    *iterator = 0;
    return 0;
  }
  const UbBreakRecord& b = node->record;
  // The compare word is also set by a size alone; a value to match is one
  // with a mask.
  const bool hasValue = b.valueCompare != 0 && (b.dataMask.low | b.dataMask.high) != 0;
  const bool ok = fillDataRecord(record, b.address.offset, b.hitCount[0], b.access, node->number, hasValue,
                                 b.dataValue.low, b.dataCompare, b.dataSize, 4);
  *iterator = reinterpret_cast<YiWord>(nextBreakOfKind(node->next, 4));
  // The iterator has already moved on, so a break whose address has no name gives -2 without
  // ending the walk.
  return ok ? 0 : -2;
}

// The next data event number from n on that is in use (first: any read
// but "empty"; later: a read that succeeds); 0 when none.
uint32_t nextEvent(uint32_t n, bool first) {
  const int max = utGetDataEventMax();
  uint32_t event[kUtEventWords];
  for (; int(n) <= max; ++n) {
    // The first call of a walk accepts any answer except 4, while later calls accept only 0.
    const int r = utReadDataEvent(n, event);
    if (first ? r != 4 : r == 0) return n;
  }
  return 0;
}

int32_t nextEventRecord(YiWord* iterator, YiDebBreakInfo* record) {
  // For events the iterator is the event number itself and not a node address. Numbers start at 1,
  // which leaves 0 free to mean the end.
  const uint32_t n = uint32_t(*iterator);
  uint32_t e[kUtEventWords] = {};
  if (n == 0 || utReadDataEvent(n, e) != 0 ||
      !fillDataRecord(record, e[UT_ADDRESS], e[UT_PASS], e[UT_ACCESS], n, e[UT_HAS_DATA] != 0, e[UT_DATA],
                      e[UT_NOT_EQUAL], int32_t(e[UT_SIZE]), 8)) {
    *iterator = 0;
    // An unreadable event or an address without a name ends the walk here, whereas nextDataBreak
    // carries on past a nameless break.
    return -2;
  }
  *iterator = YiWord(nextEvent(n + 1, false));
  return 0;
}

}  // namespace

// ---- The operations ----

DebCommandOps& DebCommandOps::Instance() { return *g_ops; }
// Only the pointer is kept, so the object passed in must outlive its use as the current instance.
void DebCommandOps::SetInstance(DebCommandOps* ops) { g_ops = ops ? ops : &g_defaultOps; }

int DoDebugStart(const DebCmdRequest* request) {
  CDebCore* core = Core();
  if (!core) return -1;
  // The option is reduced to 0 or 1, and a missing request or one without kValue counts as 0.
  const int option = (request && (request->flags & DebCmdRequest::kValue)) ? (request->value != 0) : 0;
  // Starting a session that already runs is a success that changes nothing and sends no notice.
  if (core->IsDebugStarted()) return 0;
  // When the project query answers 0, a project has to be opened first, and -1 from that step
  // abandons the start.
  if (ManWrap().YciManDLLGetProject(nullptr, 0) == 0 && CmnWrap().YciFrmOpenProject() == -1) return -1;
  const int r = core->StartDebugSession(option, nullptr);
  if (r == 0) NotifyDebuggerInfo(kDebInfoSessionChanged, 0);
  return r;
}

// The notice goes out even when there was no session to end; only a failed EndDebugSession holds
// it back.
int DoDebugEnd(const DebCmdRequest*) {
  CDebCore* core = Core();
  if (core && core->IsDebugStarted() && core->EndDebugSession() != 0) return -1;
  NotifyDebuggerInfo(kDebInfoSessionChanged, 0);
  return 0;
}

// The go reports its real result (a refused start is not 0).
int DoRunGo(const DebCmdRequest*) { return startRun(1, 0, false); }
// Returns only after the core's RunAndWait has come back, unlike DoRunGo, which returns once the
// run is started.
int DoRunGoWait(const DebCmdRequest*) { return startRun(1, 0, true); }
// The step unit: the request's, else the execution setting's (1 source
// line, 2 machine instruction, 3 automatic: the execution thread takes a
// source line when the program counter has one).
int stepUnit(const DebCmdRequest* r) {
  if (r && (r->flags & DebCmdRequest::kValue)) return int(r->value);
  // Needs its own test for a core because the step operations evaluate this argument before
  // startRun makes its check.
  return Core() ? int(Core()->debSetting.GetExecFlag()) : 3;
}

int DoStepInto(const DebCmdRequest* r) { return startRun(2, stepUnit(r), false); }
int DoStepOver(const DebCmdRequest* r) { return startRun(3, stepUnit(r), false); }
int DoStepOut(const DebCmdRequest* r) { return startRun(4, stepUnit(r), false); }

int DoRunStop(const DebCmdRequest* r) {
  if (!Core()) return -1;
  return Core()->StopExecution((r && (r->flags & DebCmdRequest::kValue)) ? int(r->value) : 0);
}

int DoResetMcu(const DebCmdRequest* r) {
  // Any flag in the request selects the power-on form, whatever value the request carries.
  const uint32_t powerOn = (r && r->flags != 0) ? 1 : 0;
  int result;
  {
    // The block limits the lock to the engine work, so the reset notice below is sent after this
    // lock is released.
    EngineLockGuard engine(EngineLock());
    result = ugResetTarget(powerOn);
    if (result != 0) return result;
    // The program counter is read and the windows updated only when the target is not running
    // after the reset.
    if (!ugIsRunning()) {
      result = urReadPC();
      if (result != 0) return result;
      Core()->winUpdater.WinMgrUpdateAll(0);
    }
  }
  NotifyDebuggerInfo(kDebInfoReset, 0);
  return 0;
}

int DoLoadTargetFile(const DebCmdRequest*) {
  if (!Core()) return -1;
  const int r = Core()->LoadTargetFile();
  // Runs whatever the load answered, so that a failed load also ends its progress display.
  Core()->ProgressEnd();
  return r;
}

int DoLoadDebugInfoOnly(const DebCmdRequest*) {
  if (!Core()) return -1;
  char name[521] = "";
  // A project without a target file name is not a failure: 0 is returned and nothing is loaded.
  if (ManWrap().YciManDLLGetTargetFilename(name, 520) <= 0 || !name[0]) return 0;
  // The buffer is one byte longer than the 520 passed above, which leaves index 520 for this
  // terminator.
  name[520] = 0;
  const int r = Core()->varEngine.VarEngineLoadProgram(name, 1, 0);
  Core()->ProgressEnd();
  return r;
}

extern "C" {

int32_t YiDebRunDbgStart(int32_t option) {
  ExportGuard guard;
  DebCmdRequest r;
  r.flags = DebCmdRequest::kValue;
  r.value = option;
  return DoDebugStart(&r);
}

int32_t YiDebRunDbgEnd(void) {
  ExportGuard guard;
  return DoDebugEnd(nullptr);
}

int32_t YiDebCheckDebug(void) {
  ExportGuard guard;
  return started() ? 1 : 0;
}

int32_t YiDebIsExecuting(void) {
  ExportGuard guard;
  return executing() ? 1 : 0;
}

void YiDebRunGo(void) {
  ExportGuard guard;
  // A go or step needs a session with the target at rest; in any other state the call does
  // nothing.
  if (sessionState() != 0) return;
  DoRunGo(nullptr);
  ErrorsShow();
}
void YiDebRunStepInto(void) {
  ExportGuard guard;
  if (sessionState() != 0) return;
  DoStepInto(nullptr);
  ErrorsShow();
}
void YiDebRunStepOver(void) {
  ExportGuard guard;
  if (sessionState() != 0) return;
  DoStepOver(nullptr);
  ErrorsShow();
}
void YiDebRunStepOut(void) {
  ExportGuard guard;
  if (sessionState() != 0) return;
  DoStepOut(nullptr);
  ErrorsShow();
}
void YiDebRunReset(void) {
  ExportGuard guard;
  if (!started()) return;
  DoResetMcu(nullptr);
  ErrorsShow();
}
void YiDebRunStop(void) {
  ExportGuard guard;
  if (!started()) return;
  // Reached while the target executes as well, since the test above is started() and not
  // sessionState(), which would answer -3 for the very state a stop is meant for.
  DoRunStop(nullptr);
  ErrorsShow();
}

int32_t YiDebLoadTargetFile(void) {
  ExportGuard guard;
  // The state code, -1 or -3, is passed on unchanged, so a caller can tell it from -2, a load that
  // was tried and failed.
  if (const int s = sessionState()) return s;
  return DoLoadTargetFile(nullptr) != 0 ? -2 : 0;
}
int32_t YiDebRunLoadTarget(void) {
  ExportGuard guard;
  if (const int s = sessionState()) return s;
  const int r = DoLoadTargetFile(nullptr);
  Core()->ProgressEnd();
  return r != 0 ? -2 : 0;
}
int32_t YiDebRunLoadDebInfOnly(void) {
  ExportGuard guard;
  if (const int s = sessionState()) return s;
  return DoLoadDebugInfoOnly(nullptr) != 0 ? -2 : 0;
}

int32_t YiDebProgramStopped(int32_t stopKind) { return ProgramStopped(stopKind); }

int32_t YiDebGetExecuteLine(char* file, int32_t* line) {
  ExportGuard guard;
  if (const int s = sessionState()) return s;
  if (!file || !line) return -2;
  EngineLockGuard engine(EngineLock());
  uint32_t pc = 0;
  // Without a program counter there is no line to look up: the answer is -2, and the error list is
  // cleared.
  if (urReadRegister(kRegPc, &pc) != 0) {
    dbgClearErrors();
    return -2;
  }
  const TargetAddress a{pc, 0, 0};
  SourcePosition pos{nullptr, 0};
  if (!symFindLineOfAddress(&pos, &a, 1) || !pos.fileName) return -2;
  CopyText(pos.fileName, file);
  *line = int32_t(pos.line);
  return 0;
}

int32_t YiDebExecCommand(const char* line) {
  ExportGuard guard;
  if (!line) return -2;
  const int r = DebDispatcher().ExecuteCommandLine(line);
  // A command file the line ran is over: its progress box goes with it,
  // as after a line typed in the command window.
  if (CDebCore* core = Core()) core->ProgressEnd();
  ErrorsShow();
  return r;
}

void YiDebGetDebugKind(char* buffer) {
  ExportGuard guard;
  if (!buffer) return;
  static const uint32_t kIds[] = {8060, 8061, 8062};
  // Without a session the type is -1, which fails the range test below and gives an empty text.
  // That test also keeps the index within the three entries of kIds.
  const int32_t type = started() ? PqdiGetDebugType() : -1;
  CopyText(type >= 0 && type <= 2 ? moduleText(kIds[type]) : std::string(), buffer, 16);
}

void YiDebGetDebugStatus(char* buffer) {
  ExportGuard guard;
  if (!buffer) return;
  uint32_t id = 0;
  // The order gives the precedence: a busy dispatcher hides an executing target, which in turn
  // hides a merely started session.
  if (DebDispatcher().busy) id = 8059;
  else if (executing()) id = 8058;
  else if (started()) id = 8057;
  // The text is appended, so the buffer must already hold a terminated string with room to spare.
  // Without a status it is left unchanged.
  if (id) std::strcat(buffer, (" : " + moduleText(id)).c_str());
}

// ---- Breaks ----

int32_t YiDebSetBreakpoint(YiDebBreakInfo* record) {
  ExportGuard guard;
  if (const int s = sessionState()) return s;
  // itemClass is read only when kYiBrkClass says that it was filled in.
  if (!record || !(record->flags & kYiBrkClass)) return -2;
  int r;
  {
    // The lock covers the helper alone; its block ends before ErrorsShow is called.
    EngineLockGuard engine(EngineLock());
    switch (record->itemClass) {
      case 1:
      case 2:
        r = breakRecordCode(record, record->itemClass);
        break;
      case 4:
        r = breakRecordData(record);
        break;
      case 16:
        r = breakRecordDispatch(record);
        break;
      case 8:
        r = breakRecordEvent(record);
        break;
      default:
        r = -2;
        break;
    }
  }
  ErrorsShow();
  return r;
}

// The meaning of the result depends on the class: a node address for 1, 2 and 4, an event number
// for 8, and a plain 1 for 16. It must therefore go to YiDebGetNextBreakpoint with a record of the
// same class.
YiWord YiDebGetFirstBreakpoint(int32_t itemClass) {
  ExportGuard guard;
  if (sessionState() != 0) return 0;
  EngineLockGuard engine(EngineLock());
  switch (itemClass) {
    case 1:
    case 2:
      return reinterpret_cast<YiWord>(nextBreakOfKind(ubGetFirstBreak(), 0));
    case 4:
      return reinterpret_cast<YiWord>(nextBreakOfKind(ubGetFirstBreak(), 4));
    case 8:
      return YiWord(nextEvent(1, true));
    case 16:
      return ubHasDispatchBreak() ? 1 : 0;
    default:
      return 0;
  }
}

int32_t YiDebGetNextBreakpoint(YiWord* iterator, YiDebBreakInfo* record) {
  ExportGuard guard;
  if (const int s = sessionState()) return s;
  // Every class reads a record that says it is one (flag 0x100).
  if (!iterator || !record || !(record->flags & kYiBrkClass)) return -2;
  EngineLockGuard engine(EngineLock());
  int32_t result = 0;
  switch (record->itemClass) {
    case 1:
    case 2:
      result = nextCodeBreak(iterator, record);
      break;
    case 4:
      result = nextDataBreak(iterator, record);
      break;
    case 8:
      result = nextEventRecord(iterator, record);
      break;
    case 16: {
      uint16_t from = 0, to = 0;
      // There is a single dispatch break, so the iterator is set to 0 after one call. When none
      // can be read, the record keeps the caller's contents and the result is still 0.
      if (ubGetDispatchBreak(&from, &to) == 0) {
        record->task1 = from;
        record->task2 = to;
        record->flags = kYiBrkTasks;
      }
      *iterator = 0;
      break;
    }
    default:
      break;
  }
  ErrorsShow();
  return result;
}

// Returns 1 only when the stop is traced to one of the break causes below. On 0 the record may
// still be partly filled, for instance with the program counter and source line.
int32_t YiDebGetBreakInformation(YiDebBreakInfo* record) {
  ExportGuard guard;
  if (!record) return 0;
  std::memset(record, 0, sizeof *record);
  if (!started()) return 0;
  EngineLockGuard engine(EngineLock());
  uint32_t pc = 0;
  if (urReadRegister(kRegPc, &pc) != 0) {
    dbgClearErrors();
    // An unreadable program counter is reported as 0, and the stop status is read all the same.
    pc = 0;
  }
  record->pc = pc;
  PqdiExecStatus status{};
  if (ugReadStopStatus(&status) != 0) return 0;
  record->line = -1;
  const TargetAddress at{pc, 0, 0};
  SourcePosition pos{nullptr, 0};
  if (symFindLineOfAddress(&pos, &at, 1) && pos.fileName) {
    CopyText(pos.fileName, record->text);
    record->line = int32_t(pos.line);
    record->flags = 3;
  }
  // The status is read as an array of words: 3 to 5 form the stop address, 6 to 8 the data
  // address, 9 is the cause and 10 a number used by some causes.
  const uint32_t* w = reinterpret_cast<const uint32_t*>(&status);
  const TargetAddress stopAt{w[3], w[4], uint16_t(w[5])};
  // Causes 4 and 6 take the break number from word 10. Causes 5 and 7 have to look it up by
  // address, 5 among the code breaks and 7 among the data breaks.
  switch (w[9]) {
    case 4:
      record->itemClass = 8;
      record->number = w[10];
      break;
    case 5:
      record->itemClass = 1;
      record->number = ubGetBreakNumberAt(&stopAt);
      break;
    case 6:
      record->itemClass = 1;
      record->number = w[10];
      break;
    case 7: {
      const TargetAddress dataAt{w[6], w[7], uint16_t(w[8])};
      record->itemClass = 4;
      record->number = ubGetDataBreakNumberAt(&dataAt);
      break;
    }
    default:
      return 0;
  }
  // The bits are added with OR so that the 3 set above for a known file and line is kept.
  record->flags |= 0x180 | kYiBrkAddress;
  record->address = stopAt.offset;
  return 1;
}

// ---- Memory (target order is big-endian) ----

int16_t YiDebSetMemory(uint32_t address, YiWord data, int32_t size) {
  ExportGuard guard;
  if (sessionState() != 0) return 0;
  uint8_t bytes[4];
  const uint8_t* out = bytes;
  uint32_t count = 0;
  const uint32_t v = uint32_t(data);
  if (size == 0) {
    // With size 0 the data argument is a pointer to a zero-terminated text. Its bytes are written
    // without the terminator, and an empty text is refused further down.
    const char* text = reinterpret_cast<const char*>(data);
    if (!text) return 0;
    out = reinterpret_cast<const uint8_t*>(text);
    count = uint32_t(std::strlen(text));
  } else if (size == 1) {
    bytes[0] = uint8_t(v);
    count = 1;
  } else if (size == 2) {
    // The highest byte goes first: data 0x1234 is written as 0x12 and then 0x34.
    bytes[0] = uint8_t(v >> 8);
    bytes[1] = uint8_t(v);
    count = 2;
  } else if (size == 4) {
    bytes[0] = uint8_t(v >> 24);
    bytes[1] = uint8_t(v >> 16);
    bytes[2] = uint8_t(v >> 8);
    bytes[3] = uint8_t(v);
    count = 4;
  } else {
    return 0;
  }
  if (count == 0) return 0;
  uint32_t written;
  {
    EngineLockGuard engine(EngineLock());
    const TargetAddress a{address, 0, 0};
    written = umWriteMemory(&a, 1, count, out);
  }
  ErrorsShow();
  // For a text the result is the number written, while for sizes 1, 2 and 4 it is 1 only when the
  // whole value was written.
  if (size == 0) return int16_t(written);
  return written == count ? 1 : 0;
}

int16_t YiDebGetMemory(uint32_t address, uint32_t* value, int32_t size) {
  ExportGuard guard;
  // Cleared before any other check, so a refused or failed read leaves 0 in the caller's variable.
  if (value) *value = 0;
  if (!value || sessionState() != 0) return 0;
  // Size 0 reads one byte here, whereas in YiDebSetMemory it means a text. Any size other than 0,
  // 1, 2 and 4 gives a count of 0 and is refused.
  const uint32_t count = size == 0 || size == 1 ? 1 : size == 2 ? 2 : size == 4 ? 4 : 0;
  if (count == 0) return 0;
  uint8_t bytes[4] = {};
  uint32_t got;
  {
    EngineLockGuard engine(EngineLock());
    const TargetAddress a{address, 0, 0};
    got = umReadMemory(&a, 1, count, bytes);
  }
  if (got != count) {
    ErrorsShow();
    return 0;
  }
  uint32_t v = 0;
  // Each step moves the earlier bytes up by eight bits, so the bytes 0x12 and 0x34 become 0x1234.
  for (uint32_t i = 0; i < count; ++i) v = (v << 8) | bytes[i];
  *value = v;
  return 1;
}

int16_t YiDebReadMemory(uint32_t address, int32_t unit, int32_t count, void* buffer) {
  ExportGuard guard;
  if (!buffer || count <= 0 || sessionState() != 0) return 0;
  EngineLockGuard engine(EngineLock());
  const TargetAddress a{address, 0, 0};
  return int16_t(umReadMemory(&a, uint32_t(unit), uint32_t(count), buffer));
}

// ---- Lists ----

int32_t YiDebGetFirstPathList(void) {
  ExportGuard guard;
  EngineLockGuard engine(EngineLock());
  const char* list = ueGetPathList();
  // The 1 returned is also the starting position for YiDebGetNextPathList, and 0 means that the
  // list is empty.
  return list && *list ? 1 : 0;
}

int32_t YiDebGetNextPathList(YiWord* position, char* buffer) {
  ExportGuard guard;
  if (!position || !buffer || *position <= 0) return 0;
  std::string list;
  {
    EngineLockGuard engine(EngineLock());
    const char* l = ueGetPathList();
    // The list is copied while the lock is held, so the splitting below does not depend on the
    // engine's own text.
    list = l ? l : "";
  }
  // Positions count from 1 so that 0 can mark the end.
  const size_t start = size_t(*position - 1);
  if (start >= list.size()) {
    *position = 0;
    return 0;
  }
  // With the list "a;bc", position 1 gives "a" and moves to 3, and position 3 gives "bc" and sets
  // 0. A closing semicolon adds no empty entry, but two in a row do.
  const size_t end = list.find(';', start);
  CopyText(list.substr(start, end == std::string::npos ? std::string::npos : end - start), buffer);
  *position = end == std::string::npos || end + 1 >= list.size() ? 0 : YiWord(end + 2);
  return 1;
}

// ---- Errors (without the guard) ----

int32_t YiDebErrorClear(void) { return ErrorClear(); }
int32_t YiDebErrorGetCount(void) { return dbgGetErrorCount(); }
int32_t YiDebErrorGetNumber(int32_t n) {
  // Valid numbers run from 0 to the count less one; any other gives -1 without asking for a code.
  if (n < 0 || n >= dbgGetErrorCount()) return -1;
  return dbgGetErrorCode(n);
}

// ---- Target and back-end information ----

void YiDebGetDebuggerDLLType(char* buffer) {
  if (buffer) buffer[0] = 0;
}

int32_t YiDebGetICETransType(void) { return 3; }

int32_t YiDebGetICETransSpeed(int32_t type, int32_t* count, const int32_t** list) {
  // Static storage keeps the returned pointer valid after the call, and the caller must not free
  // it.
  static const int32_t kSerial[] = {4800, 9600, 19200};
  static const int32_t kFast[] = {4800, 9600, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
  int32_t n = 0;
  const int32_t* l = nullptr;
  if (type == 0) {
    n = 3;
    l = kSerial;
  } else if (type == 2) {
    n = 9;
    l = kFast;
  }
  // Either output may be null. A type other than 0 and 2 is answered with a count of 0 and a null
  // list, and the result is 0 even then.
  if (count) *count = n;
  if (list) *list = l;
  return 0;
}

// The port kind is ignored: the same limit is given for each kind.
int32_t YiDebGetIOMaxPort(int32_t) { return 4096; }

}  // extern "C"
