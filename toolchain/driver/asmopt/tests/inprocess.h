// In-process fixture of the optimiser's tests: a fresh run state whose
// messages go to a scratch stream, a line to parse, and the text of what was
// reported when a step ended the run.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "kzasmopt/asmopt.h"

namespace asmopt_test {

class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    kzasmopt::q_reset();
    msg_ = std::tmpfile();
    kzasmopt::g_q.msg = msg_;
    kzasmopt::q_hash_instructions();
  }
  // A new run state within one test.
  void fresh() {
    kzasmopt::q_reset();
    std::fclose(msg_);
    msg_ = std::tmpfile();
    kzasmopt::g_q.msg = msg_;
    kzasmopt::q_hash_instructions();
  }
  void TearDown() override {
    kzasmopt::g_q.msg = stdout;
    std::fclose(msg_);
    kzasmopt::q_reset();
  }
  // Makes text (a newline added) the input and reads its first line.
  kzasmopt::q_cursor line(const std::string& text) {
    kzasmopt::g_q.input.assign(text.begin(), text.end());
    kzasmopt::g_q.input.push_back('\n');
    kzasmopt::g_q.pos = 0;
    kzasmopt::q_read_line();
    const kzasmopt::q_text l = kzasmopt::g_q.cur_line;
    return kzasmopt::q_cursor{l.p, l.p + l.n};
  }
  // Everything reported so far.
  std::string said() {
    std::fflush(msg_);
    std::rewind(msg_);
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, msg_)) > 0) s.append(buf, n);
    return s;
  }
  // Runs f; the status it ended the run with, or -1.
  template <typename F>
  int ends(F f) {
    try {
      f();
    } catch (const kzasmopt::q_run_end& e) {
      return e.status;
    }
    return -1;
  }
  std::FILE* msg_ = nullptr;
};

}  // namespace asmopt_test
