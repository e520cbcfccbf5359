// Operand expressions of the assembler: the operator-precedence parser that
// reads them from the token reader into postfix expression records (folding
// constant operators at once), the expression error codes with their
// message numbers and texts, and the evaluator that resolves symbols and the
// location counter, folds and regroups what it can, and classifies the
// result (absolute, forward reference, simple relocatable, complex); with
// the record builders the instruction encoders use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kzasm/i64.h"

namespace kzasm {

struct AsmSymbol;
struct AsmSection;

// Operator codes.
enum ExprOp : uint8_t {
  kOpNot = 0, kOpCompl = 1, kOpPlus = 2, kOpNeg = 3, kOpSizeof = 4,
  kOpBitadr = 5, kOpBitpos = 6, kOpPage = 7, kOpBnksec = 8, kOpBnksym = 9, kOpHi = 10, kOpLo = 11,
  kOpMul = 12, kOpDiv = 13, kOpMod = 14, kOpAdd = 15, kOpSub = 16, kOpMember = 17,
  kOpShl = 18, kOpShr = 19, kOpLt = 20, kOpLe = 21, kOpGt = 22, kOpGe = 23, kOpEq = 24, kOpNe = 25,
  kOpAnd = 26, kOpXor = 27, kOpOr = 28, kOpLogAnd = 29, kOpLogOr = 30, kOpEor = 31,
  kOpOpen = 32, kOpClose = 33, kOpLocation = 34, kOpBottom = 35, kOpName = 36, kOpConst = 37,
  kOpConst64 = 38, kOpReserved = 39, kOpEnd = 40,
};

// Item kinds.
inline constexpr uint8_t kItemOperator = 1;
inline constexpr uint8_t kItemConst = 2;
inline constexpr uint8_t kItemSymbol = 3;
inline constexpr uint8_t kItemLocation = 4;
inline constexpr uint8_t kItemConst64 = 5;

struct ExprItem {
  uint8_t kind = 0;
  uint8_t is_signed = 0;
  uint8_t last = 0;
  uint8_t pad = 0;
  uint32_t w[3] = {};  // constant: w[0]; operator: w[0] the code; 64-bit: status, low, high
  AsmSymbol* sym = nullptr;

  // Item lists come from the assembler's small-record store.
  static void* operator new[](size_t size);
  static void operator delete[](void* p);
};

// Whether an item is a constant (32- or 64-bit).
inline bool is_const(const ExprItem& i) { return i.kind == kItemConst || i.kind == kItemConst64; }

// Record flags.
inline constexpr uint8_t kExprForward = 0x01;      // undefined when parsed / not defined yet
inline constexpr uint8_t kExprNotAbsolute = 0x02;
inline constexpr uint8_t kExprLabel = 0x04;
inline constexpr uint8_t kExprUndefined = 0x08;    // undefined or external symbol
inline constexpr uint8_t kExprSection = 0x10;
inline constexpr uint8_t kExprSigned = 0x20;       // the value is wanted signed
inline constexpr uint8_t kExprError = 0x40;
inline constexpr uint8_t kExprBuilt = 0x80;        // items added by an encoder

struct ExprRecord {
  uint8_t symbolic = 0;        // the parser found symbol or location items
  uint8_t symbolic_count = 0;
  uint8_t slot_count = 0;      // parsed items (with spare slots)
  uint8_t work_count = 0;
  uint8_t flags = 0;
  uint8_t state = 0;           // evaluator: 1 when symbolic items are left
  uint8_t warned = 0;          // bit 0: warning 527 given for this record
  ExprItem* items = nullptr;
  ExprItem* work = nullptr;    // may be the parsed list itself

