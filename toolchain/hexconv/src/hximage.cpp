// The adjusters' and binary converters' strict readers: every input file is
// parsed completely into one memory image that covers exactly the range of
// -ran. S-record and Intel HEX files must follow their record grammar to the
// letter (upper-case hex digits, check sums, an end record); any fault is
// message 138 with the file's path.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "hexio.h"
#include "hxrun.h"

namespace kzhex {

namespace {

// Where the records' bytes go. Normally the image of the whole range. A
// binary converter with one output that is a regular file (or new) keeps
// only a window instead, which moves up through the range and is written to
// the output as the records pass its end: ascending input, what the suite's
// converters and linker write, then needs no image of the range and no pass
// to fill it. Input that goes back below the window turns it into the image
// (the part already written is read back from the output), and so does an
// output that cannot be made: bin_write then reports it after the inputs
// were read, as without the window.
class RangeSink {
 public:
  RangeSink(HxRun& run, size_t size) : run_(run), size_(size) {
    struct stat st;
    if (!run.prog.adjuster && run.output_paths.size() == 1 &&
        (::stat(run.output_paths[0].c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
      stream_ = true;
      window_.resize(std::min(size_, kWindow));
    } else {
      to_image();
    }
  }

  // n bytes at offset within the range (all of them inside it).
  void put(size_t offset, const uint8_t* bytes, size_t n) {
    // The usual case at once: the next bytes of the stream, inside the
    // window (a data record's 16 bytes in one move).
    if (stream_ && offset >= base_ && offset - base_ <= high_ && offset - base_ + n <= window_.size()) {
      uint8_t* to = window_.data() + (offset - base_);
      if (n == 16)
        std::memcpy(to, bytes, 16);
      else
        std::memcpy(to, bytes, n);
      high_ = std::max(high_, offset - base_ + n);
      return;
    }
    while (n != 0) {
      if (!stream_) {
        std::memcpy(run_.image.data() + offset, bytes, n);
        return;
      }
      if (offset < base_) {
        to_image();
        continue;
      }
      const size_t at = offset - base_;
      if (at >= window_.size()) {
        flush();
        continue;
      }
      if (at > high_) std::memset(window_.data() + high_, run_.s.fill, at - high_);
      const size_t k = std::min(n, window_.size() - at);
      std::memcpy(window_.data() + at, bytes, k);
      high_ = std::max(high_, at + k);
      offset += k;
      bytes += k;
      n -= k;
    }
  }

  // After the last input: the rest of the range written, so that outputs[0]
  // holds it whole.
  void finish() {
    while (stream_ && base_ < size_) flush();
    run_.streamed = stream_;
  }

 private:
  static constexpr size_t kWindow = size_t{1} << 20;

  // Writes the window (its unwritten rest as fill) and moves it up.
  void flush() {
    run_.poll_cancel();
    if (!out_ && !open()) return;
    const size_t n = std::min(window_.size(), size_ - base_);
    if (high_ < n) std::memset(window_.data() + high_, run_.s.fill, n - high_);
    if (std::fwrite(window_.data(), 1, n, out_) != n) run_.fail(114, run_.output_paths[0]);
    base_ += n;
    high_ = 0;
  }
  bool open() {
    auto f = std::make_unique<kzsys::OutputFile>();
    if (!f->open(run_.output_paths[0], true)) {
      to_image();
      return false;
    }
    out_ = f->fp();
    run_.outputs.push_back(std::move(f));
    // The stream writes the whole range: its blocks at once.
    reserve_blocks(fileno(out_), 0, size_);
    return true;
  }
  void to_image() {
    if (!run_.image.allocate(size_)) run_.fail(936);
    uint8_t* img = run_.image.data();
    if (out_) {
      if (std::fflush(out_) != 0) run_.fail(114, run_.output_paths[0]);
      for (size_t done = 0; done < base_;) {
        const ssize_t got = ::pread(fileno(out_), img + done, base_ - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) run_.fail(114, run_.output_paths[0]);
        done += static_cast<size_t>(got);
      }
      run_.outputs.back()->discard();
      run_.outputs.pop_back();
      out_ = nullptr;
    }
    if (high_ != 0) std::memcpy(img + base_, window_.data(), high_);
    if (run_.s.fill != 0) std::memset(img + base_ + high_, run_.s.fill, size_ - base_ - high_);
    stream_ = false;
    window_ = {};
  }

  HxRun& run_;
  const size_t size_;
  bool stream_ = false;
  std::vector<uint8_t> window_;
  size_t base_ = 0;  // range offset of the window's first byte
  size_t high_ = 0;  // the window holds written bytes or fill below this
  std::FILE* out_ = nullptr;
};

uint32_t be(const uint8_t* p, size_t n) {
  switch (n) {  // the address widths, without a loop
    case 2: return uint32_t(p[0]) << 8 | p[1];
    case 3: return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    case 4: return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    default: {
      uint32_t v = 0;
      for (size_t i = 0; i < n; ++i) v = v << 8 | p[i];
      return v;
    }
  }
}

#if defined(__SSE2__)
// The usual data record of 16 bytes (count 0x13 to 0x15 by the address
// width ab) in three steps of 16 digits from its count on: count, address,
// data and check sum to out (24 bytes, junk past the record). False when
// the record has another count, a wrong digit or a check sum that does not
// fit (the general path then reads it).
inline bool record16(const char* digits, size_t ab, uint8_t* out) {
  __m128i a, b, c;
  const uint64_t valid = hex_decode16(digits, a) | uint64_t{hex_decode16(digits + 16, b)} << 16 |
                         uint64_t{hex_decode16(digits + 32, c)} << 32;
  const __m128i x = hex_join32(a, b), y = hex_join32(c, _mm_setzero_si128());
  const size_t count = static_cast<uint32_t>(_mm_cvtsi128_si32(x)) & 0xFF;
  if (count != 17 + ab) return false;
  const uint64_t need = (uint64_t{1} << (2 * (count + 1))) - 1;
  if ((valid & need) != need) return false;
  // All count + 1 bytes add up to 0xFF.
  const __m128i keep = hex_keep_first(count + 1 - 16);
  const __m128i s = _mm_add_epi64(_mm_sad_epu8(x, _mm_setzero_si128()), _mm_sad_epu8(_mm_and_si128(y, keep), _mm_setzero_si128()));
  if (((_mm_cvtsi128_si32(s) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(s, s))) & 0xFF) != 0xFF) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), y);
  return true;
}
#endif

class StrictReader {
 public:
  StrictReader(HxRun& run, RangeSink& sink, std::FILE* fp, const std::string& path)
      : run_(run), sink_(sink), src_(fp), path_(path) {}

