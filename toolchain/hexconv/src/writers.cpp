// Intel HEX and S-record writers: window walks with their extended address
// lines, clipping at a mode's limit, fill lines, start and end records.
#include "writers.h"

#include <algorithm>
#include <cstring>

namespace kzhex {

namespace {

// Turns blocks, fill ranges and entry addresses into Intel HEX or S-record lines. The block calls
// clip a range to what the mode can address, then walk and lines cut it into batches, format each
// into run_.out and pass it on with run_.emit(). Both writers carry state from call to call: the
// Intel HEX side keeps the window and the kind of base in force, the S-record side the data types
// used. The closing records depend on that state, so they must be asked for after the data. A
// false result means that emit failed; clipped or skipped data only warns and still returns true.
constexpr uint32_t kLine = kDataPerLine;  // data bytes per line of the writers
// Data lines are formatted this many bytes at a time between two hand-overs
// to the output.
constexpr uint64_t kBatch = 4096;

}  // namespace

// ---- Intel HEX ----

uint32_t IhxWriter::limit() const {
  // Highest address the mode can express, inclusive. Modes not named here get the full 32 bits, so
  // a new narrower mode needs its own case.
  switch (mode_) {
    case IhxMode::i16: case IhxMode::ihex_form: return 0xFFFF;
    case IhxMode::i20: case IhxMode::ehex_form: return 0xFFFFF;
    default: return 0xFFFFFFFF;
  }
}

bool IhxWriter::data_line(uint16_t offset, const uint8_t* bytes, size_t count) {
  ihx_format(run_.out.buf(), 0x00, offset, bytes, count);
  return run_.emit();
}

bool IhxWriter::segment_line(uint16_t segment) {
  uint8_t b[2] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
  ihx_format(run_.out.buf(), 0x02, 0, b, 2);
  return run_.emit();
}

bool IhxWriter::linear_line(uint16_t upper) {
  uint8_t b[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
  ihx_format(run_.out.buf(), 0x04, 0, b, 2);
  return run_.emit();
}

// Splits the range at 64 KB windows, because a data line has only a 16-bit offset. count must not
// be 0, or last would fall before address. The base state outlives the call: 0x1FFF0 with 0x20
// bytes gives segment 0x1000, 16 bytes at offset 0xFFF0, segment 0x2000, 16 bytes at 0; a
// following block at 0x20010 needs no new base line.
bool IhxWriter::walk(uint32_t address, uint64_t count, const uint8_t* bytes, const uint8_t* fill) {
  uint64_t last = address + count - 1;
  for (uint64_t w = address >> 16; w <= last >> 16; ++w) {
    uint32_t win = static_cast<uint32_t>(w);
    if (win == 0) {
      // The two flags alone decide whether a base must be cancelled; a file that stays below
      // 0x10000 gets no base line at all.
      if (linear_active_) {
        if (!linear_line(0)) return false;
        linear_active_ = false;
      }
      if (segment_active_) {
        if (!segment_line(0)) return false;
        segment_active_ = false;
      }
      window_ = 0;
    } else if (win <= 15) {
      segment_active_ = true;
      if (win != window_) {
        window_ = win;
        // The other kind of base is zeroed before the new one is set, so that a stale linear base
        // does not linger beside the segment.
        if (linear_active_) {
          if (!linear_line(0)) return false;
          linear_active_ = false;
        }
        // A segment counts in units of 16 bytes: window 3 gives 0x3000, which is base 0x30000.
        if (!segment_line(static_cast<uint16_t>(win * 0x1000))) return false;
      }
    } else {
      used32_ = true;
      linear_active_ = true;
      if (win != window_) {
        window_ = win;
        if (segment_active_) {
          if (!segment_line(0)) return false;
          segment_active_ = false;
        }
        if (!linear_line(static_cast<uint16_t>(win))) return false;
      }
    }
    uint64_t from = std::max<uint64_t>(address, w << 16);
    uint64_t to = std::min<uint64_t>(last, (w << 16) | 0xFFFF);
    // The end is already cut to the window, so the 16-bit offset cannot wrap inside a batch. Fill
    // passes the same one-line pattern for every batch, and the last argument tells the formatter
    // which kind of source it has.
    for (uint64_t a = from; a <= to; a += kBatch) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(kBatch, to - a + 1));
      ihx_data_lines(run_.out.buf(), static_cast<uint16_t>(a), bytes ? bytes + (a - address) : fill, n, !bytes);
      if (!run_.emit()) return false;
    }
  }
  return true;
}

