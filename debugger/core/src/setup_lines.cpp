// The list lines of the debug setup file as field tables over record
// words, and the symbol texts that follow their addresses.
#include "kzdbg/setup_lines.h"

#include <cinttypes>
#include <cstring>
#include <cstdio>
#include <vector>

#include "kzdbg/engine.h"
#include "kzdbg/setup_text.h"
#include "run/breaks.h"
#include "symbols/enumerate.h"
#include "symbols/lines.h"

namespace {

// A field: the record word and how it is written and read.
//   A address (its first word; reading clears the other two) "%08X"
//   X hex "%08X", x hex "%X", d decimal "%d"
//   L / l the low word of a 64-bit value at the word (status, low, high)
//   "%08X" / "%X"; reading gives status 0 and high word 0
struct Field {
  char kind;
  uint8_t word;
};

struct Form {
  std::vector<Field> fields;
  int symbols;  // symbol texts after the fields
  bool addressSymbol;
};

const Form& formOf(SetupLineForm f) {
  static const Form kForms[] = {
      /* CodeBreak */ {{{'A', 0}, {'d', 3}, {'d', 4}, {'d', 5}}, 1, true},
      /* CodeBreakStub */ {{{'A', 0}, {'d', 3}, {'d', 4}, {'d', 5}, {'d', 21}, {'d', 20}}, 1, true},
      /* DataBreak */
      {{{'A', 0}, {'d', 3}, {'d', 8}, {'d', 5}, {'d', 14}, {'d', 9}, {'l', 10}, {'l', 15}, {'d', 13}}, 1, true},
      /* DataBreakStub */
      {{{'A', 0}, {'d', 3}, {'d', 8}, {'d', 5}, {'d', 14}, {'d', 9}, {'l', 10}, {'l', 15}, {'d', 13}, {'d', 21},
        {'d', 20}},
       1,
       true},
      /* DataBreakPlain */ {{{'A', 0}, {'d', 3}, {'d', 8}, {'d', 5}}, 1, true},
      /* CodeEvent */ {{{'d', 1}, {'d', 2}, {'d', 3}, {'A', 5}, {'d', 4}, {'X', 8}, {'d', 25}}, 1, false},
      /* CodeEventStub */
      {{{'d', 1}, {'d', 2}, {'d', 3}, {'A', 5}, {'d', 4}, {'X', 8}, {'d', 25}, {'d', 38}, {'d', 37}}, 1, false},
      /* DataEvent */
      {{{'d', 1}, {'d', 2}, {'d', 3}, {'A', 5}, {'d', 4}, {'X', 8}, {'d', 9}, {'L', 11}, {'d', 10}, {'L', 14},
        {'d', 18}, {'d', 20}, {'d', 21}, {'d', 22}, {'X', 25}},
       1,
       false},
      /* DataEventStub */
      {{{'d', 1}, {'d', 2}, {'d', 3}, {'A', 5}, {'d', 4}, {'X', 8}, {'d', 9}, {'L', 11}, {'d', 10}, {'L', 14},
        {'d', 18}, {'d', 20}, {'d', 21}, {'d', 22}, {'X', 25}, {'d', 38}, {'d', 37}},
       1,
       false},
      /* WatchBreak */
      {{{'d', 0}, {'A', 1}, {'A', 4}, {'X', 7}, {'d', 8}, {'d', 9}, {'d', 10}, {'d', 11}, {'L', 12}, {'L', 15}},
       2,
       true},
      /* SeqLevelCode */ {{{'A', 3}, {'d', 0}, {'d', 2}}, 1, true},
      /* SeqLevelData */
      {{{'A', 3}, {'d', 0}, {'d', 2}, {'X', 6}, {'d', 7}, {'d', 8}, {'d', 9}, {'d', 10}, {'L', 11}, {'L', 14}},
       1,
       true},
      /* PerfEventCode */ {{{'A', 5}, {'d', 2}, {'d', 25}}, 1, true},
      /* PerfEventData */
      {{{'A', 5}, {'d', 2}, {'d', 25}, {'X', 8}, {'d', 22}, {'d', 21}, {'d', 17}, {'d', 18}, {'L', 11}, {'L', 14}},
       1,
       true},
      /* TriggerCode */ {{{'A', 4}, {'d', 0}, {'d', 2}, {'d', 3}}, 0, false},
      /* TriggerData */
      {{{'A', 4}, {'d', 0}, {'d', 2}, {'d', 3}, {'X', 7}, {'d', 8}, {'d', 9}, {'d', 10}, {'d', 11}, {'L', 12},
        {'L', 15}},
       0,
       false},
      /* MapArea */ {{{'A', 0}, {'X', 3}, {'d', 4}, {'d', 5}, {'d', 6}}, 0, false},
      /* RamPoint */ {{{'A', 0}, {'d', 3}, {'d', 4}}, 1, true},
      /* Condition0 */
      {{{'d', 0}, {'d', 1}, {'d', 2}, {'A', 3}, {'d', 6}, {'d', 7}, {'d', 8}, {'d', 9}, {'L', 10}, {'X', 13}}, 0, false},
      /* Condition1 */
      {{{'d', 0}, {'d', 1}, {'d', 2}, {'A', 3}, {'d', 6}, {'d', 7}, {'d', 8}, {'d', 9}, {'L', 10}, {'d', 13}, {'d', 14}},
       0,
       false},
  };
  return kForms[static_cast<int>(f)];
}

}  // namespace