  // Next byte, or ByteSource::kEnd; a read error is 115.
  int get() {
    int c = src_.get();
    if (c == ByteSource::kError) run_.fail(115, path_);
    return c;
  }
  [[noreturn]] void bad() { run_.fail(138, path_); }
  uint8_t hex_byte() {
    int hi = get();
    int lo = get();
    if (hi < 0 || lo < 0) bad();
    uint8_t h = kHexValueUpper[static_cast<uint8_t>(hi)], l = kHexValueUpper[static_cast<uint8_t>(lo)];
    if (h > 15 || l > 15) bad();
    return static_cast<uint8_t>(h << 4 | l);
  }
  // n bytes of hex digits into out, added to sum: at once when the chunk
  // holds them all, else byte by byte across its end.
  void hex_bytes(uint8_t* out, size_t n, uint32_t& sum) {
    if (src_.available() >= 2 * n) {
      if (!hex_decode_upper(src_.peek(), n, out, sum, src_.available())) bad();
      src_.skip(2 * n);
      return;
    }
    for (size_t i = 0; i < n; ++i) sum += out[i] = hex_byte();
  }
  // One S-record after its mark: the type character, the count, count - 1
  // bytes and the check sum, which must match; from the chunk at once where
  // it holds the longest record.
  void srec_record(int& type, uint8_t& count, uint8_t* bytes) {
    constexpr size_t kLongest = 1 + 2 * 256 + 32;  // with what the last step reads ahead
    const bool whole = src_.available() >= kLongest;
    type = whole ? static_cast<uint8_t>(*src_.peek()) : get();
    if (type < '0' || type > '9' || type == '4' || type == '6') bad();
    if (!whole) {
      count = hex_byte();
      if (count == 0) bad();
      uint32_t sum = count;
      hex_bytes(bytes, count - 1u, sum);
      if (static_cast<uint8_t>(~sum) != hex_byte()) bad();
      return;
    }
    // The count by itself, then the bytes and the check sum in one pass
    // (the sum it adds up loses the check sum again).
    const char* p = src_.peek();
    const size_t left = src_.available();
    const uint8_t hi = kHexValueUpper[static_cast<uint8_t>(p[1])], lo = kHexValueUpper[static_cast<uint8_t>(p[2])];
    if (hi > 15 || lo > 15) bad();
    count = static_cast<uint8_t>(hi << 4 | lo);
    if (count == 0) bad();
    const size_t n = count - 1u;
    uint32_t sum = 0;
    if (!hex_decode_upper(p + 3, n + 1, bytes, sum, left - 3)) bad();
    const uint8_t check = bytes[n];
    if (static_cast<uint8_t>(~(sum - check + count)) != check) bad();
    src_.skip(3 + 2 * n + 2);
  }
  // The data records that follow in their usual form (a line end, the mark
  // and a type '1' to '3'), as long as the chunk holds the longest record
  // and what decoding reads ahead: decoded where they lie in the chunk, each
  // straight to the sink, and counted. Returns at anything else, which the
  // general path then reads (and reports, if it is wrong).
  void srec_data_run(uint32_t& data_records) {
    constexpr size_t kRoom = 6 + 2 * 255 + 32;
    alignas(16) uint8_t bytes[256 + 16];
    while (src_.available() >= kRoom) {
      const char* p = src_.peek();
      if (p[0] != '\r' || p[1] != '\n' || p[2] != 'S' || p[3] < '1' || p[3] > '3') return;
#if defined(__SSE2__)
      {
        // Most records carry 16 bytes.
        const size_t ab = static_cast<size_t>(p[3] - '1' + 2);
        if (record16(p + 4, ab, bytes)) {
          if ((++records_ & 0xFF) == 0) run_.poll_cancel();
          place(be(bytes + 1, ab), bytes + 1 + ab, 16);
          ++data_records;
          src_.skip(4 + 2 * (ab + 18));
          continue;
        }
      }
#endif
      const uint8_t hi = kHexValueUpper[static_cast<uint8_t>(p[4])], lo = kHexValueUpper[static_cast<uint8_t>(p[5])];
      if ((hi | lo) > 15) return;
      const size_t count = static_cast<size_t>(hi << 4 | lo);
      if (count == 0) return;
      // Address, data and check sum; all of them add up to 0xFF with the count.
      uint32_t sum = 0;
      if (!hex_decode_upper_ahead(p + 6, count, bytes, sum) || ((sum + count) & 0xFF) != 0xFF) return;
      if ((++records_ & 0xFF) == 0) run_.poll_cancel();
      const size_t ab = static_cast<size_t>(p[3] - '1' + 2), n = count - 1;
      if (n >= ab) place(be(bytes, ab), bytes + ab, n - ab);
      ++data_records;
      src_.skip(6 + 2 * count);
    }
  }

