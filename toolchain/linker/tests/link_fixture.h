// Test fixture for the linker's library tests: a fresh run state with the
// linker's message table loaded from the built tool root, messages captured
// instead of printed, and the tables created.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzlink/state.h"

namespace kzlink::testing {

// Thrown by the message context instead of ending the process.
struct ProcessEnded {
  int status;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KVLANG", "", 1);
    g_link.reset();
    const char* root = std::getenv("KVTOOL");
    ASSERT_NE(root, nullptr) << "KVTOOL names the built tool root";
    g_link.tool_root = std::string(root) + "/";
    kzmsg::MsgContext& m = g_link.msg;
    m.tool_root = g_link.tool_root;
    m.stem = "toolmsg604";
    m.lib_folder = "lib/604/";
    m.work_folder = ".";
    m.exit_process = [](int status) { throw ProcessEnded{status}; };
    m.cleanup = nullptr;
    m.after_replay = nullptr;
    m.list_file = nullptr;
    m.msg_load_table();
    ASSERT_TRUE(m.table_loaded);
    m.deferred = false;
    out_ = std::tmpfile();
    m.out = out_;
    ASSERT_EQ(linker_tables_create(), 0);
  }

  void TearDown() override {
    g_link.msg.out = stdout;
    std::fclose(out_);
    linker_tables_release();
    g_link.reset();
  }

  // The message lines printed since the last call.
  std::string messages() {
    std::fflush(out_);
    std::rewind(out_);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) s.append(buf, n);
    std::fclose(out_);
    out_ = std::tmpfile();
    g_link.msg.out = out_;
    return s;
  }

  std::FILE* out_ = nullptr;
};

// The bytes of a file written so far, read from its start.
inline std::vector<uint8_t> file_bytes(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::vector<uint8_t> out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  return out;
}

}  // namespace kzlink::testing
