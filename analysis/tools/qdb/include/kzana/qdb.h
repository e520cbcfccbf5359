// The analysis database (.q): a flat sequence of tagged records, each
// {int32 length including its 8-byte head, 4-character tag, payload}, the
// first {8, "#Cpp"} and the last {0, "####"}. The writer assembles one
// database from the phase outputs of a source; the walker reads one back
// with every length checked against the data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzana {

// A record seen by the walker: its tag and the bytes after its head.
struct AnaRecordView {
  std::string_view tag;
  std::string_view payload;
  size_t offset = 0;  // of the record's head in the database
};

// Walks the records of a database. next() answers false at the terminator
// or at the first damaged record (error() then says what was wrong: a
// length below 8 or past the end of the data, a zero length before the
// terminator, a database cut before its terminator).
class AnaRecordWalker {
 public:
  explicit AnaRecordWalker(std::string_view data) : data_(data) {}
  bool next(AnaRecordView& rec);
  const std::string& error() const { return error_; }
  bool at_terminator() const { return done_ && error_.empty(); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  bool done_ = false;
  std::string error_;
};

// What a reader keeps of a database: its language and one record of each
// kind ("#log", "#mac", "#xre", "#grf", "#msg"; a later one replaces an
// earlier one). ok is false for a database that is ignored (shorter than 32
// bytes, another first tag) or damaged (error says why).
struct AnaDatabase {
  bool ok = false;
  bool cpp = false;  // "#Cpp"; false for "#C  "
  std::string error;
  std::string_view log, mac, xre, grf, msg;
};
AnaDatabase read_ana_database(std::string_view data);

// Writes a database from the whole contents of the phase output files, in
// order, between {8, "#Cpp"} and {0, "####"}; the database appears only when
// complete (an earlier one stays on failure). False with the message text
// (the file's name, ": " and the system's text) on failure.
bool merge_phase_outputs(const std::string& database, const std::vector<std::string>& inputs, std::string& error);

// Little-endian 32-bit fields of the records.
inline void put_le32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline uint32_t get_le32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return uint32_t{u[0]} | uint32_t{u[1]} << 8 | uint32_t{u[2]} << 16 | uint32_t{u[3]} << 24;
}

}  // namespace kzana
