// The input lexer and the operand parser: lines of the whole-input buffer,
// statement tokens, operand tokens, and operand trees built from them
// (registers, constants, symbols, memory references, register lists and
// constant expressions read by operator precedence).
#include <cctype>
#include <cstring>
#include <string>

#include "kzasmopt/asmopt.h"

namespace kzasmopt {
namespace {

// Input is cut in three stages: q_read_line takes a line from g_q.input and records it with its
// number for error messages, q_next_statement_token splits off blanks, labels and words, and
// q_make_operand_node turns an operand field into trees, one operand per call. The tokenizers take
// a cursor by reference and move it past the token they return, so a caller that looks ahead saves
// the cursor and puts it back. Tokens point into the source text, while text kept in operand nodes
// is copied. Each operand call also takes the separator behind its operand, which leaves the
// cursor ready for the next call. Malformed input ends in syntax or internal_error, not in an
// error result.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// ASCII classes (the locale's would cost a call per character).
bool is_alpha(char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_start(char c) { return is_alpha(c) || c == '_' || c == '.'; }
bool is_word_char(char c) { return is_alpha(c) || is_digit(c) || c == '_' || c == '.'; }
bool is_octal(char c) { return c >= '0' && c <= '7'; }
char up(char c) { return static_cast<unsigned char>(c - 'a') < 26 ? static_cast<char>(c - 0x20) : c; }

// Only p is folded to upper case, so word must be given in capitals. The lengths must agree too:
// "S" with n = 1 against "SP" passes the loop, but word[1] is 'P' and the result is false.
bool same_nocase(const char* p, uint32_t n, const char* word) {
  for (uint32_t i = 0; i < n; ++i)
    if (!word[i] || up(p[i]) != word[i]) return false;
  return word[n] == '\0';
}

// Callers rely on this not returning: several leave a variable unset or have no return value on
// the path that ends here.
[[noreturn]] void syntax(const char* what) { q_syntax_error(g_q.lineno, g_q.cur_line, what); }

// The register shape of a word: two letters AC FP SP PS RP or R and a digit;
// three letters MDH MDL SSP USP TBR or R and two digits.
bool register_shape(const char* p, uint32_t n) {
  // Only the shape is tested, not the range: R followed by any two digits passes, and
  // q_get_register_no checks the number.
  if (n == 2) {
    if (up(p[0]) == 'R' && is_digit(p[1])) return true;
    for (const char* w : {"AC", "FP", "SP", "PS", "RP"})
      if (same_nocase(p, 2, w)) return true;
    return false;
  }
  if (n == 3) {
    if (up(p[0]) == 'R' && is_digit(p[1]) && is_digit(p[2])) return true;
    for (const char* w : {"MDH", "MDL", "SSP", "USP", "TBR"})
      if (same_nocase(p, 3, w)) return true;
  }
  return false;
}

// p stands on the opening quote; the result is just past the closing one. An unclosed literal ends
// at the newline or at end, without taking the newline, so the field still ends there.
const char* scan_quoted(const char* p, const char* end, char quote) {
  ++p;
  while (p < end && *p != quote && *p != '\n') {
    // A backslash takes the next character with it, so \' does not close the literal. A newline is
    // not skipped this way, which keeps a literal from running into the next line.
    if (*p == '\\' && p + 1 < end && p[1] != '\n') ++p;
    ++p;
  }
  return p < end && *p == quote ? p + 1 : p;
}

}  // namespace

bool q_read_line() {
  const std::vector<char>& in = g_q.input;
  // At the end of the input the current line and line number stay as they were, so a later message
  // still names the last line.
  if (g_q.pos >= in.size()) return false;
  const char* start = in.data() + g_q.pos;
  const size_t left = in.size() - g_q.pos;
  const void* nl = std::memchr(start, '\n', left);
  // The newline counts as part of the line. A last line without one runs to the end of the buffer.
  const size_t n = nl ? static_cast<const char*>(nl) - start + 1 : left;
  // The line is a view into g_q.input, so the buffer must not be changed or moved while lines or
  // tokens from it are in use.
  g_q.cur_line = q_text{start, static_cast<uint32_t>(n)};
  g_q.pos += n;
  ++g_q.lineno;
  return true;
}

// word is written for Q_TK_WORD alone; for other token types it keeps its earlier contents. At the
// end of the text the cursor stays put, so repeated calls keep returning Q_TK_END.
int q_next_statement_token(q_cursor& c, q_token& t, std::string& word) {
  const char* p = c.p;
  t.p = p;
  if (p >= c.end) {
    t.n = 0;
    return t.type = Q_TK_END;
  }
  int type;
  if (is_blank(*p)) {
    while (p < c.end && is_blank(*p)) ++p;
    type = Q_TK_BLANKS;
  } else if (*p == '\n') {
    ++p;
    type = Q_TK_NEWLINE;
  } else if (*p == ';') {
    // The comment takes its newline with it, so no Q_TK_NEWLINE follows a commented line here. The
    // operand tokenizer differs: it leaves the newline to be read.
    const void* nl = std::memchr(p, '\n', c.end - p);
    p = nl ? static_cast<const char*>(nl) + 1 : c.end;
    type = Q_TK_COMMENT;
  } else {
    while (p < c.end && !is_blank(*p) && *p != '\n' && *p != ';') ++p;
    // Looking back is in range because the first character is neither blank, newline nor ';', so
    // the loop has moved at least once. Just the last character decides: "L1:" is a label with its
    // colon included, "a:b" is a word.
    if (p[-1] == ':') {
      type = Q_TK_LABEL;
    } else {
      type = Q_TK_WORD;
      // word receives the capitals for lookups, while t still shows the source spelling.
      word.assign(t.p, p - t.p);
      for (char& ch : word) ch = up(ch);
    }
  }
  t.n = static_cast<uint32_t>(p - t.p);
  c.p = p;
  return t.type = type;
}

int q_next_operand_token(q_cursor& c, q_token& t) {
  const char* p = c.p;
  const char* const end = c.end;
  t.p = p;
  int type;
  if (p >= end) {
    t.n = 0;
    return t.type = Q_TK_END;
  }
  const char ch = *p;
  switch (ch) {
    case '@': type = Q_TK_AT; ++p; break;
    case ',': type = Q_TK_COMMA; ++p; break;
    case '$': type = Q_TK_DOLLAR; ++p; break;
    case '=': type = Q_TK_EQUAL; ++p; break;
    case '#': type = Q_TK_HASH; ++p; break;
    case '(': type = Q_TK_LPAREN; ++p; break;
    case '[': type = Q_TK_LBRACKET; ++p; break;
    case '-': type = Q_TK_MINUS; ++p; break;
    case '+': type = Q_TK_PLUS; ++p; break;
    case ')': type = Q_TK_RPAREN; ++p; break;
    case ']': type = Q_TK_RBRACKET; ++p; break;
    case '\n': type = Q_TK_NEWLINE; ++p; break;
    case ';':
      type = Q_TK_COMMENT;
      while (p < end && *p != '\n') ++p;
      break;
    case '\'': type = Q_TK_CHAR; p = scan_quoted(p, end, '\''); break;
    case '"': type = Q_TK_STRING; p = scan_quoted(p, end, '"'); break;
    default:
      if (is_blank(ch)) {
        while (p < end && is_blank(*p)) ++p;
        type = Q_TK_BLANKS;
      } else if (is_digit(ch)) {
        // Numbers that start with 0 need three cases: 0x1F is hexadecimal, 017 is octal, and a 0
        // with no octal digit behind it is the decimal 0. In the last case the token is just that
        // one character, so 08 gives 0 and then 8.
        if (ch == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')) {
          p += 2;
          while (p < end && std::isxdigit(static_cast<unsigned char>(*p))) ++p;
          type = Q_TK_HEX;
        } else if (ch == '0') {
          ++p;
          if (p < end && is_octal(*p)) {
            while (p < end && is_octal(*p)) ++p;
            type = Q_TK_OCT;
          } else {
            type = Q_TK_DEC;
          }
        } else {
          while (p < end && is_digit(*p)) ++p;
          type = Q_TK_DEC;
        }
      } else if ((up(ch) == 'H' || up(ch) == 'Q') && p + 1 < end && p[1] == '\'') {
        // The prefixes H' and Q' are tested before words because both letters could also start a
        // word; the quote directly behind the letter decides. H'1F is one hexadecimal token, Q'17
        // one octal token.
        const bool hex = up(ch) == 'H';
        p += 2;
        while (p < end && (hex ? std::isxdigit(static_cast<unsigned char>(*p)) != 0 : is_octal(*p))) ++p;
        type = hex ? Q_TK_HEX : Q_TK_OCT;
      } else if (is_word_start(ch)) {
        while (p < end && is_word_char(*p)) ++p;
        const uint32_t n = static_cast<uint32_t>(p - t.p);
        // The colon is tested first, so even a register name such as R1: becomes a label. The
        // tests below compare the whole word, so HI is an operator but HI_x is an ordinary word.
        if (p < end && *p == ':') {
          ++p;
          type = Q_TK_LABEL;
        } else if (register_shape(t.p, n)) {
          type = Q_TK_REGISTER;
        } else if (same_nocase(t.p, n, "HI")) {
          type = Q_TK_HI;
        } else if (same_nocase(t.p, n, "LO")) {
          type = Q_TK_LO;
        } else if (same_nocase(t.p, n, "SIZEOF")) {
          type = Q_TK_SIZEOF;
        } else {
          type = Q_TK_WORD;
        }
      } else {
        syntax("illegal symbol syntax");
      }
  }
  t.n = static_cast<uint32_t>(p - t.p);
  c.p = p;
  return t.type = type;
}

// The base comes from the prefix again, not from the token type: 0x1F and H'1F give 31, 017 and
// Q'17 give 15. Reading stops at the first character that is no digit of the base, and a value too
// large for 32 bits wraps.
uint32_t q_number_value(const char* p, uint32_t n) {
  const char* end = p + n;
  uint32_t base = 10;
  if (n >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  } else if (n >= 2 && (up(p[0]) == 'H' || up(p[0]) == 'Q') && p[1] == '\'') {
    base = up(p[0]) == 'H' ? 16 : 8;
    p += 2;
  } else if (n >= 1 && p[0] == '0') {
    // The leading zero is not skipped since it adds nothing to the value; a lone 0 gives 0 in any
    // base.
    base = 8;
  }
  uint32_t v = 0;
  for (; p < end; ++p) {
    uint32_t d;
    if (is_digit(*p)) d = static_cast<uint32_t>(*p - '0');
    else if (std::isxdigit(static_cast<unsigned char>(*p))) d = static_cast<uint32_t>(up(*p) - 'A' + 10);
    else break;
    if (d >= base) break;
    v = v * base + d;
  }
  return v;
}

// The text must have passed register_shape, as the loop takes each character after the R for a
// digit. Numbers and names meet in one numbering: R13 and AC both give 13, R15 and SP both give
// 15, and R16 gives the same 16 as PS.
int q_get_register_no(const char* p, uint32_t n) {
  if (n >= 2 && up(p[0]) == 'R' && is_digit(p[1])) {
    int v = 0;
    for (uint32_t i = 1; i < n; ++i) v = v * 10 + (p[i] - '0');
    if (v > 22) internal_error("q_mkdag", "q_get_register_no", __LINE__, " illegal register name ");
    return v;
  }
  static const struct {
    const char* name;
    int number;
  } kNames[] = {{"AC", 13}, {"FP", 14}, {"SP", 15}, {"PS", 16}, {"RP", 17}, {"USP", 18},
                {"SSP", 19}, {"MDH", 20}, {"MDL", 21}, {"TBR", 22}};
  for (const auto& r : kNames)
    if (same_nocase(p, n, r.name)) return r.number;
  internal_error("q_mkdag", "q_get_register_no", __LINE__, " illegal register name ");
}

// Indexed by the numbers q_get_register_no returns, so the order here and the numbers in kNames
// must change together. Register 13 is spelled R13 here even when the source said AC.
const q_target_register q_register_table[24] = {
    {"R0", Q_RF_CHANGED},  {"R1", Q_RF_CHANGED},  {"R2", Q_RF_CHANGED},  {"R3", Q_RF_CHANGED},
    {"R4", Q_RF_CHANGED},  {"R5", Q_RF_CHANGED},  {"R6", Q_RF_CHANGED},  {"R7", Q_RF_CHANGED},
    {"R8", Q_RF_KEPT},     {"R9", Q_RF_KEPT},     {"R10", Q_RF_KEPT},    {"R11", Q_RF_KEPT},
    {"R12", Q_RF_CHANGED}, {"R13", Q_RF_CHANGED}, {"FP", Q_RF_CHANGED},  {"SP", Q_RF_CHANGED},
    {"PS", Q_RF_CHANGED},  {"RP", Q_RF_CHANGED},  {"USP", Q_RF_CHANGED}, {"SSP", Q_RF_CHANGED},
    {"MDH", Q_RF_CHANGED}, {"MDL", Q_RF_CHANGED}, {"TBR", Q_RF_CHANGED}, {"", Q_RF_CHANGED},
};

// A number out of range yields an empty string, never null, so the result can be used as text
// without a test.
const char* q_register_name(int number) {
  return number >= 0 && number < Q_NO_REGISTER ? q_register_table[number].name : "";
}

q_operand* q_new_operand(uint8_t kind, uint16_t flags) {
  q_operand* op = n_new<q_operand>();
  op->kind = kind;
  op->flags = flags;
  return op;
}

// Siblings are walked in the loop and children by recursion; next must be read before its node is
// freed. Text and symbols that v points to are left alone, because q_copy_operand shares them
// between trees.
void q_free_operands(q_operand* list) {
  while (list) {
    q_operand* next = list->next;
    q_free_operands(list->left);
    q_free_operands(list->right);
    n_free(list, sizeof(q_operand));
    list = next;
  }
}

// Copies this operand and its children but not the siblings on next. The copy's flags come from
// the caller, not from op, and its owner is left for the caller to set.
q_operand* q_copy_operand(const q_operand* op, uint16_t flags) {
  if (!op) return nullptr;
  q_operand* c = q_new_operand(op->kind, flags);
  c->v = op->v;
  c->dflow = nullptr;
  // Nodes below the top are marked inner and lose the implicit flag. The pair flag of a left child
  // is taken over from the source below, since a register's pair hangs there.
  const uint16_t inner = static_cast<uint16_t>((flags & ~Q_OF_IMPLICIT) | Q_OF_INNER);
  if (op->left) {
    c->left = q_copy_operand(op->left, static_cast<uint16_t>(inner | (op->left->flags & Q_OF_PAIR)));
    q_set_parent(c->left, c);
  }
  if (op->right) {
    c->right = q_copy_operand(op->right, inner);
    q_set_parent(c->right, c);
  }
  return c;
}

namespace {

// Numbers below 16 are general registers, the rest dedicated ones. With the pair flag the next
// register hangs on the left: MDH (20) gets MDL (21). Its kind is chosen from its own number, as a
// pair may straddle 15 and 16.
q_operand* make_register(int number, uint16_t flags) {
  q_operand* r = q_new_operand(number < 16 ? Q_OP_GREG : Q_OP_DREG, flags);
  r->v.num = number;
  if (flags & Q_OF_PAIR) {
    r->left = q_new_operand(number + 1 < 16 ? Q_OP_GREG : Q_OP_DREG, static_cast<uint16_t>(flags | Q_OF_INNER));
    r->left->v.num = number + 1;
    q_set_parent(r->left, r);
  }
  return r;
}

q_operand* make_register(const q_token& t, uint16_t flags) {
  return make_register(q_get_register_no(t.p, t.n), flags);
}

q_operand* make_number(const q_token& t) {
  // The kind keeps the base the number was written in, though the value is the same.
  q_operand* n = q_new_operand(t.type == Q_TK_DEC ? Q_OP_DEC : t.type == Q_TK_HEX ? Q_OP_HEX : Q_OP_OCT, 0);
  n->v.num = q_number_value(t.p, t.n);
  return n;
}

// A negated number: kind 4 with the negative value, or the constant 0.
q_operand* make_negative(const q_token& t) {
  q_operand* n = make_number(t);
  if (n->v.num != 0) {
    n->kind = Q_OP_NEG;
    n->v.num = -n->v.num;
  } else {
    // A zero has no negative form, so even -0x0 ends as a decimal 0 here. The unary minus in
    // parse_expression leaves such a zero its hexadecimal kind.
    n->kind = Q_OP_DEC;
  }
  return n;
}

// The text is copied, so the node does not depend on the input buffer.
q_operand* make_text(uint8_t kind, const char* p, size_t n) {
  q_operand* s = q_new_operand(kind, 0);
  s->v.text = n_strdup(p, n);
  return s;
}

bool is_number(int type) { return type == Q_TK_DEC || type == Q_TK_HEX || type == Q_TK_OCT; }

// Stops at the end of the text as well, since Q_TK_END is not a blank.
int next_nonblank(q_cursor& c, q_token& t) {
  int type;
  do type = q_next_operand_token(c, t);
  while (type == Q_TK_BLANKS);
  return type;
}

// The separator after an operand: a comma or the end of the field.
void take_separator(q_cursor& c) {
  // The separator is consumed, comma or not. Anything else behind a complete operand, as in "R1
  // R2", is an error.
  q_token t;
  const int type = next_nonblank(c, t);
  if (type == Q_TK_COMMA || type == Q_TK_COMMENT || type == Q_TK_NEWLINE || type == Q_TK_END) return;
  syntax("illegal operand syntax");
}

// Replaces both children and keeps the parent links in step with them; either child may be null.
void hang(q_operand* parent, q_operand* left, q_operand* right) {
  parent->left = left;
  parent->right = right;
  if (left) q_set_parent(left, parent);
  if (right) q_set_parent(right, parent);
}

q_operand* make_sum(q_operand* a, q_operand* b) {
  q_operand* s = q_new_operand(Q_OP_SUM, 0);
  hang(s, a, b);
  return s;
}

// The value of a symbol is not known here, so the minus stays in the tree as a node above it
// instead of being folded as for a number.
q_operand* negate_symbol(const q_token& t) {
  q_operand* n = q_new_operand(Q_OP_NEGATE, 0);
  hang(n, make_text(Q_OP_SYMBOL, t.p, t.n), nullptr);
  return n;
}

[[noreturn]] void bad_memory() { syntax("illegal memory syntax"); }

// After "@": the addressing forms.
q_operand* parse_memory(q_cursor& c) {
  // Each accepted form sets inner and mode together, and all others end in bad_memory. For example
  // @(R14,-8) reads the base R14, the comma, the minus and 8, and gives a sum of R14 and -8 with
  // mode Q_AM_REG_DISP.
  q_operand* mem = q_new_operand(Q_OP_MEMORY, 0);
  q_operand* inner = nullptr;
  int mode = 0;
  q_token t;
  int type = next_nonblank(c, t);
  if (type == Q_TK_REGISTER) {
    inner = make_register(t, 0);
    // The look-ahead does not skip blanks, so the plus must touch the register: @R1+ is
    // post-increment. When no plus follows, the cursor goes back so that take_separator can see
    // what was read.
    q_cursor save = c;
    q_token t2;
    if (q_next_operand_token(c, t2) == Q_TK_PLUS) {
      mode = Q_AM_POSTINC;
    } else {
      c = save;
      mode = Q_AM_REG;
    }
  } else if (type == Q_TK_MINUS) {
    type = next_nonblank(c, t);
    if (type == Q_TK_REGISTER) inner = make_register(t, 0), mode = Q_AM_PREDEC;
    else if (is_number(type)) inner = make_negative(t), mode = Q_AM_ABS;
    else if (type == Q_TK_WORD) inner = negate_symbol(t), mode = Q_AM_SYM;
    else bad_memory();
  } else if (is_number(type)) {
    inner = make_number(t);
    mode = Q_AM_ABS;
  } else if (type == Q_TK_WORD) {
    // @sym+n keeps "+n" inside the symbol's text.
    const char* start = t.p;
    const char* stop = t.p + t.n;
    // Both look-ahead reads must succeed, else both tokens are given back. As blanks are not
    // skipped, @sym+4 yields the single text "sym+4", but in "@sym +4" the plus is left over and
    // take_separator rejects it.
    q_cursor save = c;
    q_token t2, t3;
    if (q_next_operand_token(c, t2) == Q_TK_PLUS && is_number(q_next_operand_token(c, t3))) stop = t3.p + t3.n;
    else c = save;
    inner = make_text(Q_OP_SYMBOL, start, stop - start);
    mode = Q_AM_SYM;
  } else if (type == Q_TK_LPAREN) {
    type = next_nonblank(c, t);
    if (type == Q_TK_REGISTER) {
      q_operand* base = make_register(t, 0);
      type = next_nonblank(c, t);
      if (type == Q_TK_RPAREN) {
        // @(R1) gives the same tree and mode as @R1.
        inner = base;
        mode = Q_AM_REG;
      } else if (type == Q_TK_COMMA) {
        type = next_nonblank(c, t);
        q_operand* other = nullptr;
        if (type == Q_TK_REGISTER) other = make_register(t, 0), mode = Q_AM_REG_REG;
        else if (is_number(type)) other = make_number(t), mode = Q_AM_REG_DISP;
        else if (type == Q_TK_WORD) other = make_text(Q_OP_SYMBOL, t.p, t.n), mode = Q_AM_REG_SYM;
        else if (type == Q_TK_MINUS) {
          type = next_nonblank(c, t);
          if (is_number(type)) other = make_negative(t), mode = Q_AM_REG_DISP;
          else if (type == Q_TK_WORD) other = negate_symbol(t), mode = Q_AM_REG_SYM;
          else bad_memory();
        } else {
          bad_memory();
        }
        if (next_nonblank(c, t) != Q_TK_RPAREN) bad_memory();
        // The base register is always the left child, the index or displacement the right one.
        inner = make_sum(base, other);
      } else {
        bad_memory();
      }
    } else {
      if (is_number(type)) inner = make_number(t), mode = Q_AM_ABS;
      else if (type == Q_TK_WORD) inner = make_text(Q_OP_SYMBOL, t.p, t.n), mode = Q_AM_SYM;
      else if (type == Q_TK_MINUS) {
        type = next_nonblank(c, t);
        if (is_number(type)) inner = make_negative(t), mode = Q_AM_ABS;
        else if (type == Q_TK_WORD) inner = negate_symbol(t), mode = Q_AM_SYM;
        else bad_memory();
      } else {
        bad_memory();
      }
      if (next_nonblank(c, t) != Q_TK_RPAREN) bad_memory();
    }
  } else {
    bad_memory();
  }
  // For a memory node v.num holds the addressing mode, not a value; stack_reference in delay.cpp
  // reads it that way.
  mem->v.num = mode;
  hang(mem, inner, nullptr);
  return mem;
}

// After "(": registers separated by commas, Ra-Rb ranges, up to ")" or the
// end of the field. The registers hang as a chain of left children; with a
// pair flag each register's pair hangs on its right.
q_operand* parse_register_list(q_cursor& c, uint16_t flags, bool& ended) {
  // ended tells the caller how the list stopped: false after ")", when a separator must still be
  // read, true when the end of the field itself was consumed. For (R0,R2-R4) the left chain is
  // list, R0, R2, R3, R4.
  q_operand* list = q_new_operand(Q_OP_REGLIST, 0);
  q_operand* tail = list;
  int count = 0;
  int last = -1;
  bool expect_register = true;
  auto add = [&](int number) {
    q_operand* r = q_new_operand(number < 16 ? Q_OP_GREG : Q_OP_DREG, 0);
    r->v.num = number;
    if (flags & Q_OF_PAIR) {
      // The pair goes on the right because the left link already carries the chain; make_register,
      // which has no chain, uses the left.
      q_operand* pr = q_new_operand(number + 1 < 16 ? Q_OP_GREG : Q_OP_DREG, Q_OF_PAIR);
      pr->v.num = number + 1;
      r->right = pr;
      q_set_parent(pr, r);
    }
    tail->left = r;
    q_set_parent(r, tail);
    tail = r;
    ++count;
    last = number;
  };
  q_token t;
  for (;;) {
    const int type = next_nonblank(c, t);
    if (expect_register) {
      if (type != Q_TK_REGISTER) syntax("illegal RegList syntax");
      add(q_get_register_no(t.p, t.n));
      expect_register = false;
      continue;
    }
    if (type == Q_TK_COMMA) {
      expect_register = true;
    } else if (type == Q_TK_MINUS) {
      if (next_nonblank(c, t) != Q_TK_REGISTER) syntax("illegal RegList syntax");
      const int to = q_get_register_no(t.p, t.n);
      // The first register of the range was added before the minus was seen, so the loop starts
      // one above it. A range that does not go upwards adds nothing.
      for (int r = last + 1; r <= to; ++r) add(r);
    } else if (type == Q_TK_RPAREN) {
      ended = false;
      break;
    } else if (type == Q_TK_END || type == Q_TK_NEWLINE || type == Q_TK_COMMENT) {
      ended = true;
      break;
    } else {
      syntax("illegal RegList syntax");
    }
  }
  if (count == 0) syntax("illegal RegList syntax");
  return list;
}

// Constant expressions by operator precedence.
enum Op { kBottom, kHi, kLo, kSizeof, kPlus, kUMinus, kLParen };
// The order matters: In indexes the columns of kPrecedence and also kPush in parse_expression, and
// Op indexes the rows. A new operator has to be entered in all of them at the same position.
enum In { iEnd, iHi, iLo, iSizeof, iPlus, iMinus, iLParen, iRParen, iOther };
// S pushes the incoming operator, R applies the operator on top and looks again, M drops the "("
// that a ")" closes, and E is an error.
enum Act : char { S = 's', R = 'r', M = 'm', E = 'e' };

// Rows: the operator on top; columns: the incoming token class.
constexpr Act kPrecedence[7][9] = {
    //          end hi lo sizeof +  -  (  )  other
    /*bottom*/ {R, S, S, S, S, S, S, E, E},
    /*HI*/     {R, E, E, E, R, S, S, R, E},
    /*LO*/     {R, E, E, E, R, S, S, R, E},
    /*SIZEOF*/ {R, E, E, E, R, S, S, R, E},
    /*+*/      {R, E, E, E, R, S, S, R, E},
    /*-*/      {R, E, E, E, R, E, S, R, E},
    /*(*/      {E, S, S, S, S, S, S, M, E},
};

// The token type travels with the node so that a unary minus can tell a plain number from a built
// subexpression.
struct Term {
  q_operand* node;
  int token;
};

q_operand* parse_expression(q_cursor& c, uint16_t flags) {
  Term terms[64];
  int nterms = 0;
  Op ops[64];
  int nops = 0;
  // The bottom marker is never popped: a reduction that meets it ends the expression instead. This
  // keeps ops[nops - 1] valid throughout.
  ops[nops++] = kBottom;
  bool after_term = false;

  auto push_term = [&](q_operand* node, int token) {
    if (nterms == 64) internal_error("q_mkdag", "q_make_operand_node", __LINE__, " expression too deep ");
    terms[nterms++] = {node, token};
    after_term = true;
  };
  auto pop_term = [&]() -> Term {
    if (nterms == 0) syntax("expression term stack is empty");
    return terms[--nterms];
  };
  auto apply = [&](Op op) {
    switch (op) {
      case kHi:
      case kLo:
      case kSizeof: {
        Term t = pop_term();
        q_operand* n = q_new_operand(op == kHi ? Q_OP_HI : op == kLo ? Q_OP_LO : Q_OP_SIZEOF, 0);
        hang(n, t.node, nullptr);
        push_term(n, op == kHi ? Q_TK_HI : op == kLo ? Q_TK_LO : Q_TK_SIZEOF);
        break;
      }
      case kUMinus: {
        Term t = pop_term();
        // Both token and kind are tested because a folded number keeps its token. In -(-5) the
        // inner minus turns 5 into Q_OP_NEG, so the outer one finds the token still decimal but
        // the kind changed, and builds a Q_OP_NEGATE node.
        if (is_number(t.token) && (t.node->kind == Q_OP_DEC || t.node->kind == Q_OP_HEX || t.node->kind == Q_OP_OCT)) {
          if (t.node->v.num != 0) {
            t.node->kind = Q_OP_NEG;
            t.node->v.num = -t.node->v.num;
          }
          push_term(t.node, t.token);
        } else {
          q_operand* n = q_new_operand(Q_OP_NEGATE, 0);
          hang(n, t.node, nullptr);
          push_term(n, Q_TK_MINUS);
        }
        break;
      }
      case kPlus: {
        Term r = pop_term();
        Term l = pop_term();
        // A register is moved to the left, so 4+R1 and R1+4 give the same tree, with the base on
        // the left as in parse_memory. If both sides or neither are registers, the written order
        // stays.
        const bool rreg = r.node->kind == Q_OP_GREG || r.node->kind == Q_OP_DREG;
        const bool lreg = l.node->kind == Q_OP_GREG || l.node->kind == Q_OP_DREG;
        push_term(rreg && !lreg ? make_sum(r.node, l.node) : make_sum(l.node, r.node), Q_TK_PLUS);
        break;
      }
      default:
        syntax("illegal expression syntax");
    }
  };
  // One incoming operator class; true when the expression has ended.
  auto process = [&](In in) -> bool {
    for (;;) {
      const Act act = kPrecedence[ops[nops - 1]][in];
      if (act == S) {
        if (nops == 64) internal_error("q_mkdag", "q_make_operand_node", __LINE__, " expression too deep ");
        static constexpr Op kPush[] = {kBottom, kHi, kLo, kSizeof, kPlus, kUMinus, kLParen};
        ops[nops++] = kPush[in];
        // An operator was just pushed, so a minus that comes next is a sign, not a subtraction.
        after_term = false;
        return false;
      }
      if (act == M) {
        --nops;
        // The closed parenthesis counts as a term, which makes the minus in (a)-3 a subtraction.
        after_term = true;
        return false;
      }
      if (act == R) {
        // Reached only for the end of the field, the one column where the bottom row says R; by
        // then every operator above has been applied.
        if (ops[nops - 1] == kBottom) return true;
        const Op op = ops[--nops];
        if (nops == 0) syntax("operator stack is empty");
        apply(op);
        continue;
      }
      syntax("illegal operator");
    }
  };

  q_token t;
  for (;;) {
    const int type = next_nonblank(c, t);
    switch (type) {
      case Q_TK_CHAR:
      case Q_TK_STRING: push_term(make_text(Q_OP_LITERAL, t.p, t.n), type); continue;
      case Q_TK_DEC:
      case Q_TK_HEX:
      case Q_TK_OCT: push_term(make_number(t), type); continue;
      case Q_TK_DOLLAR: push_term(q_new_operand(Q_OP_LOC, 0), type); continue;
      case Q_TK_REGISTER: push_term(make_register(t, flags & Q_OF_PAIR), type); continue;
      case Q_TK_WORD: push_term(make_text(Q_OP_SYMBOL, t.p, t.n), type); continue;
      case Q_TK_AT:
      case Q_TK_HASH: internal_error("q_mkdag", "q_check_term_operand_item", __LINE__, " illegal token ");
      default: break;
    }
    In in;
    switch (type) {
      // A comma ends the expression and is consumed with it, so callers must not call
      // take_separator afterwards. Inside an open parenthesis the table turns the same token into
      // an error.
      case Q_TK_COMMA:
      case Q_TK_COMMENT:
      case Q_TK_NEWLINE:
      case Q_TK_END: in = iEnd; break;
      case Q_TK_HI: in = iHi; break;
      case Q_TK_LO: in = iLo; break;
      case Q_TK_SIZEOF: in = iSizeof; break;
      case Q_TK_PLUS: in = iPlus; break;
      case Q_TK_MINUS: in = iMinus; break;
      case Q_TK_LPAREN: in = iLParen; break;
      case Q_TK_RPAREN: in = iRParen; break;
      default: in = iOther; break;
    }
    // There is no binary minus in the table; a-3 is read as a+(-3). The plus first applies any
    // tighter operator on the stack, then the sign is pushed above it. At the end the sign turns 3
    // into -3, and the plus builds the sum of a and -3.
    if (in == iMinus && after_term) {
      process(iPlus);
      process(iMinus);
      continue;
    }
    if (process(in)) break;
  }
  if (nterms == 0) syntax("expression term stack is empty");
  return terms[nterms - 1].node;
}

// Top flags on the node, inner flags below it.
void set_flags(q_operand* op, uint16_t flags, q_dag_node* owner) {
  // Flags are added, not replaced, so a pair flag set while the tree was built survives. Only the
  // top node gets the owner; nodes below it are reached through their parents.
  op->flags = static_cast<uint16_t>(op->flags | flags);
  q_set_owner(op, owner);
  const uint16_t inner = static_cast<uint16_t>(flags | Q_OF_INNER);
  struct Walk {
    static void down(q_operand* o, uint16_t f) {
      for (q_operand* k : {o->left, o->right}) {
        if (!k) continue;
        k->flags = static_cast<uint16_t>(k->flags | f);
        down(k, f);
      }
    }
  };
  Walk::down(op, inner);
}

}  // namespace

// Null means that no operand stood here: the field was at its end or the operand was empty. The
// token that showed this is consumed all the same.
q_operand* q_make_operand_node(q_dag_node* insn, q_cursor& c, uint16_t flags) {
  q_token t;
  const int type = next_nonblank(c, t);
  q_operand* op = nullptr;
  switch (type) {
    case Q_TK_END:
    case Q_TK_COMMA:
    case Q_TK_COMMENT:
    case Q_TK_NEWLINE:
      return nullptr;
    case Q_TK_AT:
      op = parse_memory(c);
      take_separator(c);
      break;
    case Q_TK_CHAR:
    case Q_TK_STRING:
      op = make_text(Q_OP_LITERAL, t.p, t.n);
      take_separator(c);
      break;
    case Q_TK_DEC:
    case Q_TK_HEX:
    case Q_TK_OCT:
      op = make_number(t);
      take_separator(c);
      break;
    case Q_TK_DOLLAR:
      op = q_new_operand(Q_OP_LOC, 0);
      take_separator(c);
      break;
    case Q_TK_HASH:
      // The # leaves no mark: #5 and 5 give the same tree. It does allow an expression to start
      // with a number or symbol, because without it 5+3 fails in take_separator at the plus.
      op = parse_expression(c, flags);
      break;
    case Q_TK_HI:
    case Q_TK_LO:
    case Q_TK_SIZEOF:
    case Q_TK_MINUS:
    case Q_TK_PLUS:
      // The token is part of the expression, so the cursor goes back to its start and
      // parse_expression reads it again.
      c.p = t.p;
      op = parse_expression(c, flags);
      break;
    case Q_TK_LPAREN: {
      bool ended = false;
      op = parse_register_list(c, flags, ended);
      if (!ended) take_separator(c);
      break;
    }
    case Q_TK_REGISTER:
      op = make_register(t, flags & Q_OF_PAIR);
      take_separator(c);
      break;
    case Q_TK_WORD:
      op = make_text(Q_OP_SYMBOL, t.p, t.n);
      take_separator(c);
      break;
    default:
      if (type < 0 || type > Q_TK_WORD) internal_error("q_mkdag", "q_make_operand_node", __LINE__, " illegal token in operand ");
      syntax("illegal operand syntax");
  }
  // Done last, when the tree is complete, so one walk reaches all its nodes; the parsers above
  // mostly build them with no flags.
  set_flags(op, flags, insn);
  return op;
}

}  // namespace kzasmopt
