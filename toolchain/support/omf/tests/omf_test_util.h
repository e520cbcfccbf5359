// Helpers of the KvOMF tests: temporary streams, byte vectors, and a fixture
// that gives each test a fresh library state.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "kvomf/omf.h"

using Bytes = std::vector<uint8_t>;

// A temporary binary stream, closed (and removed) at the end of its scope.
class TempStream {
 public:
  TempStream() : f_(std::tmpfile()) {}
  explicit TempStream(const Bytes& content) : f_(std::tmpfile()) {
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), f_);
    std::rewind(f_);
  }
  ~TempStream() {
    if (f_) std::fclose(f_);
  }
  TempStream(const TempStream&) = delete;
  TempStream& operator=(const TempStream&) = delete;
  std::FILE* get() const { return f_; }
  operator std::FILE*() const { return f_; }

  // Whole content; leaves the position at the start.
  Bytes bytes() const {
    std::fflush(f_);
    std::fseek(f_, 0, SEEK_END);
    long n = std::ftell(f_);
    Bytes b(static_cast<size_t>(n));
    std::rewind(f_);
    if (n > 0) {
      EXPECT_EQ(std::fread(b.data(), 1, b.size(), f_), b.size());
    }
    std::rewind(f_);
    return b;
  }
  long tell() const { return std::ftell(f_); }

 private:
  std::FILE* f_;
};

inline void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// One framed record (2- or 4-byte length) with a correct checksum.
inline Bytes frame(int type, const Bytes& body, int length_width) {
  Bytes r;
  r.push_back(static_cast<uint8_t>(type));
  uint32_t total = static_cast<uint32_t>(length_width + body.size() + 2);
  for (int i = length_width - 1; i >= 0; --i) r.push_back(static_cast<uint8_t>(total >> (8 * i)));
  append(r, body);
  uint8_t sum = 0;
  for (uint8_t b : r) sum = static_cast<uint8_t>(sum + b);
  r.push_back(static_cast<uint8_t>(~sum));
  return r;
}

inline Bytes str_bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Fresh library state per test; name areas closed afterwards.
class OmfTest : public ::testing::Test {
 protected:
  void TearDown() override {
    omf_close_name_area();
    omf_close_debug_name_area();
    omf_term();
  }
  // Reads the next record and decodes it; fails the test on any error.
  template <typename T>
  T* read_decoded(std::FILE* f, int expect_type) {
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t len = 0;
    int rc = omf_read_record(f, &body, &type, &len);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(type, expect_type);
    void* rec = nullptr;
    EXPECT_EQ(omf_parse_record(type, body, len, &rec), 0) << "type " << type;
    return static_cast<T*>(rec);
  }
};
