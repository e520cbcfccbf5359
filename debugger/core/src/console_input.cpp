// The input terminal's pending text and value queue.
#include "kzdbg/console_input.h"

#include "kzdbg/cmdlang.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/value_field.h"

namespace {

constexpr uint16_t kErrMissingParameter = 5;
constexpr size_t kFieldMax = 2048;  // characters the binary field reads

std::string g_text;
std::deque<uint32_t> g_values;

}  // namespace

// Text and values are separate queues: an entry feeds both, and reading from one leaves the other
// as it is.
void ConsoleInputAppend(const ConsoleEntry& entry) {
  g_text += entry.ascii;
  g_values.insert(g_values.end(), entry.values.begin(), entry.values.end());
}

// Returns 0 and leaves the value untouched when the queue asked for is empty.
int ConsoleInputNextItem(bool binary, uint32_t* value) {
  if (binary) {
    if (g_values.empty()) return 0;
    *value = g_values.front();
    g_values.pop_front();
    return 1;
  }
  if (g_text.empty()) return 0;
  char c = 0;
  // One item may take several characters of text; the returned pointer tells how many to remove.
  const char* next = cmdDecodeChar(g_text.c_str(), &c);
  if (next) {
    *value = static_cast<unsigned char>(c);
    g_text.erase(0, static_cast<size_t>(next - g_text.c_str()));
  } else {
    *value = 255;
    // Text that cannot be decoded yields 255 and loses one character, so the next read moves on.
    g_text.erase(0, 1);
  }
  return 1;
}

const std::string& ConsolePendingText() { return g_text; }
const std::deque<uint32_t>& ConsolePendingValues() { return g_values; }

std::string ConsolePendingValuesText() {
  return ConsoleValuesText(std::vector<uint32_t>(g_values.begin(), g_values.end()));
}

void ConsoleInputClear() {
  g_text.clear();
  g_values.clear();
}

int ConsoleParseValues(const std::string& text, std::vector<uint32_t>* values) {
  values->clear();
  const std::string field = text.substr(0, kFieldMax);
  // A field of nothing but spaces counts as missing.
  if (field.find_first_not_of(' ') == std::string::npos) {
    ErrorPush(kErrMissingParameter);
    return kErrMissingParameter;
  }
  CExprValueList list;
  list.header.ExprValueSetSize(4);
  // On a parse error the caller's list stays empty, as it was cleared at the start.
  if (const int r = list.ValueListParse(field.c_str())) return r;
  *values = list.ValueListGetWords();
  return 0;
}

std::string ConsoleValuesText(const std::vector<uint32_t>& values) {
  CExprValueList list;
  // The same item size as in ConsoleParseValues, so both directions treat values as 4-byte items.
  list.header.ExprValueSetSize(4);
  list.ValueListSetWords(values.data(), values.size());
  return list.ValueListGetText();
}
