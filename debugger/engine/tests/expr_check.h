// The check the expression tables share: one text evaluated afresh, failing
// with the expected error or succeeding.
#pragma once

#include <gtest/gtest.h>

#include "base/errors.h"
#include "expr/expr.h"

// With error set, expects the evaluation of text to fail with it and
// answers false; else expects it to succeed and answers whether it did
// (v then holds the value).
inline bool EvaluateExpecting(const char* text, uint16_t error, ExprValue* v) {
  dbgClearErrors();
  *v = ExprValue{};
  const int rc = exprEvaluateText(text, v);
  if (error) {
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(dbgGetErrorCode(0), error);
    return false;
  }
  EXPECT_EQ(rc, 0) << "error " << dbgGetErrorCode(0);
  return rc == 0;
}
