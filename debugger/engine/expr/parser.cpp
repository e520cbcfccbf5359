// The expression parser: an operator-precedence parser over an operand
// stack and an operator stack (256 entries each). Operands come from the
// scanners; every reduction is evaluated at once by the operators, so
// parsing and evaluation are one pass. One expression at a time.
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/text.h"
#include "expr/expr.h"

namespace {

// Limits each stack separately; going past it gives EXPR_ERR_NESTING.
constexpr int kStackSize = 256;

// The driver compares the stacked operator's inStack with the new one's incoming: lower pushes,
// higher reduces, and equal marks a matching bracket or the end.
struct Precedence {
  uint8_t inStack, incoming;
};

// In-stack and incoming precedence by token code.
constexpr Precedence precedenceOf(uint32_t code) {
  // An opening bracket comes in at 30, above almost everything, yet holds only 0 once stacked, so
  // nothing beneath it is reduced until its partner arrives.
  if (code == TOK_OPEN || code == TOK_OPEN_INDEX) return {0, 30};
  if (code == TOK_ARROW || code == TOK_DOT) return {31, 30};
  // Incoming above in-stack makes prefix operators nest to the right, as in !~x. Binary operators
  // have it the other way round: in a - b - c the second minus, at 22, meets 23 and reduces a - b
  // first.
  if ((code >= TOK_NOT && code <= TOK_SIZEOF) || code == TOK_AT || code == TOK_PF0 || code == TOK_PF1) return {29, 30};
  if (code == TOK_DOT_STAR || code == TOK_ARROW_STAR) return {27, 26};
  if (code >= TOK_MUL && code <= TOK_REM) return {25, 24};
  if (code == TOK_ADD || code == TOK_SUB) return {23, 22};
  if (code == TOK_SHL || code == TOK_SHR) return {21, 20};
  if (code >= TOK_LT && code <= TOK_GE) return {19, 18};
  if (code == TOK_EQ || code == TOK_NE) return {17, 16};
  if (code == TOK_AND) return {15, 14};
  if (code == TOK_XOR) return {13, 12};
  if (code == TOK_OR) return {11, 10};
  if (code == TOK_LOGICAL_AND) return {9, 8};
  if (code == TOK_LOGICAL_OR) return {7, 6};
  if (code == TOK_QUESTION) return {5, 6};
  if (code == TOK_COLON) return {5, 4};
  if (code >= TOK_ASSIGN && code <= TOK_ASSIGN_LAST) return {3, 4};
  // Closing brackets and the end token come in at 0, which forces every operator back to the
  // opening bracket or the bottom entry to reduce.
  return {0, 0};
}

struct OperatorText {
  const char* text;
  uint32_t code;
};
// The operator scanner's table; the longest entry that begins the text
// wins. "+", "-", "*", "&", "++" and "--" carry their unary or prefix code
// and change by context.
constexpr OperatorText kOperators[] = {
    {"(", TOK_OPEN},       {")", TOK_CLOSE},        {"[", TOK_OPEN_INDEX}, {"]", TOK_CLOSE_INDEX},
    {"->", TOK_ARROW},     {".", TOK_DOT},          {"!", TOK_NOT},        {"~", TOK_COMPLEMENT},
    {"++", TOK_PRE_INC},   {"--", TOK_PRE_DEC},     {"+", TOK_PLUS},       {"-", TOK_NEGATE},
    {"*", TOK_DEREF},      {"&", TOK_ADDRESS},      {"sizeof", TOK_SIZEOF}, {".*", TOK_DOT_STAR},
    {"->*", TOK_ARROW_STAR}, {"/", TOK_DIV},        {"%", TOK_REM},        {"<<", TOK_SHL},
    {">>", TOK_SHR},       {"<", TOK_LT},           {"<=", TOK_LE},        {">", TOK_GT},
    {">=", TOK_GE},        {"==", TOK_EQ},          {"!=", TOK_NE},        {"^", TOK_XOR},
    {"|", TOK_OR},         {"&&", TOK_LOGICAL_AND}, {"||", TOK_LOGICAL_OR}, {"?", TOK_QUESTION},
    {":", TOK_COLON},      {"=", 49},               {"+=", 50},            {"-=", 51},
    {"*=", 52},            {"/=", 53},              {"%=", 54},            {"&=", 55},
    {"^=", 56},            {"|=", 57},              {"<<=", 58},           {">>=", 59},
    {",", TOK_COMMA},      {"@", TOK_AT},           {"PF0:", TOK_PF0},     {"PF1:", TOK_PF1},
};

struct Parser {
  const char* pos = nullptr;
  // Kind of the last token accepted. It tells unary from binary operators and is passed to the
  // scanners; TOK_END also stands for the start of the text.
  uint32_t last = TOK_END;
  ExprOperand operands[kStackSize];
  int operandCount = 0;
  uint32_t operators[kStackSize];
  int operatorCount = 0;
  ExprOperand token;
  // Set while token owns texts that are not yet on the operand stack; it decides whether cleanup
  // frees them.
  bool haveToken = false;
};
// A parse started while another is running would reset both stacks under it, so a scanner must not
// call back into exprParseItem.
Parser g_parser;

bool isOperandKind(uint32_t k) { return k >= TOK_TYPE && k <= TOK_LINE; }

void clearToken() {
  if (g_parser.haveToken) exprFreeOperand(g_parser.token);
  g_parser.haveToken = false;
}

// The operator count goes back to 1, not 0, because entry 0 is the bottom marker that drive reads
// without a check.
void freeAll() {
  clearToken();
  for (int i = 0; i < g_parser.operandCount; ++i) exprFreeOperand(g_parser.operands[i]);
  g_parser.operandCount = 0;
  g_parser.operatorCount = 1;
}

// After an operand or a closing bracket an operator is binary: the minus in a-1 subtracts, while
// the one in -1 or (-1 negates.
bool isBinaryContext(uint32_t last) {
  return (last >= TOK_SYMBOL && last <= TOK_LINE) || last == TOK_CLOSE || last == TOK_CLOSE_INDEX;
}

// The operator at the text; 0 with the code, or -1 with an error pushed,
// or 1 when nothing matched.
// The entries of kOperators by their first character, as bit sets in
// table order.
static_assert(std::size(kOperators) <= 64);
// Bit i stands for kOperators[i], so the table must fit 64 entries. For '<' the set holds the
// entries "<<", "<", "<=" and "<<=".
constexpr auto kOperatorsByFirst = [] {
  std::array<uint64_t, 128> sets{};
  for (size_t i = 0; i < std::size(kOperators); ++i)
    sets[static_cast<unsigned char>(kOperators[i].text[0])] |= uint64_t{1} << i;
  return sets;
}();

int scanOperator(const char** p, uint32_t* code) {
  size_t best = 0;
  uint32_t found = 0;
  const unsigned char first = static_cast<unsigned char>(**p);
  // Each round clears the lowest set bit. Bytes from 128 up have no set and would index past the
  // table.
  for (uint64_t set = first < 128 ? kOperatorsByFirst[first] : 0; set; set &= set - 1) {
    const OperatorText& o = kOperators[std::countr_zero(set)];
    const size_t n = std::char_traits<char>::length(o.text);
    // Requiring a longer match makes "->*" win over "->" and "-" whatever their order in the
    // table.
    if (n > best && std::strncmp(*p, o.text, n) == 0) {
      best = n;
      found = o.code;
    }
  }
  if (best == 0) return 1;
  if (found == TOK_COMMA) return dbgSetError(EXPR_ERR_OPERATOR);
  const uint32_t last = g_parser.last;
  // Relies on each postfix code being the prefix code plus one.
  if ((found == TOK_PRE_INC || found == TOK_PRE_DEC) && (last == TOK_SYMBOL || last == TOK_REGISTER)) ++found;
  if (isBinaryContext(last)) {
    switch (found) {
      case TOK_PLUS: found = TOK_ADD; break;
      case TOK_NEGATE: found = TOK_SUB; break;
      case TOK_DEREF: found = TOK_MUL; break;
      case TOK_ADDRESS: found = TOK_AND; break;
      default: break;
    }
  }
  *p += best;
  *code = found;
  return 0;
}

// A character may be listed only if no operand scanner can begin with it, since readToken then
// skips them all. The terminating zero is added by hand because the loop stops there.
constexpr auto kStartsNoOperand = [] {
  std::array<bool, 256> set{};
  for (const char* c = "+-*&|^~!<>=?,[]()"; *c; ++c) set[static_cast<unsigned char>(*c)] = true;
  set[0] = true;
  return set;
}();

// Reads the next token into g_parser.token: 0, or the pushed error's result.
int readToken() {
  Parser& ps = g_parser;
  ps.pos = txtSkipBlanks(ps.pos);
  ExprOperand& t = ps.token;
  std::memset(&t, 0, sizeof t);
  using Scanner = int (*)(const char**, uint32_t, ExprOperand*);
  // The order is the priority: the first scanner to accept the text wins, so a type name is tried
  // before an identifier.
  constexpr Scanner kScanners[] = {exprScanLineAddress, exprScanTypeName, exprScanIdentifier, exprScanNumber,
                                   exprScanRegister};
  // The end of the text and the operator characters that begin no operand
  // (every scanner passes them over) go straight to the operator table.
  const bool noOperand = kStartsNoOperand[static_cast<unsigned char>(*ps.pos)];
  for (Scanner scan : kScanners) {
    if (noOperand) break;
    // Each scanner advances its own copy, so one that declines leaves the position for the next.
    const char* p = ps.pos;
    const int r = scan(&p, ps.last, &t);
    // haveToken is not set yet, so freeAll would miss texts a failing scanner had already stored;
    // they are freed here.
    if (r < 0) {
      exprFreeOperand(t);
      return -1;
    }
    if (r > 0) {
      ps.pos = p;
      ps.haveToken = true;
      return 0;
    }
  }
  const char c = *ps.pos;
  if (c == '\0' || c == ';' || c == '#') {
    t.tokenKind = TOK_END;
    return 0;
  }
  uint32_t code = 0;
  const char* p = ps.pos;
  const int r = scanOperator(&p, &code);
  if (r < 0) return r;
  if (r > 0) return dbgSetError(EXPR_ERR_OPERAND);
  if (code == TOK_COMPLEMENT && *p && *p != ' ' && *p != '\t') {
    // A destructor name: after a member operator always, elsewhere only
    // when the symbol exists.
    const char* q = ps.pos;
    ExprOperand name{};
    const int d = exprScanDestructor(&q, ps.last, &name);
    if (d < 0) return -1;
    if (d > 0) {
      ps.pos = q;
      t = name;
      ps.haveToken = true;
      return 0;
    }
  }
  ps.pos = p;
  // A closing parenthesis right after a type turns the pair into a cast operator. For (int)x the
  // "(" is taken off and TOK_CAST goes on in its place, with the type waiting below x. As the last
  // token is then a cast, the minus in (int)-5 is unary. After sizeof the parentheses stay
  // ordinary.
  if (code == TOK_CLOSE && ps.last == TOK_TYPE && ps.operatorCount >= 2 &&
      ps.operators[ps.operatorCount - 1] == TOK_OPEN && exprParserOperatorBelowTop() != TOK_SIZEOF) {
    --ps.operatorCount;
    code = TOK_CAST;
  }
  t.tokenKind = code;
  return 0;
}

int reduce(uint32_t op) { return exprReduce(op, g_parser.operands, &g_parser.operandCount); }

// Runs the driver to the end token: 0, or the error's result.
int drive() {
  Parser& ps = g_parser;
  bool needToken = true;
  for (;;) {
    if (needToken) {
      if (int rc = readToken()) return rc;
    }
    needToken = true;
    const uint32_t k = ps.token.tokenKind;
    if (isOperandKind(k)) {
      // On overflow haveToken is still set, so cleanup frees the token; after the push its texts
      // belong to the stack and the flag is cleared.
      if (ps.operandCount >= kStackSize) return dbgSetError(EXPR_ERR_NESTING);
      ps.operands[ps.operandCount++] = ps.token;
      ps.haveToken = false;
      ps.last = k;
      continue;
    }
    ps.haveToken = false;
    // Tested once per operator, because the loop below takes entries off before it pushes its
    // single one.
    if (ps.operatorCount >= kStackSize) return dbgSetError(EXPR_ERR_NESTING);
    for (;;) {
      const uint32_t top = ps.operators[ps.operatorCount - 1];
      const int a = precedenceOf(top).inStack, b = precedenceOf(k).incoming;
      if (a < b) {
        ps.operators[ps.operatorCount++] = k;
        break;
      }
      if (a > b) {
        // In (2+3)*4 the ")" meets the "+" at 23 against 0: the sum is reduced to 5, the "(" is
        // then on top at 0, and the pair cancels.
        --ps.operatorCount;
        if (int rc = reduce(top)) return rc;
        continue;
      }
      if (k == TOK_CLOSE) {
        if (top != TOK_OPEN) return dbgSetError(EXPR_ERR_OPERAND);
        --ps.operatorCount;
        break;
      }
      // Unlike a parenthesis, the closing bracket does work of its own: it applies the index to
      // the two top operands.
      if (k == TOK_CLOSE_INDEX) {
        if (top != TOK_OPEN_INDEX) return dbgSetError(EXPR_ERR_OPERAND);
        if (int rc = reduce(TOK_CLOSE_INDEX)) return rc;
        --ps.operatorCount;
        break;
      }
      // The end also ties with an unclosed bracket; parseItem catches that by its check of the
      // operator count.
      if (k == TOK_END) return 0;
      return dbgSetError(EXPR_ERR_OPERAND);
    }
    ps.last = k;
  }
}

}  // namespace

