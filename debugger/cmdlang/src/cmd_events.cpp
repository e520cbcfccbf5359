// The events of the extended event function: SET, CANCEL, ENABLE, DISABLE
// and SHOW EVENT. In the normal event mode an event is a sequence event in
// an event slot (its number the slot's); in the performance mode it is one
// of the numbered measurement events (defined events).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/services.h"
#include "handlers.h"
#include "run/capabilities.h"
#include "run/event_slots.h"
#include "run/go_step.h"

namespace events_cmd {
namespace {

using namespace cmdl;

// A service's failing result as the command's: its own error, or 6.
int passOn(int r) { return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 6)); }

constexpr uint32_t kPerformanceMode = 2;
constexpr uint32_t kPassMax = 0xFFFFFF;

bool emulator() { return engServices().getDebugType() == 0; }
bool extended() { return emulator() && ueMonitorId() == 356 && ueGetExtraEventLevel() != 0; }

int readMode(uint32_t* mode) {
  if (!emulator()) return dbgSetError(287);
  return utReadEventMode(mode) == 0 ? 0 : -1;
}

// The numbers of the arguments for an operation over events: count 0 for
// all. The status 4 when a number lies outside 1 to the maximum.
struct Numbers {
  std::vector<uint32_t> list;
  bool all = false;
  int status = 0;
};
int collect(const CmdParsed* p, Numbers* n) {
  const uint32_t max = uint32_t(utGetExtCodeEventMax());
  int given = 0;
  for (int i = 0; i < argCount(p); ++i) given += !omitted(p, i);
  if (given && hasQual(p, QUAL_ALL)) return dbgSetError(4);
  if (!given) {
    n->all = true;
    return 0;
  }
  if (uint32_t(given) > max) return dbgSetError(6);
  for (int i = 0; i < argCount(p); ++i) {
    if (omitted(p, i)) continue;
    const uint32_t v = argU32(p, i);
    if (v >= 1 && v <= max) n->list.push_back(v);
    else n->status = 4;
  }
  return 0;
}

// The operation by the event mode on the numbers (count 0: all).
using ModeOp = int (*)(uint32_t mode, uint32_t n, const uint32_t* numbers);

int applyToExtEvents(const CmdParsed* p, ModeOp op) {
  Numbers n;
  if (collect(p, &n)) return -1;
  uint32_t mode = 0;
  if (readMode(&mode)) return -1;
  int r = 0;
  if (n.all) r = op(mode, 0, nullptr);
  else if (!n.list.empty()) r = op(mode, uint32_t(n.list.size()), n.list.data());
  if (n.status) r = n.status;
  if (r == 3 || r == 4) {
    dbgClearErrors();
    cmdPutNotFound();
    return 0;
  }
  return passOn(r);
}

int cancelByMode(uint32_t mode, uint32_t n, const uint32_t* numbers) {
  return mode == kPerformanceMode ? utCancelEvents(n, numbers) : utCancelSeqEvents(n, numbers);
}
int enableByMode(uint32_t mode, uint32_t n, const uint32_t* numbers) {
  return mode == kPerformanceMode ? utEnableEvents(n, numbers) : dbgSetError(1034);
}
int disableByMode(uint32_t mode, uint32_t n, const uint32_t* numbers) {
  return mode == kPerformanceMode ? utDisableEvents(n, numbers) : dbgSetError(1034);
}

// The record of event n for the list: 0, 4 when there is none, -1.
int readForList(uint32_t n, uint32_t* e, bool* data) {
  uint32_t mode = 0;
  if (!extended() || utReadEventMode(&mode) != 0) return -1;
  std::memset(e, 0, kUtEventWords * sizeof *e);
  if (mode == kPerformanceMode) {
    uint32_t code[kUtEventWords], dataRecord[kUtEventWords], type = 0;
    if (utGetEvent(n, code, dataRecord, &type) != 0) return 4;
    *data = !(type & UT_TYPE_CODE);
    std::memcpy(e, *data ? dataRecord : code, kUtEventWords * sizeof *e);
    return 0;
  }
  const UtEventSlot* s = utGetEventSlot(n);
  uint32_t q[kUtSeqWords];
  if (!s || s->kind != UT_SLOT_SEQUENCE || utGetSeqEventAt(n, q) != 0) return 4;
  *data = q[UT_SQ_TYPE] == UT_TYPE_DATA;
  e[UT_NUMBER] = n;
  e[UT_ENABLED] = s->state == 1 ? 1 : 0;
  e[UT_HAS_ADDRESS] = 1;
  std::memcpy(e + UT_ADDRESS, q + UT_SQ_ADDRESS, 3 * sizeof *e);
  e[UT_PASS] = q[UT_SQ_WORD];
  e[UT_HAS_ACCESS] = 1;
  if (!*data) {
    e[UT_ACCESS] = 4;
    return 0;
  }
  e[UT_HAS_MASK] = 1;
  e[UT_ADDRESS_MASK] = q[UT_SQ_MASK];
  e[UT_COMPARE] = q[UT_SQ_COMPARE];
  if (q[UT_SQ_COMPARE]) {
    e[UT_HAS_DATA] = e[UT_HAS_DATA_MASK] = 1;
    std::memcpy(e + UT_DATA, q + UT_SQ_VALUE, 3 * sizeof *e);
    std::memcpy(e + UT_DATA_MASK, q + UT_SQ_VALUE_MASK, 3 * sizeof *e);
    e[UT_NOT_EQUAL] = q[UT_SQ_NOT_EQUAL];
  }
  e[UT_ACCESS] = q[UT_SQ_ACCESS];
  e[UT_SIZE] = q[UT_SQ_SIZE];
  return 0;
}

