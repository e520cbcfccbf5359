// Building analysis-database records for the tests.
#pragma once

#include <string>

#include "kzana/qdb.h"

namespace anatest {

// A record {8 + payload size, tag, payload}.
inline std::string rec(const char* tag, const std::string& payload) {
  std::string r;
  kzana::put_le32(r, static_cast<uint32_t>(8 + payload.size()));
  return r + tag + payload;
}
// A record head with any length field.
inline std::string raw(int32_t length, const char* tag) {
  std::string r;
  kzana::put_le32(r, static_cast<uint32_t>(length));
  return r + tag;
}

}  // namespace anatest