  // The mark of the next record: at the very start of the file it must be
  // the first byte; later everything up to the next mark is skipped. False
  // at the end of the file after the first record.
  bool next_mark(char mark, bool first) {
    // A stop is looked at every 256 records (a few microseconds).
    if ((++records_ & 0xFF) == 0) run_.poll_cancel();
    // The usual line end before the next mark, at once.
    if (!first && src_.available() >= 3) {
      const char* p = src_.peek();
      if (p[0] == '\r' && p[1] == '\n' && p[2] == mark) {
        src_.skip(3);
        return true;
      }
    }
    int c = get();
    if (first) {
      if (c != mark) bad();
      return true;
    }
    while (c != mark && c != ByteSource::kEnd) c = get();
    return c == mark;
  }

  void place(uint64_t address, const uint8_t* bytes, size_t count) {
    const HxSettings& s = run_.s;
    uint64_t from = std::max<uint64_t>(address, s.range_start);
    uint64_t to = std::min<uint64_t>(address + count, static_cast<uint64_t>(s.range_end) + 1);
    if (from < to) sink_.put(static_cast<size_t>(from - s.range_start), bytes + (from - address), to - from);
  }

 private:
  HxRun& run_;
  RangeSink& sink_;
  uint32_t records_ = 0;
  ByteSource src_;
  const std::string& path_;
};

void read_srec(HxRun& run, StrictReader& r) {
  bool header = false, s5_seen = false, end_seen = false;
  bool s5_big = false;
  uint32_t s5_value = 0, data_records = 0;
  uint8_t bytes[256];
  for (bool first = true; r.next_mark('S', first); first = false) {
    int type = 0;
    uint8_t count = 0;
    r.srec_record(type, count, bytes);
    const size_t n = count - 1u;
    switch (type) {
      case '0':
        if (header) r.bad();
        header = true;
        if (run.s0_text.empty()) {
          std::string t = "S0";
          srec_hex_append(t, count);
          for (size_t i = 0; i < n; ++i) srec_hex_append(t, bytes[i]);
          uint32_t sum = count;
          for (size_t i = 0; i < n; ++i) sum += bytes[i];
          srec_hex_append(t, static_cast<uint8_t>(~sum));
          run.s0_text = t;
        }
        break;
      case '1': case '2': case '3': {
        if (!header) r.bad();
        size_t ab = static_cast<size_t>(type - '1' + 2);
        if (n >= ab) r.place(be(bytes, ab), bytes + ab, n - ab);
        ++data_records;
        end_seen = false;
        r.srec_data_run(data_records);
        break;
      }
      case '5':
        if (!header || s5_seen) r.bad();
        s5_seen = true;
        for (size_t i = 0; i < n; ++i) {
          if (s5_value >> 24) s5_big = true;
          s5_value = s5_value << 8 | bytes[i];
        }
        end_seen = false;
        break;
      default: {  // S7, S8, S9
        size_t ab = static_cast<size_t>('9' - type + 2);
        if (!header || count != ab + 1) r.bad();
        run.start_address = be(bytes, ab);
        run.start_seen = true;
        end_seen = true;
        break;
      }
    }
  }
  if (!end_seen || (s5_seen && (s5_big || s5_value != data_records))) r.bad();
}

void read_ihex(HxRun& run, StrictReader& r) {
  // Each file starts from no extended address (records of a file before it
  // do not carry over).
  uint32_t segment_base = 0, linear_base = 0;
  bool eof = false;
  uint8_t data[256];
  const bool adjuster = run.prog.tool == HxTool::hexadjust;
  for (bool first = true; r.next_mark(':', first); first = false) {
    uint8_t length = r.hex_byte();
    uint8_t hi = r.hex_byte(), lo = r.hex_byte();
    int t1 = r.get();
    if (t1 != '0') r.bad();
    int t2 = r.get();
    if (t2 < 0 || kHexValueUpper[static_cast<uint8_t>(t2)] > 15) r.bad();
    uint8_t type = kHexValueUpper[static_cast<uint8_t>(t2)];
    uint32_t sum = length + hi + lo + type;
    r.hex_bytes(data, length, sum);
    uint8_t check = r.hex_byte();
    if (static_cast<uint8_t>(sum + check) != 0) r.bad();
    uint32_t offset = static_cast<uint32_t>(hi << 8 | lo);
    switch (type) {
      case 0x00:
        r.place(static_cast<uint64_t>(segment_base) + linear_base + offset, data, length);
        eof = false;
        break;
      case 0x01:
        eof = true;
        break;
      case 0x02:
        segment_base = be(data, length) * 16;
        linear_base = 0;
        break;
      case 0x04:
        linear_base = be(data, length) << 16;
        segment_base = 0;
        break;
      case 0x03:
        if (!adjuster) break;
        if (length < 4) r.bad();
        run.start_address = be(data, 2) * 16 + be(data + 2, 2);
        run.start_seen = true;
        break;
      case 0x05:
        if (!adjuster) break;
        if (length < 4) r.bad();
        run.start_address = be(data, 4);
        run.start_seen = true;
        break;
      default:
        run.fail(999, "1");
    }
  }
  if (!eof) r.bad();
}

}  // namespace

void srec_hex_append(std::string& out, uint8_t b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 15];
}

void hx_read_inputs(HxRun& run) {
  const HxSettings& s = run.s;
  if (s.range_end - s.range_start >= 0x7FFFFFFF) run.fail(144);
  size_t size = static_cast<size_t>(s.range_end - s.range_start) + 1;
  RangeSink sink(run, size);
  for (const HxFileEntry& f : run.files) {
    if (f.option_file) continue;
    std::FILE* fp = std::fopen(f.path.c_str(), "rb");
    if (!fp) run.fail(113, f.path);
    struct Closer {
      std::FILE* fp;
      ~Closer() { std::fclose(fp); }
    } closer{fp};
    auto reader = std::make_unique<StrictReader>(run, sink, fp, f.path);
    if (run.prog.srec_input)
      read_srec(run, *reader);
    else
      read_ihex(run, *reader);
  }
  sink.finish();
}

}  // namespace kzhex
