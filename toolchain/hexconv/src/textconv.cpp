// The text converters: srectoihex and srectoehex read S-records and write
// Intel HEX, ehextosrec and ihextosrec read Intel HEX and write S-records.
// Each input data record becomes one output data line with the same bytes;
// a record is only split where the output format cannot carry it whole (a
// 64 KiB window boundary in Intel HEX, the count byte of an S-record).
#include <algorithm>

#include "writers.h"

namespace kzhex {

using kzumsg::umsg_str;

namespace {

enum class Read { ok, end, fail };

// Reads records of one text format from the input, with the converters'
// messages: 138 for a broken record, 137 for a check sum, 115 for a read
// error.
class RecordReader {
 public:
  explicit RecordReader(CvRun& run) : run_(run), src_(run.in) {}

  // S-records: 'S', type character, count, count - 1 bytes, check sum.
  Read srec(char& type, uint8_t& count, uint8_t* bytes);
  // Intel HEX: ':', length, offset, type, data, check sum.
  Read ihx(uint8_t& length, uint16_t& offset, uint8_t& type, uint8_t* data);

 private:
  Read fail(int c) {
    if (c == ByteSource::kError)
      run_.report(115, {umsg_str(run_.s.input)});
    else
      run_.report(138, {umsg_str(run_.s.input)});
    return Read::fail;
  }
  // Two hex digits of either case; false (reported) otherwise.
  bool byte(uint8_t& out) {
    int hi = src_.get();
    if (hi < 0 || kHexValueAnyCase[static_cast<uint8_t>(hi)] > 15) {
      fail(hi);
      return false;
    }
    int lo = src_.get();
    if (lo < 0 || kHexValueAnyCase[static_cast<uint8_t>(lo)] > 15) {
      fail(lo);
      return false;
    }
    out = static_cast<uint8_t>(kHexValueAnyCase[static_cast<uint8_t>(hi)] << 4 |
                               kHexValueAnyCase[static_cast<uint8_t>(lo)]);
    return true;
  }