// The keyword members given: p (pass count), b (event number), d/!d.
struct EventArgs {
  bool hasP = false, hasB = false, hasD = false, notEqual = false;
  uint32_t p = 0, b = 0;
  const CmdDataValue* value = nullptr;
};
void keywords(const CmdParsed* a, EventArgs* out) {
  for (int i = 1; i < argCount(a); ++i) {
    const CmdArg* k = arg(a, i);
    if (!k || k->kind == CMD_ARG_OMITTED) continue;
    if (k->kind == CMD_KW_P && i + 1 < argCount(a) && !omitted(a, i + 1)) out->hasP = true, out->p = argU32(a, ++i);
    else if (k->kind == CMD_KW_B && i + 1 < argCount(a) && !omitted(a, i + 1)) out->hasB = true, out->b = argU32(a, ++i);
    else if ((k->kind == CMD_KW_D || k->kind == CMD_KW_NOT_D) && i + 1 < argCount(a)) {
      const CmdArg* v = arg(a, ++i);
      if (v && v->kind == CMD_ARG_DATA_VALUE && v->value) {
        out->hasD = true;
        out->notEqual = k->kind == CMD_KW_NOT_D;
        out->value = static_cast<const CmdDataValue*>(v->value);
      }
    }
  }
}

#define KW(k, value) CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, k, value, CMD_ARG_KEYWORD_END
const uint32_t kCodeForm[] = {CMD_ARG_ADDRESS, CMD_ARG_GROUP | CMD_ARG_OPTIONAL, 2, KW(CMD_KW_P, CMD_ARG_DECIMAL),
                              KW(CMD_KW_B, CMD_ARG_DECIMAL), CMD_ARG_GROUP_END, 0};
const uint32_t kDataForm[] = {CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP | CMD_ARG_OPTIONAL, 3,
                              KW(CMD_KW_D, CMD_ARG_DATA_VALUE), KW(CMD_KW_P, CMD_ARG_DECIMAL),
                              KW(CMD_KW_B, CMD_ARG_DECIMAL), CMD_ARG_GROUP_END, CMD_ARG_ALT,
                              CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP | CMD_ARG_OPTIONAL, 3,
                              KW(CMD_KW_NOT_D, CMD_ARG_DATA_VALUE), KW(CMD_KW_P, CMD_ARG_DECIMAL),
                              KW(CMD_KW_B, CMD_ARG_DECIMAL), CMD_ARG_GROUP_END, 0};
#undef KW

