// ExprValue: a typed value as the evaluator, the formatter and the
// register transfer hand it around.
#pragma once

#include <cstdint>

#include "kdv_i64.h"

enum : uint32_t {
  EXPR_KIND_INTEGER = 0,
  EXPR_KIND_FLOAT = 1,
  EXPR_KIND_BOOLEAN = 3,
};

struct ExprValue {
  uint32_t kind;      // EXPR_KIND_*
  uint32_t size;      // bytes (1, 2, 4, 8; floating 4, 8, 12); 0xFF00 + bits for a bit field
  uint32_t reserved;  // always 0
  uint32_t isSigned;
  union {
    I64Value integer;   // zero- or sign-extended to 64 bits
    uint8_t bytes[12];  // a floating value in target byte order
  } value;
};
static_assert(sizeof(ExprValue) == 28, "ExprValue is seven words");

// A scoped symbol name, module\function\symbol, as the name parser splits
// it; the resolution rewrites it with where the symbol was found. Every
// text is its own heap block (or null).
struct SymbolName {
  uint32_t isGlobal;             // began with '\' or "::" and names no function
  char* moduleName;
  char* functionName;
  char* symbolName;
  uint32_t isQualified;          // the symbol or function part holds "::"
  uint32_t isQualifiedFunction;  // the function part holds "::"
  char* linkageName;             // set by the lookup of a qualified name
};
