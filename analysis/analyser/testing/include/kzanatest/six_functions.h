// The call graph tests' database: main calls alpha, beta and printf
// (external); alpha calls gamma, gamma calls alpha back; beta calls
// itself, gamma and fifteen_chars_x.
#pragma once

#include "kzanatest/qdb_builder.h"

namespace kzanatest {

inline QdbBuilder SixFunctions() {
  QdbBuilder b;
  b.source("six.c").file(0, "six.c");
  const int32_t main = b.function_entry("main"), alpha = b.function_entry("alpha"), beta = b.function_entry("beta"),
                gamma = b.function_entry("gamma"), longn = b.function_entry("fifteen_chars_x"),
                printf_ = b.function_entry("printf");
  b.function(1, main, 0, {alpha, beta, printf_}, 3, 120)
      .function(2, alpha, 0, {gamma}, 10, 32)
      .function(3, beta, 0, {beta, gamma, longn}, 20, 48)
      .function(4, gamma, 0, {alpha}, 30, 8)
      .function(5, longn, 0, {}, 40, 4);
  return b;
}

}  // namespace kzanatest
