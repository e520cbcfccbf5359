// The fake engine: integer expressions (numbers in the engine's syntax and
// default radix, character constants, symbols, registers, C operators) on
// a sparse memory.
#include <cctype>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/numbers.h"
#include "cmdlang_fakes.h"

namespace {

// Evaluates expression text for the language and answers its symbol, register and memory queries
// from plain containers. FakeEngine::evaluate runs a Parser over the text; the other eval methods
// call it and convert its 64-bit result. In the Parser, expr handles binary operators by
// precedence and calls primary, which counts nesting and passes on to unary for operands, brackets
// and prefix operators. The parser reads the engine's symbols and registers through a reference,
// so the engine must outlive it. Errors collect in err and are pushed once, at the end of
// evaluate.
struct Parser {
  FakeEngine& e;
  const char* p;
  int err = 0;
  int depth = 0;  // nesting of brackets and unary operators

  void blanks() {
    while (*p == ' ' || *p == '\t') ++p;
  }
  // Skips blanks even when op does not match; otherwise p moves only on a match.
  bool eat(const char* op) {
    blanks();
    size_t n = std::strlen(op);
    if (std::strncmp(p, op, n)) return false;
    // Do not take '<' of "<<", '&' of "&&" and the like.
    if (n == 1 && (op[0] == '<' || op[0] == '>' || op[0] == '&' || op[0] == '|' || op[0] == '=' || op[0] == '!') &&
        (p[1] == op[0] || p[1] == '='))
      return false;
    p += n;
    return true;
  }
  int64_t fail(int code) {
    // The first error wins. The parse goes on with 0 as the value, and evaluate discards the
    // result.
    if (!err) err = code;
    return 0;
  }
  // A nesting past the engine's depth is its nesting error, not a deep
  // recursion.
  int64_t primary() {
    // Counts nesting, not length: "((1))" uses three levels, while the operands of "1+1+1" each
    // return to the same level.
    if (++depth > kMaxDepth) return fail(11);
    const int64_t v = unary();
    --depth;
    return v;
  }
  static constexpr int kMaxDepth = 200;
  int64_t unary() {
    blanks();
    unsigned char c = (unsigned char)*p;
    if (eat("(")) {
      int64_t v = expr(0);
      if (!eat(")")) return fail(3);
      return v;
    }
    if (eat("-")) return (int64_t)(0 - (uint64_t)primary());
    if (eat("~")) return ~primary();
    if (eat("!")) return !primary();
    if (eat("+")) return primary();
    if (c == '\'') {
      // Testing p[1] first keeps p[2] from being read past the end of the text.
      if (!p[1] || p[2] != '\'') return fail(7);
      int64_t v = (unsigned char)p[1];
      p += 3;
      return v;
    }
    const char* s = p;
    // strchr also finds the terminating NUL, so c is tested to keep the end of the text from
    // counting as a prefix.
    bool prefixed = std::strchr("BQDHFbqdhf", c) && c && p[1] == '\'';
    if (prefixed) p += 2;
    if (std::isalnum(c) || c == '_') {
      if (!prefixed) ++p;
      while (std::isalnum((unsigned char)*p) || *p == '_') ++p;
      std::string tok(s, p);
      // Names are tried before numbers, so in radix 16 a symbol ABC hides the number ABC. A
      // leading digit or a radix prefix skips the name lookup.
      if (!prefixed && !std::isdigit(c)) {
        auto sym = e.symbols.find(tok);
        if (sym != e.symbols.end()) return sym->second;
        int r = e.findRegister(tok.c_str());
        if (r >= 0) return e.registers[r].second;
      }
      I64Value v{};
      if (numParseInRadix(tok.c_str(), &v, numGetDefaultRadix()) == 0)
        return (int64_t)(((uint64_t)v.high << 32) | v.low);
      // Text that began as a number is a malformed number (6); anything else is an unknown name
      // (17).
      return fail(std::isdigit(c) || prefixed ? 6 : 17);
    }
    return fail(7);
  }
  static int prec(const std::string& op) {
    static const std::pair<const char*, int> k[] = {
        {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<=", 7}, {">=", 7},
        {"<", 7},  {">", 7},  {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
    for (auto& x : k)
      if (op == x.first) return x.second;
    return 0;
  }
  // Does not consume the operator. The two-character ones come first in the list, or "<<" would be
  // read as "<".
  std::string peekOp() {
    blanks();
    static const char* ops[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "|", "^", "&",
                                "<",  ">",  "+",  "-",  "*",  "/",  "%"};
    for (const char* o : ops)
      if (std::strncmp(p, o, std::strlen(o)) == 0) return o;
    return "";
  }
  // Parses operators that bind at least as tightly as minPrec. For "2+3*4", "+" has 9, so the
  // right side is parsed with 10, takes "*" and gives 12, then 14.
  int64_t expr(int minPrec) {
    int64_t l = primary();
    for (;;) {
      std::string op = peekOp();
      int pr = op.empty() ? 0 : prec(op);
      if (!pr || pr <= minPrec - 1 || pr < minPrec) break;
      p += op.size();
      // The limit pr + 1 makes equal operators group to the left: "8-3-2" is 3. The right side is
      // always evaluated, so "0 && 1/0" still fails with 8.
      int64_t r = expr(pr + 1);
      if (op == "||") l = l || r;
      else if (op == "&&") l = l && r;
      else if (op == "|") l |= r;
      else if (op == "^") l ^= r;
      else if (op == "&") l &= r;
      else if (op == "==") l = l == r;
      else if (op == "!=") l = l != r;
      else if (op == "<=") l = l <= r;
      else if (op == ">=") l = l >= r;
      else if (op == "<") l = l < r;
      else if (op == ">") l = l > r;
      // 64-bit arithmetic wraps; a shift by 64 or more (or by a negative
      // count) leaves no bits.
      else if (op == "<<") l = r < 0 || r > 63 ? 0 : (int64_t)((uint64_t)l << r);
      else if (op == ">>") l = r < 0 || r > 63 ? 0 : (int64_t)((uint64_t)l >> r);
      else if (op == "+") l = (int64_t)((uint64_t)l + (uint64_t)r);
      else if (op == "-") l = (int64_t)((uint64_t)l - (uint64_t)r);
      else if (op == "*") l = (int64_t)((uint64_t)l * (uint64_t)r);
      else if (op == "/" || op == "%") {
        if (!r) return fail(8);
        // The lowest 64-bit value divided by -1 overflows, so the quotient is an unsigned negation
        // and the remainder is 0.
        if (r == -1) l = op == "/" ? (int64_t)(0 - (uint64_t)l) : 0;
        else l = op == "/" ? l / r : l % r;
      }
    }
    return l;
  }
};

}  // namespace

FakeEngine::FakeEngine() {
  // findRegister returns positions in this list, so the order sets the ids: R0 to R15 are followed
  // by TBR, PC and PS. Reordering changes the ids that parsed commands carry.
  for (int i = 0; i < 16; ++i) registers.emplace_back("R" + std::to_string(i), 0);
  registers.emplace_back("TBR", 0);
  registers.emplace_back("PC", 0);
  registers.emplace_back("PS", 0);
}

void FakeEngine::poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) memory[address++] = b;
}

int FakeEngine::evaluate(const char* text, int64_t* out) {
  Parser ps{*this, text};
  ps.blanks();
  if (!*ps.p) return dbgSetError(7);
  int64_t v = ps.expr(1);
  ps.blanks();
  // Text left after a complete expression is an error, as in "1 2"; an earlier error takes
  // precedence over it.
  if (!ps.err && *ps.p) ps.err = *ps.p == '"' ? 273 : 3;
  // On failure the output is left unwritten, and the callers return before converting.
  if (ps.err) return dbgSetError((uint16_t)ps.err);
  *out = v;
  return 0;
}

int FakeEngine::evalLocation(const char* text, TargetAddress* out) {
  int64_t v = 0;
  // Only the low 32 bits become the address, so -1 gives 0xFFFFFFFF.
  if (evaluate(text, &v)) return -1;
  *out = TargetAddress{(uint32_t)v, 0, 0};
  return 0;
}

int FakeEngine::evalU32(const char* text, uint32_t* out) {
  int64_t v = 0;
  if (evaluate(text, &v)) return -1;
  *out = (uint32_t)v;
  return 0;
}

int FakeEngine::evalText(const char* text, ExprValue* out) {
  int64_t v = 0;
  if (evaluate(text, &v)) return -1;
  *out = ExprValue{};
  out->kind = EXPR_KIND_INTEGER;
  out->isSigned = 1;
  // Four bytes when the value fits as signed or unsigned 32 bits: -1 and 0xFFFFFFFF give 4,
  // 0x100000000 gives 8.
  out->size = (v >= INT32_MIN && v <= (int64_t)UINT32_MAX) ? 4 : 8;
  out->value.integer = I64Make((uint32_t)((uint64_t)v >> 32), (uint32_t)v);
  return 0;
}

int FakeEngine::evalI64(const char* text, I64Value* out) {
  int64_t v = 0;
  if (evaluate(text, &v)) return -1;
  *out = I64Make((uint32_t)((uint64_t)v >> 32), (uint32_t)v);
  return 0;
}

// Marks a symbol with 1 and its address, a register with 2 and its id. Plain names only: an
// expression such as "a+1" is not evaluated.
int FakeEngine::parseItem(const char* text, uint32_t item[14], TargetAddress* location) {
  std::string t = text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The array parameter is really a pointer, so the 14 words are spelled out instead of using
  // sizeof item.
  std::memset(item, 0, 14 * sizeof(uint32_t));
  auto sym = symbols.find(t);
  if (sym != symbols.end()) {
    item[0] = 1;
    item[1] = sym->second;
    *location = TargetAddress{sym->second, 0, 0};
    return 0;
  }
  int r = findRegister(t.c_str());
  if (r >= 0) {
    item[0] = 2;
    item[1] = (uint32_t)r;
    *location = TargetAddress{0, 0, 0};
    return 0;
  }
  return dbgSetError(17);
}

// parseItem stores only numbers in the item, so there is nothing to release.
void FakeEngine::freeItem(uint32_t*) {}

int FakeEngine::itemQuery(const char* text, uint32_t* out) {
  // A size set in symbolSizes wins, even for a name missing from symbols; other known symbols
  // count as 4.
  auto s = symbolSizes.find(text);
  if (s != symbolSizes.end()) {
    *out = s->second;
    return 0;
  }
  if (symbols.count(text)) {
    *out = 4;
    return 0;
  }
  return dbgSetError(17);
}

int FakeEngine::findRegister(const char* name) {
  for (size_t i = 0; i < registers.size(); ++i)
    if (strcasecmp(registers[i].first.c_str(), name) == 0) return (int)i;
  return -1;
}

int FakeEngine::readMemory(const TargetAddress* address, uint32_t size, uint8_t* out) {
  for (uint32_t i = 0; i < size; ++i) {
    auto m = memory.find(address->offset + i);
    // Bytes that were never poked read as 0, so a read does not fail or add entries to the memory.
    out[i] = m == memory.end() ? 0 : m->second;
  }
  return 0;
}

// Matches the exact address only: one byte past a symbol is error 17. If several symbols share the
// address, the first in the container's order is used.
int FakeEngine::symbolName(const TargetAddress* address, char* out, size_t size) {
  for (auto& s : symbols)
    if (s.second == address->offset) {
      std::snprintf(out, size, "%s", s.first.c_str());
      return 0;
    }
  return dbgSetError(17);
}
