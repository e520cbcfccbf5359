// The "#log" record of the logic chart tests: a file table, then blocks of
// 24-byte records; put into a database after its head record.
#pragma once

#include <string>
#include <vector>

#include "kzanatest/qdb_builder.h"

namespace kzanatest {

struct LogRecord {
  uint8_t kind = 0, nest = 0, include = 0;
  int32_t file = 0, line = 0;
  uint16_t value = 0;
  uint8_t flags = 0;
  int32_t start = 0, end = -1;
};

class LogBuilder {
 public:
  LogBuilder& file(int32_t id, const std::string& path) {
    table_ += int32s({static_cast<int32_t>(12 + padded(path).size()), 0, id}) + padded(path);
    return *this;
  }
  LogBuilder& block(const std::vector<LogRecord>& records) {
    std::string body;
    for (const LogRecord& r : records) {
      body += static_cast<char>(r.kind);
      body += '\0';
      body += static_cast<char>(r.nest);
      body += static_cast<char>(r.include);
      body += int32s({r.file, r.line});
      put16(body, r.value);
      body += static_cast<char>(r.flags);
      body += '\0';
      body += int32s({r.start, r.end});
    }
    blocks_ += int32s({static_cast<int32_t>(16 + body.size()), 0, 0, static_cast<int32_t>(records.size())}) + body;
    return *this;
  }
  // The record's payload (after its 8-byte head).
  std::string payload() const {
    const std::string section = blocks_ + int32s({0});
    return int32s({0, 0}) + table_ + int32s({0, 0}) + int32s({static_cast<int32_t>(8 + section.size()), 0}) + section;
  }
  std::string record() const { return kzanatest::record("#log", payload()); }
  // A database with the record after its head record.
  std::string into(const std::string& db) const {
    int32_t head = 0;
    for (int i = 3; i >= 0; --i) head = head * 256 + static_cast<unsigned char>(db[static_cast<size_t>(i)]);
    return db.substr(0, static_cast<size_t>(head)) + record() + db.substr(static_cast<size_t>(head));
  }

 private:
  std::string table_, blocks_;
};

}  // namespace kzanatest
