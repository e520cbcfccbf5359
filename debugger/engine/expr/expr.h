// The expression evaluator's records beyond ExprValue and SymbolName
// (value.h): the type cursor of an operand, the evaluated item handed to
// callers, the operand of the evaluator's stack, and the internal entries
// that the parser, operators, scanners, reads and text helpers share.
#pragma once

#include <cstdint>

#include "expr/value.h"
#include "kzdbg/engine.h"
#include "loader/tables.h"

// The type cursor: which derivation level of the symbol an operand
// designates (0 the symbol as declared, each dereference or index one step
// towards the base type; -1 none) and how many dimensions of an array
// level are already applied.
struct ExprTypeInfo {
  int32_t elementIndex;
  int16_t level;
  SymbolName name;
  SymbolRecord symbol;
};

// An evaluated expression: the location it designates (state 1 while the
// value there is unread), its value and, for a symbol result, an owned
// copy of its type cursor; text is the consumed part of the expression.
struct ExprItem {
  uint32_t state;
  uint32_t isAddress;
  TargetAddress location;
  ExprValue value;
  ExprTypeInfo* typeInfo;
  char* text;
};

// Token kinds: operands 0-5, operators 9-63.
enum ExprTokenKind : uint32_t {
  TOK_END = 0,
  TOK_TYPE = 1,
  TOK_SYMBOL = 2,
  TOK_CONSTANT = 3,
  TOK_REGISTER = 4,
  TOK_LINE = 5,
  TOK_OPEN = 9,
  TOK_CLOSE = 10,
  TOK_OPEN_INDEX = 11,
  TOK_CLOSE_INDEX = 12,
  TOK_ARROW = 13,
  TOK_DOT = 14,
  TOK_NOT = 15,
  TOK_COMPLEMENT = 16,
  TOK_PRE_INC = 17,
  TOK_POST_INC = 18,
  TOK_PRE_DEC = 19,
  TOK_POST_DEC = 20,
  TOK_PLUS = 21,
  TOK_NEGATE = 22,
  TOK_DEREF = 23,
  TOK_ADDRESS = 24,
  TOK_CAST = 25,
  TOK_SIZEOF = 26,
  TOK_DOT_STAR = 27,
  TOK_ARROW_STAR = 28,
  TOK_MUL = 29,
  TOK_DIV = 30,
  TOK_REM = 31,
  TOK_ADD = 32,
  TOK_SUB = 33,
  TOK_SHL = 34,
  TOK_SHR = 35,
  TOK_LT = 36,
  TOK_LE = 37,
  TOK_GT = 38,
  TOK_GE = 39,
  TOK_EQ = 40,
  TOK_NE = 41,
  TOK_AND = 42,
  TOK_XOR = 43,
  TOK_OR = 44,
  TOK_LOGICAL_AND = 45,
  TOK_LOGICAL_OR = 46,
  TOK_QUESTION = 47,
  TOK_COLON = 48,
  TOK_ASSIGN = 49,
  TOK_ASSIGN_LAST = 59,
  TOK_COMMA = 60,
  TOK_AT = 61,
  TOK_PF0 = 62,
  TOK_PF1 = 63,
};

// One entry of the operand stack (and the token in transit).
struct ExprOperand {
  uint32_t tokenKind;
  uint32_t isSigned;
  uint32_t pending;
  uint32_t isAddress;
  TargetAddress location;
  ExprValue value;
  ExprTypeInfo typeInfo;
  uint32_t registerId;
};

// Error codes of the evaluator.
enum : uint16_t {
  EXPR_ERR_OPERAND = 7,
  EXPR_ERR_OPERATOR = 8,
  EXPR_ERR_NO_OPERAND = 9,
  EXPR_ERR_QUOTE = 10,
  EXPR_ERR_NESTING = 11,
  EXPR_ERR_DIVIDE = 12,
  EXPR_ERR_BIT_OFFSET = 15,
  EXPR_ERR_NO_SYMBOL = 17,
  EXPR_ERR_NO_MEMBER_NAME = 29,
  EXPR_ERR_NO_LINE_ADDRESS = 30,
  EXPR_ERR_NO_MEMBER = 32,
  EXPR_ERR_FLOAT_FORMAT = 33,
  EXPR_ERR_NO_ADDRESS = 35,
  EXPR_WARN_UNDERFLOW = 0x1001,
  EXPR_WARN_OVERFLOW = 0x1002,
};

// Symbol kinds and base types the evaluator distinguishes.
enum : uint16_t {
  SYMK_FUNCTION = 0,
  SYMK_VARIABLE = 1,
  SYMK_TAG = 4,
  SYMK_MEMBER = 5,
  SYMK_PARAMETER = 7,
  SYMK_BIT = 9,
};
enum : uint16_t {
  BT_VOID = 1,
  BT_CHAR = 2,
  BT_INTEGER = 3,
  BT_FLOAT = 4,
  BT_BIT = 5,
  BT_ENUM = 8,
  BT_STRUCT = 9,
  BT_UNION = 12,
  BT_BITFIELD = 13,
  BT_CLASS = 14,
};
inline uint16_t exprBaseType(const SymbolRecord& r) { return r.baseType & 0x7FFF; }
inline bool exprIsStorageKind(uint32_t kind) {
  return kind == SYMK_VARIABLE || kind == SYMK_MEMBER || kind == SYMK_PARAMETER || kind == SYMK_BIT;
}