// Returns 0 both when too few operators are stacked and when the bottom marker is the one below.
uint32_t exprParserOperatorBelowTop() {
  return g_parser.operatorCount >= 2 ? g_parser.operators[g_parser.operatorCount - 2] : 0;
}

// The negation is then never evaluated, so the caller must have accounted for the sign itself;
// otherwise -5 would come out as 5.
void exprParserDropUnaryMinus() {
  if (g_parser.operatorCount > 1 && g_parser.operators[g_parser.operatorCount - 1] == TOK_NEGATE)
    --g_parser.operatorCount;
}

// Takes over the operand's texts in every case: freed on failure, owned by the stack on success.
// Both stacks are checked before either is pushed, which keeps them in step. The arrow waits for
// the member name, which must arrive as the next operand.
int exprParserPushThisArrow(ExprOperand* thisOperand) {
  Parser& ps = g_parser;
  if (ps.operandCount >= kStackSize || ps.operatorCount >= kStackSize) {
    exprFreeOperand(*thisOperand);
    return dbgSetError(EXPR_ERR_NESTING);
  }
  ps.operands[ps.operandCount++] = *thisOperand;
  ps.operators[ps.operatorCount++] = TOK_ARROW;
  ps.last = TOK_ARROW;
  return 0;
}

void exprFreeOperand(ExprOperand& o) { exprFreeName(&o.typeInfo.name); }

