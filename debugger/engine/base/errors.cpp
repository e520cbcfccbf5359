// The engine error stack: eight static entries that collect the errors of
// one engine operation (the back-ends push through the same functions by
// their call-back table); the core shows them front to back and empties it.
#include "base/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/error_texts.h"

namespace {

constexpr int32_t kCapacity = 8;
constexpr size_t kTextMax = 2048;

DbgErrorEntry g_entries[kCapacity];
int32_t g_count = 0;

bool isWarning(uint16_t code) { return (code & 0xF000) == 0x1000; }

// The common push: the result by the code's class; a full stack drops it.
DbgErrorEntry* push(uint16_t code, int& result) {
  result = isWarning(code) ? 0 : -1;
  if (code == 0) {
    result = 0;
    return nullptr;
  }
  if (g_count >= kCapacity) return nullptr;
  DbgErrorEntry& e = g_entries[g_count++];
  e.code = code;
  e.hasValue = 0;
  e.value = I64Value{};
  e.hasText = 0;
  e.text[0] = '\0';
  e.hasNumber = 0;
  e.number = 0;
  return &e;
}

void clearEntry(DbgErrorEntry& e) {
  e.hasText = 0;
  e.text[0] = '\0';
  e.hasNumber = 0;
  e.hasValue = 0;
}

}  // namespace

extern "C" int dbgSetError(uint16_t code) {
  int result;
  push(code, result);
  return result;
}

extern "C" int dbgSetErrorText(uint16_t code, const char* text) {
  int result;
  if (DbgErrorEntry* e = push(code, result)) {
    size_t n = text ? strnlen(text, kTextMax) : 0;
    if (n) std::memcpy(e->text, text, n);
    e->text[n] = '\0';
    e->hasText = 1;
  }
  return result;
}

int dbgSetErrorValue(uint16_t code, const I64Value* value) {
  int result;
  if (DbgErrorEntry* e = push(code, result)) {
    if (value) e->value = *value;
    e->hasValue = 1;
  }
  return result;
}

int dbgSetErrorNumber(uint16_t code, uint32_t number) {
  int result;
  if (DbgErrorEntry* e = push(code, result)) {
    e->number = number;
    e->hasNumber = 1;
  }
  return result;
}

int dbgSetErrorResult(int result, uint16_t fallback) {
  if (result == 0) return 0;
  if (result > 0 && result <= 0xFFFF) return dbgSetError(static_cast<uint16_t>(result));
  return g_count > 0 ? -1 : dbgSetError(fallback);
}

int dbgErrorNoOp(int) { return 0; }

extern "C" int32_t dbgGetErrorCount(void) { return g_count; }

extern "C" uint16_t dbgGetErrorCode(int32_t n) {
  return n >= 0 && n < g_count ? g_entries[n].code : 0;
}

extern "C" const DbgErrorEntry* dbgGetErrorEntry(int32_t n) {
  return n >= 0 && n < g_count ? &g_entries[n] : nullptr;
}

extern "C" void dbgRemoveError(int32_t n) {
  if (n < 0 || n >= g_count) return;
  int32_t w = 0;
  for (int32_t r = 0; r < g_count; ++r) {
    if (r == n) {
      g_entries[r].text[0] = '\0';
      continue;
    }
    if (w != r) {
      g_entries[w] = g_entries[r];
      clearEntry(g_entries[r]);
    }
    ++w;
  }
  g_count = w;
}

extern "C" int dbgDropWarnings(void) {
  int32_t w = 0;
  for (int32_t r = 0; r < g_count; ++r) {
    if (isWarning(g_entries[r].code)) continue;
    if (w != r) g_entries[w] = g_entries[r];
    ++w;
  }
  g_count = w;
  return g_count != 0;
}

extern "C" void dbgClearErrors(void) {
  for (int32_t i = 0; i < g_count; ++i) clearEntry(g_entries[i]);
  g_count = 0;
}

const char* dbgErrorKind(uint16_t code) {
  return code < 0x1000 ? "E4" : code < 0x2000 ? "W1" : "F9";
}

uint32_t dbgErrorDisplayNumber(uint16_t code) {
  uint32_t rest = code < 0x1000 ? code : code < 0x2000 ? code - 0x1000u : code - 0x2000u;
  return ((rest >> 8) & 15) * 100 + (rest & 0xFF);
}

void dbgFormatErrorId(uint16_t code, char* buffer) {
  std::snprintf(buffer, 7, "%s%03uS", dbgErrorKind(code), dbgErrorDisplayNumber(code) % 1000);
}

uint32_t dbgErrorStringId(uint16_t code, int language) {
  return 40000u + 10000u * static_cast<uint32_t>(language) + code;
}

const char* dbgErrorMessage(uint16_t code, int language) {
  const kzdbg::ErrorText* end = kzdbg::kErrorTexts + kzdbg::kErrorTextCount;
  const kzdbg::ErrorText* t = std::lower_bound(
      kzdbg::kErrorTexts, end, code,
      [](const kzdbg::ErrorText& e, uint16_t c) { return e.code < c; });
  if (t == end || t->code != code) return nullptr;
  return language == 1 ? t->english : t->japanese;
}

namespace {
int cbSetError(int code) { return dbgSetError(static_cast<uint16_t>(code)); }
int cbSetErrorText(int code, const char* text) { return dbgSetErrorText(static_cast<uint16_t>(code), text); }
int cbSetErrorValue(int code, const I64Value* value) {
  return dbgSetErrorValue(static_cast<uint16_t>(code), value);
}
int cbClearErrors() {
  dbgClearErrors();
  return 0;
}
int cbRemoveError(int n) {
  dbgRemoveError(n);
  return 0;
}
int cbGetErrorCount() { return dbgGetErrorCount(); }
}  // namespace

void dbgFillErrorCallbacks(PqdiErrorCallbacks* t) {
  t->setError = cbSetError;
  t->setErrorText = cbSetErrorText;
  t->setErrorValue = cbSetErrorValue;
  t->discardError = dbgErrorNoOp;
  t->clearErrors = cbClearErrors;
  t->removeError = cbRemoveError;
  t->getErrorCount = cbGetErrorCount;
}