int defineEvent(const CmdParsed* command, const CmdParsed* a, bool dataForm) {
  uint32_t mode = 0;
  if (readMode(&mode)) return -1;
  const bool performance = mode == kPerformanceMode;
  EventArgs k;
  keywords(a, &k);
  uint32_t e[kUtEventWords] = {};
  e[UT_ENABLED] = 1;
  e[UT_HAS_ADDRESS] = 1;
  e[UT_HAS_ACCESS] = 1;
  e[UT_PASS] = 1;
  e[UT_DATA_MASK + 1] = 0xFFFFFFFFu;
  if (!dataForm) {
    const CmdRangeRecord* at = argRange(a, 0);
    if (!at) return dbgSetError(5);
    std::memcpy(e + UT_ADDRESS, &at->from, sizeof at->from);
    e[UT_ADDRESS_MASK] = 0xFFFFFFFFu;
    e[UT_ACCESS] = 4;
    e[UT_SIZE] = 1;
  } else {
    const CmdArg* first = arg(a, 0);
    if (!first || first->kind != CMD_ARG_DATA_ADDRESS || !first->value) return dbgSetError(5);
    const CmdDataAddress* d = static_cast<const CmdDataAddress*>(first->value);
    std::memcpy(e + UT_ADDRESS, &d->address, sizeof d->address);
    e[UT_HAS_MASK] = 1;
    e[UT_ADDRESS_MASK] = d->hasMask ? d->mask : 0xFFFFFFFFu;
    e[UT_ACCESS] = (hasQual(command, QUAL_READ) ? 1u : 0u) | (hasQual(command, QUAL_WRITE) ? 2u : 0u);
    e[UT_SIZE] = hasQual(command, CMD_SIZE_HALFWORD) ? 1
                 : hasQual(command, CMD_SIZE_WORD)   ? 2
                 : hasQual(command, CMD_SIZE_BYTE)   ? 0
                                                     : 3;
    if (k.hasD) {
      e[UT_COMPARE] = 1;
      e[UT_HAS_DATA] = e[UT_HAS_DATA_MASK] = 1;
      e[UT_DATA + 1] = k.value->value.value.integer.low;
      e[UT_DATA_MASK + 1] = k.value->hasMask ? k.value->mask.low : 0xFFFFFFFFu;
      e[UT_DATA_MASK + 2] = 0;
      e[UT_NOT_EQUAL] = k.notEqual ? 1 : 0;
    }
  }
  if (!performance) {
    if (k.hasB) return dbgSetError(4);
    if (k.hasP) {
      if (k.p < 1 || k.p > kPassMax) return dbgSetError(6);
      e[UT_PASS] = k.p;
    }
    uint32_t q[kUtSeqWords] = {};
    q[UT_SQ_ENABLE] = 1;
    q[UT_SQ_TYPE] = dataForm ? UT_TYPE_DATA : UT_TYPE_CODE;
    q[UT_SQ_WORD] = e[UT_PASS];
    std::memcpy(q + UT_SQ_ADDRESS, e + UT_ADDRESS, 3 * sizeof *q);
    if (dataForm) {
      q[UT_SQ_MASK] = e[UT_ADDRESS_MASK];
      q[UT_SQ_SIZE] = e[UT_SIZE];
      q[UT_SQ_ACCESS] = e[UT_ACCESS];
      q[UT_SQ_COMPARE] = e[UT_COMPARE];
      q[UT_SQ_NOT_EQUAL] = e[UT_NOT_EQUAL];
      std::memcpy(q + UT_SQ_VALUE, e + UT_DATA, 3 * sizeof *q);
      std::memcpy(q + UT_SQ_VALUE_MASK, e + UT_DATA_MASK, 3 * sizeof *q);
    }
    return passOn(utSetSeqEvent(q));
  }
  if (k.hasP || !k.hasB) return dbgSetError(6);
  const uint32_t max = uint32_t(dataForm ? utGetExtDataEventMax() : utGetExtCodeEventMax());
  if (k.b < 1 || k.b > max) return dbgSetError(1032);
  e[UT_NUMBER] = k.b;
  return passOn(dataForm ? utDefineEvent(nullptr, e) : utDefineEvent(e, nullptr));
}

}  // namespace
}  // namespace events_cmd

using namespace events_cmd;

extern "C" {

int cmdSetEvent(CmdParsed* p) {
  if (!events_cmd::extended()) return events_cmd::emulator() ? dbgSetErrorNumber(299, 1) : dbgSetError(287);
  if (ugIsRunning()) return dbgSetError(1028);
  if (omitted(p, 0) || !argText(p, 0) || !*argText(p, 0)) return dbgSetError(5);
  const bool read = hasQual(p, QUAL_READ), write = hasQual(p, QUAL_WRITE);
  if (hasQual(p, QUAL_CODE) && (read || write)) return dbgSetError(2);
  const bool dataForm = read || write;
  CmdParsed a{};
  int r = cmdParseArgList(argText(p, 0), dataForm ? kDataForm : kCodeForm, &a, 1);
  // The command's qualifier slots are lent to the new record.
  std::free(a.quals);
  a.quals = p->quals;
  a.qualCount = p->qualCount;
  if (r == 0) r = events_cmd::defineEvent(p, &a, dataForm);
  a.quals = nullptr;
  a.qualCount = 0;
  cmdFreeParsed(&a);
  return r;
}

static int checkedExt(CmdParsed* p, ModeOp op) {
  if (!events_cmd::emulator()) return dbgSetError(287);
  if (!events_cmd::extended()) return dbgSetErrorNumber(299, 1);
  if (ugIsRunning()) return dbgSetError(1028);
  return events_cmd::applyToExtEvents(p, op);
}
int cmdCancelEvent(CmdParsed* p) { return checkedExt(p, cancelByMode); }
int cmdEnableEvent(CmdParsed* p) { return checkedExt(p, enableByMode); }
int cmdDisableEvent(CmdParsed* p) { return checkedExt(p, disableByMode); }

int cmdShowEvent(CmdParsed* p) {
  if (!events_cmd::emulator()) return dbgSetError(287);
  if (!events_cmd::extended()) return dbgSetErrorNumber(299, 1);
  Numbers n;
  if (events_cmd::collect(p, &n) != 0) return -1;
  std::vector<uint32_t> list = n.list;
  if (n.all)
    for (int v = 1; v <= utGetExtCodeEventMax(); ++v) list.push_back(uint32_t(v));
  bool first = true;
  for (uint32_t number : list) {
    uint32_t e[kUtEventWords];
    bool data = false;
    const int r = events_cmd::readForList(number, e, &data);
    if (r == -1) return -1;
    if (r != 0) continue;
    char line[2048];
    if (first) {
      utFormatExtEventHeader(line, sizeof line);
      putLine(line);
      first = false;
    }
    if (utFormatExtEvent(e, data ? 1 : 0, line, sizeof line) != 0) return -1;
    putLine(line);
  }
  if (first) cmdPutNotFound();
  return 0;
}

}  // extern "C"