bool SetupLineSymbolIsAddress(SetupLineForm form) { return formOf(form).addressSymbol; }

std::string SetupFormatLine(SetupLineForm form, const uint32_t* words, const std::string& symbol,
                            const std::string& symbol2) {
  const Form& f = formOf(form);
  std::string line;
  char text[24];
  for (const Field& field : f.fields) {
    const uint32_t v = field.kind == 'L' || field.kind == 'l' ? words[field.word + 1] : words[field.word];
    switch (field.kind) {
      case 'd': std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(v)); break;
      case 'x':
      case 'l': std::snprintf(text, sizeof text, "%" PRIX32, v); break;
      default: std::snprintf(text, sizeof text, "%08" PRIX32, v); break;
    }
    if (!line.empty()) line += ' ';
    line += text;
  }
  const std::string none = f.addressSymbol ? "?" : "";
  if (f.symbols >= 1) line += " " + (symbol.empty() ? none : symbol);
  if (f.symbols >= 2) line += " " + (symbol2.empty() ? none : symbol2);
  return line;
}

bool SetupParseLine(SetupLineForm form, const std::string& line, uint32_t* words, std::string* symbol,
                    std::string* symbol2) {
  const Form& f = formOf(form);
  std::vector<std::string> t;
  if (!SetupTokens(line, &t, f.fields.size() + static_cast<size_t>(f.symbols), 2048) || t.size() < f.fields.size())
    return false;
  std::vector<uint32_t> v(f.fields.size());
  for (size_t i = 0; i < f.fields.size(); ++i) {
    const char k = f.fields[i].kind;
    const bool ok = k == 'd' ? SetupParseDecimal(t[i], &v[i]) : SetupParseHex(t[i], &v[i]);
    if (!ok) return false;
  }
  for (size_t i = 0; i < f.fields.size(); ++i) {
    const Field& field = f.fields[i];
    switch (field.kind) {
      case 'A':
        words[field.word] = v[i];
        words[field.word + 1] = 0;
        words[field.word + 2] = 0;
        break;
      case 'L':
      case 'l':
        words[field.word] = 0;
        words[field.word + 1] = v[i];
        words[field.word + 2] = 0;
        break;
      default: words[field.word] = v[i];
    }
  }
  if (symbol) *symbol = t.size() > f.fields.size() ? t[f.fields.size()] : std::string();
  if (symbol2) *symbol2 = t.size() > f.fields.size() + 1 ? t[f.fields.size() + 1] : std::string();
  return true;
}

// ---- The break condition ------------------------------------------------------------------

void SetupConditionWords(const UbCondition& c, uint32_t w[16]) {
  const uint32_t words[16] = {static_cast<uint32_t>(c.number), static_cast<uint32_t>(c.linkedKind),
                              static_cast<uint32_t>(c.linkedNumber), c.address.offset, c.address.isBit,
                              c.address.bit, 0, c.kind, c.isRegister, c.sizeCode, c.value.status, c.value.low,
                              c.value.high, c.memory.offset, c.memory.isBit, c.memory.bit};
  std::memcpy(w, words, sizeof words);
}

void SetupConditionFromWords(const uint32_t w[16], UbCondition* c) {
  *c = UbCondition{};
  c->number = static_cast<int32_t>(w[0]);
  c->linkedKind = static_cast<int32_t>(w[1]);
  c->linkedNumber = static_cast<int32_t>(w[2]);
  c->address = TargetAddress{w[3], w[4], static_cast<uint16_t>(w[5])};
  c->kind = w[7];
  c->isRegister = w[8];
  c->sizeCode = w[9];
  c->value = I64Value{w[10], w[11], w[12]};
  c->memory = TargetAddress{w[13], w[14], static_cast<uint16_t>(w[15])};
}

// ---- Symbol texts ---------------------------------------------------------------------------

namespace {

bool evaluatesTo(const std::string& text, const TargetAddress& address) {
  TargetAddress a{};
  return SetupResolveSymbolText(text, &a) && a.offset == address.offset && a.isBit == address.isBit;
}

}  // namespace

std::string SetupSymbolText(const TargetAddress& address, bool addressForm) {
  char name[2048] = "";
  if (symAddressToName(&address, name, sizeof name) && name[0]) {
    const std::string n = name;
    if (n.find_first_of(" \t") == std::string::npos) {
      if (evaluatesTo(n, address)) return n;
      if (addressForm && evaluatesTo("&" + n, address)) return "&" + n;
    }
  }
  SourcePosition p{};
  if (symIsLineEntryAddress(&p, &address) && p.fileName && p.line) {
    const std::string s = std::string(p.fileName) + "$" + std::to_string(p.line);
    if (s.find_first_of(" \t\"") == std::string::npos && evaluatesTo(s, address)) return s;
  }
  return addressForm ? "?" : "";
}

bool SetupResolveSymbolText(const std::string& text, TargetAddress* address) {
  if (text.empty()) return false;
  std::string expression = text;
  const size_t dollar = text.rfind('$');
  if (dollar != std::string::npos && dollar > 0)
    expression = "\"" + text.substr(0, dollar) + "\"" + text.substr(dollar);
  TargetAddress a{};
  if (SetupEvalAddress(expression, &a) != 0) return false;
  *address = a;
  return true;
}