  // Records come from the assembler's small-record store.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
};

// Error codes.
inline constexpr int kExprErrOverflow = -1;   // 513
inline constexpr int kExprErrEmpty = -2;      // 501
inline constexpr int kExprErrDivZero = -3;    // 512
inline constexpr int kExprErrEmptyParen = -4; // 515
inline constexpr int kExprErrNoClose = -5;    // 517
inline constexpr int kExprErrToken = -6;      // 516
inline constexpr int kExprErrSizeof = -7;     // 528
inline constexpr int kExprErrSizeofSym = -8;  // 529
inline constexpr int kExprErrRegister = -9;   // 514
inline constexpr int kExprErrRegList = -10;   // 519
inline constexpr int kExprErrSizeofAbs = -11; // 539
uint32_t EXPRmessage_for(int code);

inline constexpr int kExprStackSize = 64;
inline constexpr uint32_t kExprTextMax = 31;

// ---- Parser ----
// Parses one expression at the reader's position. *out receives a new
// record in every case. 0, -3 (division by zero only) or an error code.
int EXPRparse(ExprRecord** out, uint32_t flags);
// The same with the reader's current token as the expression's first
// token (one the caller has read to decide what the operand is); not in
// structure-instance mode.
int EXPRparse_current(ExprRecord** out, uint32_t flags);
// Spare zeroed item slots after the items of the next parses.
void EXPRset_spare_slots(uint32_t n);
// Structure-instance mode: a value followed by the end of the line ends at
// its last token.
void EXPRset_struct_mode(bool on);
int EXPRstruct_value(ExprRecord** out);
void EXPRerror(int code, const char* text);
int EXPRerror_code();
uint32_t EXPRmessage();
const char* EXPRtext();  // null when empty
int EXPRcheck_sizeof();
const char* EXPRop_text(uint32_t code);
void EXPRset_value(ExprRecord** record, uint32_t value);
void EXPRmake_value(ExprRecord** record, uint32_t value);
int EXPRequal(const ExprRecord* a, const ExprRecord* b);
void EXPRfree(ExprRecord* record);
// The names the parser has taken as symbols since EXPRclear_names: how
// many, and the last one's symbol.
struct ExprNames {
  uint32_t count = 0;
  AsmSymbol* sym = nullptr;
};
void EXPRclear_names();
const ExprNames& EXPRnames();
// Whether the current statement carries the re-evaluation mark (installed
// by the statement pass; none: never).
void EXPRset_reeval_source(bool (*fn)());

// Helpers shared with the evaluator.
int EXPRcheck_word_operand(const ExprItem& operand, uint32_t op);
void EXPRswap_items(ExprItem& a, ExprItem& b);
void EXPRlogical_xor32(ExprItem& a, const ExprItem& b);
void EXPRlogical_not64(ExprItem& a);
void EXPRclear64(ExprItem& a);
int EXPRcompare(ExprItem& a, const ExprItem& b, uint32_t op, bool is_signed);
void EXPRlogical64(ExprItem& a, const ExprItem& b, uint32_t op);
// Folds a unary operator on a constant item (0 to 3, 10, 11).
void EXPRfold_unary(ExprItem& a, uint32_t op);
// Folds a binary operator on two constant items into a; -3 on a zero
// divisor (a becomes 0), else 0.
int EXPRfold_binary(ExprItem& a, const ExprItem& b, uint32_t op);

// ---- Evaluation ----
inline constexpr int kExpAbsolute = 1;
inline constexpr int kExpForward = 3;
inline constexpr int kExpReloc = 4;
inline constexpr int kExpComplex = 5;

int AMexp_eval(ExprRecord* record);
int AMexp_kind(ExprRecord* record);
int AMexp_last_kind();
uint32_t AMexp_reloc(ExprRecord* record, AsmSection** section, uint32_t* kind);
void AMexp_setconst(ExprRecord* record, uint32_t value);
int AMexp_absval(ExprRecord* record, uint32_t* value);
// AMexp_absval of a record evaluated without an error just before.
int AMexp_value_of(ExprRecord* record, uint32_t* value);
// Record building for the encoders; list 0 the parsed list, 1 the working
// list.
ExprItem* AMexp_grow(ExprRecord* record, int list, uint32_t n);
void AMexp_minus_pc(ExprRecord* record, uint32_t op);
void AMexp_add_const(ExprRecord* record, uint32_t op, uint32_t value);
void AMexp_add_symbol(ExprRecord* record, uint32_t op, AsmSymbol* sym);
void AMexp_drop(ExprRecord* record, uint32_t n);
ExprItem* AMexp_copyitems(const ExprItem* items, uint32_t* count);
// Removes n items at index pos of a list of count items; returns the item
// now at pos, or null when the removal reached the end.
ExprItem* AMexp_remove(ExprItem* items, uint32_t count, uint32_t pos, uint32_t n);
// Number of items of a list up to and including its last item.
uint32_t AMexp_length(const ExprItem* items);

}  // namespace kzasm