bool IhxWriter::block(uint32_t address, uint32_t count, const uint8_t* bytes, uint32_t text_address) {
  if (count == 0) return true;
  uint64_t last = static_cast<uint64_t>(address) + count - 1;
  // Noted before any check, so even a block that is skipped or clipped below counts here, with its
  // end capped at 32 bits.
  run_.note_block(address, static_cast<uint32_t>(std::min<uint64_t>(last, 0xFFFFFFFF)));
  if (address < text_address) {
    run_.wrap_warning();
    return true;
  }
  uint32_t lim = limit();
  if (address > lim) {
    run_.address_warning(address);
    return true;
  }
  if (thirty_two_bit() && address > 0xFFFFF) used32_ = true;
  if (last > 0xFFFFFFFF) {
    run_.wrap_warning();
    last = 0xFFFFFFFF;
  } else if (last > lim) {
    // lim + 1 is the first address dropped and cannot overflow, as last still fits 32 bits here.
    // With limit 0xFFFF, 0x20 bytes at 0xFFF0 warn about 0x10000 and 16 bytes are written.
    run_.address_warning(lim + 1);
    last = lim;
  }
  return walk(address, last - address + 1, bytes, nullptr);
}

bool IhxWriter::fill(uint8_t byte, uint32_t start, uint32_t end) {
  uint8_t f[kLine];
  std::memset(f, byte, sizeof f);
  if (start > end) return true;
  if (!ehex_fill_) return walk(start, static_cast<uint64_t>(end) - start + 1, nullptr, f);
  for (uint32_t w = start >> 16; w <= end >> 16; ++w) {
    if (!segment_line(static_cast<uint16_t>(w * 0x1000))) return false;
    uint64_t from = std::max<uint64_t>(start, static_cast<uint64_t>(w) << 16);
    uint64_t to = std::min<uint64_t>(end, (static_cast<uint64_t>(w) << 16) | 0xFFFF);
    for (uint64_t a = from; a <= to; a += kLine)
      if (!data_line(static_cast<uint16_t>(a), f, static_cast<size_t>(std::min<uint64_t>(kLine, to - a + 1))))
        return false;
  }
  return true;
}

bool IhxWriter::start_segment(uint32_t entry) {
  // CS keeps only the top digit of a 20-bit address and IP the low 16 bits: 0x12345 becomes
  // 1000:2345, and 0x1000 * 16 + 0x2345 gives the entry back.
  uint16_t cs = static_cast<uint16_t>((entry >> 4) & 0xF000);
  uint16_t ip = static_cast<uint16_t>(entry & 0xFFFF);
  uint8_t b[4] = {static_cast<uint8_t>(cs >> 8), static_cast<uint8_t>(cs), static_cast<uint8_t>(ip >> 8),
                  static_cast<uint8_t>(ip)};
  ihx_format(run_.out.buf(), 0x03, 0, b, 4);
  return run_.emit();
}

bool IhxWriter::start_record_at_end(bool has_entry, uint32_t entry) {
  if (!has_entry) {
    run_.report(504);
    return true;
  }
  // used32_ is set once data has reached past 0xFFFFF; from then on the entry goes out as a full
  // 32-bit linear start, however small it is.
  if (used32_) {
    uint8_t b[4] = {static_cast<uint8_t>(entry >> 24), static_cast<uint8_t>(entry >> 16),
                    static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)};
    ihx_format(run_.out.buf(), 0x05, 0, b, 4);
    return run_.emit();
  }
  // CS:IP as built by start_segment holds 20 bits, so a larger entry gets a warning and no start
  // record.
  if (entry > 0xFFFFF) {
    run_.address_warning(entry);
    return true;
  }
  return start_segment(entry);
}

bool IhxWriter::end_of_file() {
  ihx_format(run_.out.buf(), 0x01, 0, nullptr, 0);
  return run_.emit();
}

// ---- S-records ----

bool SrecWriter::header(std::string_view name) {
  // The count byte covers address, data and check sum: 2 + 252 + 1 = 255, its maximum.
  if (name.size() > 252) name = name.substr(0, 252);
  srec_format(run_.out.buf(), 0, 0, 2, reinterpret_cast<const uint8_t*>(name.data()), name.size());
  return run_.emit();
}

bool SrecWriter::data(int type, uint32_t address, const uint8_t* bytes, size_t count) {
  used_[type] = true;
  size_t max = srec_max_data(type);
  size_t done = 0;
  // The body runs at least once, so an input record without data still yields one empty line of
  // its type.
  do {
    size_t n = std::min(max, count - done);
    srec_format(run_.out.buf(), type, address + static_cast<uint32_t>(done), srec_address_bytes(type),
                bytes + done, n);
    if (!run_.emit()) return false;
    done += n;
  } while (done < count);
  return true;
}