  CvRun& run_;
  ByteSource src_;
};

Read RecordReader::srec(char& type, uint8_t& count, uint8_t* bytes) {
  run_.poll_cancel();
  int c;
  do {
    c = src_.get();
  } while (c >= 0 && c != 'S');
  if (c == ByteSource::kEnd) return Read::end;
  if (c < 0) return fail(c);
  c = src_.get();
  if (c < 0) return fail(c);
  type = static_cast<char>(c);
  if (!byte(count)) return Read::fail;
  int need = (type == '2' || type == '8') ? 4 : (type == '3' || type == '7') ? 5 : 3;
  if ((type == '0' || type == '1' || type == '9' || need > 3) && count < need) return fail(0);
  uint32_t sum = count;
  for (int i = 0; i < count - 1; ++i) {
    if (!byte(bytes[i])) return Read::fail;
    sum += bytes[i];
  }
  uint8_t check;
  if (!byte(check)) return Read::fail;
  if (static_cast<uint8_t>(~sum) != check) {
    run_.report(137, {umsg_str(run_.s.input)});
    return Read::fail;
  }
  return Read::ok;
}

Read RecordReader::ihx(uint8_t& length, uint16_t& offset, uint8_t& type, uint8_t* data) {
  run_.poll_cancel();
  int c;
  do {
    c = src_.get();
  } while (c >= 0 && c != ':');
  if (c < 0) return fail(c);  // the file must end with its end-of-file record
  uint8_t hi, lo, check;
  if (!byte(length) || !byte(hi) || !byte(lo) || !byte(type)) return Read::fail;
  offset = static_cast<uint16_t>(hi << 8 | lo);
  uint32_t sum = length + hi + lo + type;
  for (int i = 0; i < length; ++i) {
    if (!byte(data[i])) return Read::fail;
    sum += data[i];
  }
  if (!byte(check)) return Read::fail;
  if (static_cast<uint8_t>(sum + check) != 0) {
    run_.report(137, {umsg_str(run_.s.input)});
    return Read::fail;
  }
  return Read::ok;
}

uint32_t be(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

bool bad(CvRun& run) {
  run.report(138, {umsg_str(run.s.input)});
  return false;
}

// srectoihex: data lines in the 64 KiB of plain Intel HEX; what lies above
// 0xFFFF is reported (once) and dropped.
bool ihx16_data(CvRun& run, IhxWriter& w, uint32_t address, const uint8_t* data, size_t n) {
  if (address > 0xFFFF) {
    run.address_warning(address);
    return true;
  }
  size_t fit = std::min<size_t>(n, 0x10000 - address);
  if (!w.data_line(static_cast<uint16_t>(address), data, fit)) return false;
  if (fit < n) run.address_warning(0x10000);
  return true;
}

// srectoehex: data lines in segmented windows up to 0xFFFFF.
class EhexData {
 public:
  EhexData(CvRun& run, IhxWriter& w) : run_(run), w_(w) {}
  bool put(uint32_t address, const uint8_t* data, size_t n) {
    uint64_t a = address;
    uint64_t end = a + n;  // one past the last byte
    do {
      if (a > 0xFFFFF) {
        run_.address_warning(static_cast<uint32_t>(a));
        return true;
      }
      uint16_t seg = static_cast<uint16_t>((a >> 4) & 0xF000);
      if (seg != segment_) {
        segment_ = seg;
        if (!w_.segment_line(seg)) return false;
      }
      uint64_t piece_end = std::min<uint64_t>(end, (a | 0xFFFF) + 1);
      if (!w_.data_line(static_cast<uint16_t>(a), data + (a - address), static_cast<size_t>(piece_end - a)))
        return false;
      a = piece_end;
    } while (a < end);
    return true;
  }

 private:
  CvRun& run_;
  IhxWriter& w_;
  uint16_t segment_ = 0;
};

}  // namespace

bool srec2ihx_convert(CvRun& run) {
  const bool ehex = run.prog.tool == CvTool::srectoehex;
  const CvSettings& s = run.s;
  IhxWriter w(run, ehex ? IhxMode::ehex_form : IhxMode::ihex_form, ehex);
  EhexData ehex_data(run, w);
  RecordReader reader(run);
  uint32_t entry = 0;
  // srectoehex: a start segment line comes first and is rewritten at the end.
  if (ehex && !w.start_segment(0)) return false;
  char type = 0;
  uint8_t count;
  uint8_t bytes[256];
  for (;;) {
    Read r = reader.srec(type, count, bytes);
    if (r == Read::fail) return false;
    if (r == Read::end) return bad(run);
    if (type == '0') continue;
    if (type >= '1' && type <= '3') {
      int ab = type - '1' + 2;
      uint32_t a = be(bytes, ab);
      size_t n = static_cast<size_t>(count - 1 - ab);
      if (!ehex) {
        if (!ihx16_data(run, w, a, bytes + ab, n)) return false;
      } else if (a > 0xFFFFF) {
        run.address_warning(a);
      } else if (!ehex_data.put(a, bytes + ab, n)) {
        return false;
      }
      continue;
    }
    if (type >= '7' && type <= '9') {
      int ab = '9' - type + 2;
      uint32_t a = be(bytes, ab);
      if (ehex) {
        if (a) entry = a;
        if (entry) {
          std::string line;
          uint16_t cs = static_cast<uint16_t>((entry >> 4) & 0xF000);
          uint16_t ip = static_cast<uint16_t>(entry);
          uint8_t b[4] = {static_cast<uint8_t>(cs >> 8), static_cast<uint8_t>(cs), static_cast<uint8_t>(ip >> 8),
                          static_cast<uint8_t>(ip)};
          ihx_format(line, 0x03, 0, b, 4);
          if (!run.out.rewrite(0, line)) {
            run.report(114, {umsg_str(run.s.output)});
            return false;
          }
        }
      }
      if (s.fill_given && !w.fill(s.fill_byte, s.fill_start, s.fill_end)) return false;
      return w.end_of_file();
    }
    return bad(run);
  }
}

bool ihx2srec_convert(CvRun& run) {
  const bool ehex = run.prog.tool == CvTool::ehextosrec;
  const CvSettings& s = run.s;
  SrecWriter w(run, 0);
  RecordReader reader(run);
  if (!w.header(path_stem(run.output_path()))) return false;
  uint32_t segment_base = 0, entry = 0;
  uint8_t length, type;
  uint16_t offset = 0;
  uint8_t data[256];
  for (;;) {
    if (run.highest() >= 3) return false;
    if (reader.ihx(length, offset, type, data) != Read::ok) return false;
    switch (type) {
      case 0x00: {
        uint32_t a = (ehex ? segment_base : 0) + offset;
        if (!ehex) {
          // Plain Intel HEX ends at 0xFFFF: what lies beyond is reported.
          size_t fit = std::min<size_t>(length, 0x10000 - a);
          if (!w.data(1, a, data, fit)) return false;
          if (fit < length) run.address_warning(0x10000);
          break;
        }
        // S1 below 0x10000, S2 above; a record across the boundary is split.
        if (length == 0) {
          if (!w.data(a <= 0xFFFF ? 1 : 2, a, data, 0)) return false;
          break;
        }
        size_t low = a > 0xFFFF ? 0 : std::min<size_t>(length, 0x10000 - a);
        if (low > 0 && !w.data(1, a, data, low)) return false;
        if (low < length && !w.data(2, a + static_cast<uint32_t>(low), data + low, length - low)) return false;
        break;
      }
      case 0x01:
        if (s.fill_given && !w.fill(s.fill_byte, s.fill_start, s.fill_end)) return false;
        return ehex ? w.end_by_use(entry) : w.end_record(9, 0);
      case 0x02:
        if (!ehex || length != 2) return bad(run);
        segment_base = be(data, 2) * 16;
        break;
      case 0x03:
        if (!ehex) {
          run.report(136);
          break;
        }
        if (length != 4) return bad(run);
        entry = (be(data, 2) * 16 + be(data + 2, 2)) & 0xFFFFF;
        break;
      default:
        return bad(run);
    }
  }
}

}  // namespace kzhex