// ---- Items and names --------------------------------------------------------
void exprFreeItem(ExprItem* item);
uint32_t exprIsSimpleItem(const ExprItem* item);
uint32_t exprItemElementInfo(const ExprItem* item, uint32_t* count);
// Frees the four texts (clearing their first bytes) and nulls them.
void exprFreeName(SymbolName* name);
// Duplicates the four texts: 0, or 264 pushed (nothing left allocated).
int exprCopyName(SymbolName* to, const SymbolName* from);
char* exprDupText(const char* text);

// ---- Type cursor ----------------------------------------------------------------
const DerivedStep* exprNodeAt(const ExprTypeInfo& t, int level);
uint32_t exprPointerSize(const DerivedStep* node);
void exprStepIn(ExprTypeInfo& t);
void exprStepOut(ExprTypeInfo& t);
int exprPeekLevel(const ExprTypeInfo& t);
// 0 scalar, 1 array, -1 pointer or no level, -2 fourth kind.
int exprLevelKind(const ExprOperand& o);
int exprCursorLevelKind(const ExprTypeInfo* t);
uint32_t exprStride(const ExprOperand& o);
uint32_t exprLevelSize(const ExprOperand& o);
bool exprLevelValid(const ExprOperand& o);
// The signedness of what the cursor designates (pointers and arrays are
// unsigned addresses; bit fields unsigned).
void exprTakeLevelSignedness(ExprOperand& o);

// ---- Parser and reads -------------------------------------------------------------
int exprParseItem(const char* text, ExprItem* item);
// The same for a caller that wants the value only: no text is kept and the
// type cursor goes to typeStorage (its names are the caller's to free).
int exprParseItemInPlace(const char* text, ExprItem* item, ExprTypeInfo* typeStorage);
// Reads a pending operand (the typed read); 0 or the code.
int exprReadOperand(ExprOperand& o);
int exprTypedRead(const TargetAddress& location, const ExprOperand& o, ExprValue* out);
int exprFetchItem(ExprItem* item);
int exprEvaluate(const char* text, ExprItem* item);
int exprEvaluateText(const char* text, ExprValue* out);
void exprFreeOperand(ExprOperand& o);
// Whether reads of target memory and registers are allowed now.
bool exprTargetReadsAllowed();
// The registers of a register variable, from its own register id: up to 4
// bytes in that register (cut to the size when written); an 8-byte integer
// or bit-field unit with its high part there and its low part in the next
// register; a floating value as its target bytes, four to a register. A
// value of more than one register is refused (6) for ids that cannot hold
// 8-byte values. 0 or the register read's or write's code.
int exprReadRegisterInteger(uint16_t id, uint32_t size, uint64_t* out);
int exprWriteRegisterInteger(uint16_t id, uint32_t size, uint64_t value);
int exprReadRegisterFloat(uint16_t id, uint32_t size, ExprValue* out);
int exprWriteRegisterFloat(uint16_t id, const ExprValue* value);
// A member of an object held in registers: the object's bytes are its
// registers' contents in target byte order, four to a register from the
// object's own; the member's location offset is its byte offset there.
bool exprInRegisterObject(const ExprTypeInfo& t);
// The value's size in bytes at offset of the object in registers from id:
// integers assembled in target byte order (unsigned), floating values as
// their bytes. The write changes only those bytes. 0 or the error's code.
int exprReadRegisterObject(uint16_t id, uint32_t offset, ExprValue* value);
int exprWriteRegisterObject(uint16_t id, uint32_t offset, const ExprValue* value);
// Set while the operand of sizeof is read.
extern bool g_exprSizeofRead;

// ---- Text helpers ---------------------------------------------------------------
int exprEvalText(const char* text, ExprItem* item);
int exprTextToValue(const char* text, ExprValue* out, int radix);
int exprConvertFloatValue(ExprValue* value, uint32_t size);
int exprTextToName(const char* text, char** out);
int exprTextToSymbolName(const char* text, SymbolName* out);
const char* txtReadFileWord(const char* text, char** out);
const char* symParseName(const char* text, SymbolName* out);
int txtHasScopeOperator(const char* text);
struct ExprFloat {
  uint8_t* bytes;
  uint32_t size;
};
int exprTextToFloat(int sizeClass, const char* text, ExprFloat* out);
int exprFloatToText(const ExprFloat* value, char* text);
int exprConvertFloat(ExprFloat* value, int sizeClass);

// ---- Scanners (the parser's operand readers) ----------------------------------------
// Each answers 1 with the token made and *p moved, 0 not recognised, or -1
// with the error pushed.
int exprScanLineAddress(const char** p, uint32_t last, ExprOperand* token);
int exprScanTypeName(const char** p, uint32_t last, ExprOperand* token);
int exprScanIdentifier(const char** p, uint32_t last, ExprOperand* token);
int exprScanNumber(const char** p, uint32_t last, ExprOperand* token);
int exprScanRegister(const char** p, uint32_t last, ExprOperand* token);
// A destructor name "~name" (tried after '~'): after a member operator
// always a member name, elsewhere only when the symbol exists.
int exprScanDestructor(const char** p, uint32_t last, ExprOperand* token);
// The parser's services to the scanners.
uint32_t exprParserOperatorBelowTop();
void exprParserDropUnaryMinus();
int exprParserPushThisArrow(ExprOperand* thisOperand);

// The symbol side of the scanners (symbols.cpp): resolves the symbol
// token's name (1 with the token completed, 0 not found, -1 error); finds
// a tag by name; the source file that a line address without a file uses.
int exprResolveIdentifier(ExprOperand* token);
bool exprFindTag(const char* name, size_t length, SymbolRecord* out);
const char* exprCurrentSourceFile();

// Reductions (operators.cpp): the operator code on the operand stack.
int exprReduce(uint32_t op, ExprOperand* stack, int* count);
