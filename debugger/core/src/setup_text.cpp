// Value texts of the debug setup file: evaluation without side effects,
// the prefixed forms written back, bounded tokens and quoted fields.
#include "kzdbg/setup_text.h"

#include "base/errors.h"
#include "base/numbers.h"
#include "kzdbg/engine.h"
#include "kzdbg/module_wrap.h"

namespace {

// Runs an evaluation in the engine's file-text mode and drops whatever it
// pushed: the caller decides what a failure means. The entries pending
// before it (the evaluator may clear the stack) are kept.
template <class F>
int quietly(F&& evaluate) {
  std::vector<DbgErrorEntry> pending;
  for (int32_t i = 0; i < dbgGetErrorCount(); ++i) pending.push_back(*dbgGetErrorEntry(i));
  dbgClearErrors();
  const int mode = exprSetFileTextMode(1);
  int r = evaluate();
  exprSetFileTextMode(mode);
  if (r != 0 && dbgGetErrorCount() > 0) r = dbgGetErrorCode(0);
  dbgClearErrors();
  for (const DbgErrorEntry& e : pending) {
    if (e.hasText) dbgSetErrorText(e.code, e.text);
    else if (e.hasValue) dbgSetErrorValue(e.code, &e.value);
    else if (e.hasNumber) dbgSetErrorNumber(e.code, e.number);
    else dbgSetError(e.code);
  }
  return r == 0 ? 0 : (r < 0 ? 6 : r);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

int SetupEvalAddress(const std::string& text, TargetAddress* out) {
  std::string_view t = trimmed(text);
  if (t.empty()) return 6;
  std::string s(t);
  TargetAddress a{};
  const int r = quietly([&] { return exprTextToAddress(s.c_str(), &a); });
  if (r == 0) *out = a;
  return r;
}

int SetupEvalNumber(const std::string& text, uint32_t* out, int radix) {
  std::string_view t = trimmed(text);
  if (t.empty()) return 6;
  std::string s(t);
  uint32_t v = 0;
  const int r = quietly([&] { return exprEvalWithRadix(s.c_str(), &v, radix); });
  if (r == 0) *out = v;
  return r;
}

std::string SetupFormatAddress(uint32_t offset) {
  char buffer[96] = "";
  if (!numFormatLong(buffer, &offset, 16, 1)) return std::string();
  return buffer;
}

std::string SetupFormatNumber(uint32_t value) {
  char buffer[96] = "";
  if (!numFormatLong(buffer, &value, 0, 1)) return std::string();
  return buffer;
}

bool SetupTokens(std::string_view text, std::vector<std::string>* out, size_t max, size_t maxLength) {
  out->clear();
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) return true;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (out->size() == max || i - start > maxLength) return false;
    out->emplace_back(text.substr(start, i - start));
  }
}

bool SetupParseDecimal(std::string_view text, uint32_t* out) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  if (negative && v > 0x80000000ull) return false;
  *out = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
  return true;
}

bool SetupParseHex(std::string_view text, uint32_t* out) {
  text = trimmed(text);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty() || text.size() > 8) return false;
  uint32_t v = 0;
  for (char c : text) {
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    v = v * 16 + d;
  }
  *out = v;
  return true;
}

std::vector<std::string> SetupSplitFields(std::string_view text, size_t max) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (fields.size() + 1 < max) {
    std::string field;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      // Up to the next comma (anything after the closing quote is dropped).
      size_t comma = text.find(',', i);
      fields.push_back(std::move(field));
      if (comma == std::string_view::npos) return fields;
      i = comma + 1;
      continue;
    }
    size_t comma = text.find(',', i);
    if (comma == std::string_view::npos) {
      fields.emplace_back(text.substr(i));
      return fields;
    }
    fields.emplace_back(text.substr(i, comma - i));
    i = comma + 1;
  }
  fields.emplace_back(i <= text.size() ? text.substr(i) : std::string_view());
  return fields;
}

std::string SetupQuoteField(const std::string& text) {
  if (text.find(',') == std::string::npos && (text.empty() || text[0] != '"')) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool SetupSameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string SetupProjectDir() {
  char buffer[1024] = "";
  if (ManWrap().YciManDLLGetProjectDir(buffer, sizeof buffer) <= 0) return std::string();
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}