bool SrecWriter::lines(int type, uint32_t address, uint64_t count, const uint8_t* bytes, const uint8_t* fill) {
  // Marks the type for end_by_use even if count is 0; the callers pass only ranges of at least one
  // byte.
  used_[type] = true;
  for (uint64_t i = 0; i < count; i += kBatch) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(kBatch, count - i));
    srec_data_lines(run_.out.buf(), type, static_cast<uint32_t>(address + i), bytes ? bytes + i : fill, n, !bytes);
    if (!run_.emit()) return false;
  }
  return true;
}

bool SrecWriter::block(uint32_t address, uint32_t count, const uint8_t* bytes) {
  if (count == 0) return true;
  uint64_t last = static_cast<uint64_t>(address) + count - 1;
  run_.note_block(address, static_cast<uint32_t>(std::min<uint64_t>(last, 0xFFFFFFFF)));
  if (last > 0xFFFFFFFF) {
    run_.wrap_warning();
    last = 0xFFFFFFFF;
  }
  if (fixed_ == 1 || fixed_ == 2) {
    uint32_t lim = fixed_ == 1 ? 0xFFFF : 0xFFFFFF;
    if (address > lim) {
      run_.address_warning(address);
      return true;
    }
    if (last > lim) {
      // Unlike the Intel HEX block, this warning names the last address of the block, not the
      // first one dropped.
      run_.address_warning(static_cast<uint32_t>(last));
      last = lim;
    }
    return lines(fixed_, address, last - address + 1, bytes, nullptr);
  }
  if (fixed_ == 3) return lines(3, address, last - address + 1, bytes, nullptr);
  // Automatic: S1 below 0x10000, S2 below 0x1000000, S3 above; a block
  // that crosses a boundary is split there.
  static const uint64_t kBounds[4] = {0, 0x10000, 0x1000000, 0x100000000};
  // Each pass intersects the block with one type's range. For 0x20 bytes at 0xFFF0, type 1 takes
  // 16 bytes, type 2 takes 0x10000 to 0x1000F from bytes + 16, and type 3 finds from > to and is
  // passed over.
  for (int type = 1; type <= 3; ++type) {
    uint64_t from = std::max<uint64_t>(address, kBounds[type - 1]);
    uint64_t to = std::min<uint64_t>(last, kBounds[type] - 1);
    if (from > to) continue;
    if (!lines(type, static_cast<uint32_t>(from), to - from + 1, bytes + (from - address), nullptr)) return false;
  }
  return true;
}

bool SrecWriter::fill(uint8_t byte, uint32_t start, uint32_t end) {
  uint8_t f[kLine];
  std::memset(f, byte, sizeof f);
  if (start > end) return true;
  static const uint64_t kBounds[4] = {0, 0x10000, 0x1000000, 0x100000000};
  for (int type = 1; type <= 3; ++type) {
    uint64_t from = std::max<uint64_t>(start, kBounds[type - 1]);
    uint64_t to = std::min<uint64_t>(end, kBounds[type] - 1);
    if (from <= to && !lines(type, static_cast<uint32_t>(from), to - from + 1, nullptr, f)) return false;
  }
  return true;
}

bool SrecWriter::end_record(int type, uint32_t address) {
  srec_format(run_.out.buf(), type, address, srec_address_bytes(type), nullptr, 0);
  return run_.emit();
}

bool SrecWriter::end_fixed(uint32_t entry) {
  switch (fixed_) {
    // An entry too wide for the fixed type's address field is replaced by 0, without a warning.
    case 1: return end_record(9, entry > 0xFFFF ? 0 : entry);
    case 2: return end_record(8, entry > 0xFFFFFF ? 0 : entry);
    default: return end_record(7, entry);
  }
}

bool SrecWriter::end_by_use(uint32_t entry) {
  // S7 ends S3 data, S8 S2 data, S9 S1 data.
  int order[3];
  int n = 0;
  if (used_[3]) order[n++] = 7;
  if (used_[2]) order[n++] = 8;
  if (used_[1]) order[n++] = 9;
  // With no data written at all, the file still gets one end record.
  if (n == 0) order[n++] = 9;
  // The first record carries the entry: when its address field is too
  // narrow, the record type that holds the entry goes first instead.
  int need = entry <= 0xFFFF ? 9 : entry <= 0xFFFFFF ? 8 : 7;
  // A lower number means a wider address field. With only S1 data and entry 0x12345, need is 8 and
  // the order becomes S8 with the entry, then S9 with 0. Since 7 is never greater than need, at
  // most two types are in use here and the added one fits the array.
  if (order[0] > need) {
    int rest[3];
    int m = 0;
    for (int i = 0; i < n; ++i)
      if (order[i] != need) rest[m++] = order[i];
    order[0] = need;
    for (int i = 0; i < m; ++i) order[i + 1] = rest[i];
    n = m + 1;
  }
  for (int i = 0; i < n; ++i)
    if (!end_record(order[i], i == 0 ? entry : 0)) return false;
  return true;
}

}  // namespace kzhex
