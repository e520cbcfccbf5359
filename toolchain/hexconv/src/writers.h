// The Intel HEX and S-record writers of the object and text converters:
// which lines a block of data, a fill range, a start address and the end of
// the file become in each address mode and record type.
#pragma once

#include <cstdint>
#include <string_view>

#include "cvrun.h"

namespace kzhex {

class IhxWriter {
 public:
  // ehex_fill: objtoehex's and srectoehex's fill, a segment line before
  // every window's fill lines.
  IhxWriter(CvRun& run, IhxMode mode, bool ehex_fill) : run_(run), mode_(mode), ehex_fill_(ehex_fill) {}

  // One block of load-module data at its absolute address; text_address is
  // the text record's own address field (a smaller block address means the
  // base addition wrapped). False after a failed write.
  bool block(uint32_t address, uint32_t count, const uint8_t* bytes, uint32_t text_address);
  bool fill(uint8_t byte, uint32_t start, uint32_t end);
  // The start segment address line (CS, IP of the entry, or zeros).
  bool start_segment(uint32_t entry);
  // objtohex -entry: the start record after the data.
  bool start_record_at_end(bool has_entry, uint32_t entry);
  bool end_of_file();

  bool data_line(uint16_t offset, const uint8_t* bytes, size_t count);
  bool segment_line(uint16_t segment);
  bool linear_line(uint16_t upper);
  uint32_t limit() const;

 private:
  bool walk(uint32_t address, uint64_t count, const uint8_t* bytes, const uint8_t* fill);
  bool thirty_two_bit() const { return mode_ == IhxMode::none || mode_ == IhxMode::i32; }

  CvRun& run_;
  IhxMode mode_;
  bool ehex_fill_;
  uint32_t window_ = 0;
  bool segment_active_ = false, linear_active_ = false, used32_ = false;
};

class SrecWriter {
 public:
  // fixed_type: 1, 2 or 3 for -S1, -S2, -S3; 0 chooses by address.
  SrecWriter(CvRun& run, int fixed_type) : run_(run), fixed_(fixed_type) {}

  bool header(std::string_view name);
  // objtosrec's block of load-module data.
  bool block(uint32_t address, uint32_t count, const uint8_t* bytes);
  // Data of one input record: lines of type 1 to 3, split where the count
  // byte would overflow.
  bool data(int type, uint32_t address, const uint8_t* bytes, size_t count);
  bool fill(uint8_t byte, uint32_t start, uint32_t end);
  // One end record of the fixed type (objtosrec -S1/-S2/-S3).
  bool end_fixed(uint32_t entry);
  // One end record per data type used (S7, S8, S9), the first with the
  // entry; the first is always wide enough to hold the entry.
  bool end_by_use(uint32_t entry);
  bool end_record(int type, uint32_t address);

 private:
  bool lines(int type, uint32_t address, uint64_t count, const uint8_t* bytes, const uint8_t* fill);

  CvRun& run_;
  int fixed_;
  bool used_[4] = {false, false, false, false};
};

// Type of the S-record that carries an address in automatic mode.
inline int srec_type_for(uint32_t address) { return address < 0x10000 ? 1 : address < 0x1000000 ? 2 : 3; }

}  // namespace kzhex