namespace {

// The parse of an item; with typeStorage the item keeps no text and its
// type cursor goes to that storage instead of the heap.
int parseItem(const char* text, ExprItem* item, ExprTypeInfo* typeStorage) {
  // Whatever the item held before is overwritten without being freed.
  std::memset(item, 0, sizeof *item);
  Parser& ps = g_parser;
  ps.operandCount = 0;
  // The bottom marker ties with the end token at precedence 0 and is not popped, which ends the
  // reductions.
  ps.operators[0] = 0;
  ps.operatorCount = 1;
  ps.haveToken = false;
  ps.last = TOK_END;
  ps.pos = text;
  if (int rc = drive()) {
    freeAll();
    return rc;
  }
  // Rejects what drive lets through: "1 2" leaves two operands, "(1" leaves an open parenthesis,
  // and empty text leaves no operand.
  if (ps.operatorCount != 1 || ps.operandCount != 1) {
    freeAll();
    return dbgSetError(EXPR_ERR_OPERAND);
  }
  ExprOperand& o = ps.operands[0];
  // A nonzero state means the item is a location whose value has not been read yet.
  item->state = o.pending;
  item->isAddress = o.isAddress;
  item->location = o.location;
  item->value = o.value;
  // The operand's flag is the current one: after a dereference or index the signedness is updated
  // there and not in the value.
  item->value.isSigned = o.isSigned;
  if (!typeStorage) {
    // The position stops at the end character, so for "x + 1; y" the item keeps the five
    // characters "x + 1".
    const size_t consumed = static_cast<size_t>(ps.pos - text);
    item->text = static_cast<char*>(std::malloc(consumed + 1));
    if (!item->text) {
      freeAll();
      return dbgSetError(DBG_ERR_MEMORY);
    }
    std::memcpy(item->text, text, consumed);
    item->text[consumed] = '\0';
  }
  if (o.tokenKind == TOK_SYMBOL) {
    item->typeInfo = typeStorage ? typeStorage : static_cast<ExprTypeInfo*>(std::malloc(sizeof(ExprTypeInfo)));
    if (!item->typeInfo) {
      exprFreeItem(item);
      freeAll();
      return dbgSetError(DBG_ERR_MEMORY);
    }
    *item->typeInfo = o.typeInfo;
    // The operand's texts pass to the item.
    std::memset(&o.typeInfo.name, 0, sizeof o.typeInfo.name);
  }
  // Must follow the clearing of the operand's name, or the item would be left with freed texts.
  freeAll();
  return 0;
}

}  // namespace

// A successful item owns its text and type information and is released with exprFreeItem.
int exprParseItem(const char* text, ExprItem* item) { return parseItem(text, item, nullptr); }

// The storage must outlive the item. Its name texts are still on the heap and need exprFreeName;
// exprFreeItem would try to free the storage too. For a result that is not a symbol, typeInfo
// stays null and the storage is untouched.
int exprParseItemInPlace(const char* text, ExprItem* item, ExprTypeInfo* typeStorage) {
  return parseItem(text, item, typeStorage);
}
