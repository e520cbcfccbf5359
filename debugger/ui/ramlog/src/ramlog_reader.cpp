// The RAM checker log reader: both forms, with the notice, version, channel
// and bank checks; the header is parsed once and samples are decoded one by
// one from the bytes, so a mapped log is read only where it is looked at.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kzramlog/ramlog.h"

namespace ramlog {

namespace {

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more never shifts
// into the sign of an int.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t half(const uint8_t* p, bool big) { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }

bool versionOk(int major, int minor, int revision, std::string* reason) {
  if (major > 2 || (major == 2 && (minor > 1 || (minor == 1 && revision != 0)))) {
    *reason = "version";
    return false;
  }
  return true;
}

// Both forms put 20 characters of format name before the notice, and 20 + 29 gives the minimum of
// 49. What follows the notice, such as the year, is not compared.
bool noticeOk(std::string_view id, std::string* reason) {
  if (id.size() < 49 || id.compare(20, 29, kNotice) != 0) {
    *reason = "notice";
    return false;
  }
  return true;
}

bool sizeOk(const LogChannel& c, std::string* reason) {
  if (c.size > 2) return *reason = "channels", false;
  return true;
}

// The header numbers are big-endian whatever byte 148 says, since that flag describes the sample
// data. A refusal can leave the layout partly filled, so a caller must look at the result first.
bool parseRaw(std::string_view bytes, LogLayout* f, std::string* reason) {
  if (bytes.size() < kHeaderSize) return *reason = "header", false;
  const auto* h = reinterpret_cast<const uint8_t*>(bytes.data());
  if (!noticeOk(bytes.substr(0, 128), reason)) return false;
  f->major = h[128], f->minor = h[129], f->revision = h[130];
  if (!versionOk(f->major, f->minor, f->revision, reason)) return false;
  // Below 2: read as 2.1.0.
  if (f->major < 2) f->major = 2, f->minor = 1, f->revision = 0;
  f->interval = be32(h + 132), f->bank = be32(h + 136), f->start = be32(h + 140);
  const uint32_t N = be32(h + 144);
  f->bigEndian = be32(h + 148) ? 1 : 0;
  f->wide = h[152] ? 1 : 0;
  f->stopMarked = h[153] ? 1 : 0;
  // Unlike the words before it, the start value is stored lowest byte first, which matches how the
  // writer fills bytes 156 to 163.
  f->startValue = uint64_t(h[156]) | uint64_t(h[157]) << 8 | uint64_t(h[158]) << 16 | uint64_t(h[159]) << 24 |
                  uint64_t(h[160]) << 32 | uint64_t(h[161]) << 40 | uint64_t(h[162]) << 48 | uint64_t(h[163]) << 56;
  f->hasStartValue = 1;
  // The bound on N comes before the multiplication and the loop, and DecodeSample sizes its CSV
  // field array by the same limit.
  if (N > uint32_t(kMaxChannels)) return *reason = "channels", false;
  const size_t dataStart = kHeaderSize + size_t(kRecordSize) * N;
  if (bytes.size() < dataStart) return *reason = "channels", false;
  for (uint32_t i = 0; i < N; ++i) {
    const uint8_t* r = h + kHeaderSize + i * kRecordSize;
    LogChannel c;
    c.address = be32(r), c.size = be32(r + 4);
    // A name may fill its 120 bytes with no closing zero, so the length search is bounded.
    c.name.assign(reinterpret_cast<const char*>(r + 8), strnlen(reinterpret_cast<const char*>(r + 8), 120));
    if (!sizeOk(c, reason)) return false;
    f->channels.push_back(c);
  }
  f->dataStart = dataStart;
  // The older layout (byte 152 = 0) keeps 16 values of 2 bytes a channel.
  f->record = (f->stopMarked ? 244 : 208) + (f->wide ? 64 : 32) * size_t(N);
  // The division drops an unfinished last bank. A plain wide log with two channels has 208 + 128 =
  // 336 bytes a bank, so 1000 bytes of data give 2 banks or 32 samples, and the last 328 bytes are
  // not used.
  f->samples = 16 * ((bytes.size() - dataStart) / f->record);
  return true;
}

// Hexadecimal fields split at commas (a field that is no number reads 0).
size_t hexFields(std::string_view line, uint64_t* out, size_t most) {
  size_t n = 0, at = 0;
  // The <= lets a trailing comma yield one more field: "1,2," gives 1, 2 and 0, and an empty line
  // gives a single 0.
  while (n < most && at <= line.size()) {
    size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) comma = line.size();
    uint64_t v = 0;
    for (size_t i = at; i < comma; ++i) {
      const char c = line[i];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      // A bad digit ends the field but keeps what was read before it, so "1G2" reads 1.
      if (d < 0) break;
      v = v << 4 | uint64_t(d);
    }
    out[n++] = v;
    at = comma + 1;
  }
  return n;
}

bool parseCsv(std::string_view bytes, LogLayout* f, std::string* reason, const std::function<void(size_t)>& passed) {
  f->csv = 1;
  size_t at = bytes.substr(0, 130).find("\r\n");
  if (at == std::string_view::npos || at > 128) return *reason = "header", false;
  if (!noticeOk(bytes.substr(0, at), reason)) return false;
  size_t next = bytes.find("\r\n", at + 2);
  if (next == std::string_view::npos) return *reason = "header", false;
  uint64_t v[12] = {};
  const size_t n = hexFields(bytes.substr(at + 2, next - at - 2), v, 12);
  // The seven required fields run up to the channel count; the fourth is read but not used.
  if (n < 7) return *reason = "header", false;
  f->major = int(v[0]), f->minor = int(v[1]), f->revision = int(v[2]);
  if (!versionOk(f->major, f->minor, f->revision, reason)) return false;
  if (f->major < 2) f->major = 2, f->minor = 1, f->revision = 0;
  // The CSV form has no bank field, so the 16 samples a bank of the writer are filled in.
  f->interval = uint32_t(v[4]), f->start = uint32_t(v[5]), f->bank = 16;
  // Compared in 64 bits before the narrowing, so a huge count cannot wrap to a small one.
  if (v[6] > uint64_t(kMaxChannels)) return *reason = "channels", false;
  const uint32_t N = uint32_t(v[6]);
  // Fields after N may be missing: they read 0.
  f->bigEndian = n > 7 && v[7] != 0;
  f->wide = n > 8 ? int(v[8] != 0) : 0;
  f->stopMarked = n > 9 && v[9] != 0;
  // The writer puts the start value in the CSV header of stop-marked logs only.
  f->hasStartValue = f->stopMarked;
  f->startValue = n > 10 ? v[10] : 0;
  at = next + 2;
  for (uint32_t i = 0; i < N; ++i) {
    next = bytes.find("\r\n", at);
    if (next == std::string_view::npos) return *reason = "channels", false;
    const std::string_view line = bytes.substr(at, next - at);
    // The name is whatever follows the second comma, so commas inside a name are kept.
    const size_t c1 = line.find(','), c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return *reason = "channels", false;
    uint64_t w[2] = {};
    hexFields(line.substr(0, c2), w, 2);
    LogChannel c;
    c.address = uint32_t(w[0]), c.size = uint32_t(w[1]);
    c.name = std::string(line.substr(c2 + 1));
    if (!sizeOk(c, reason)) return false;
    f->channels.push_back(c);
    at = next + 2;
  }
  f->dataStart = at;
  // Line length with its CR LF: a plain line with two channels takes 33 + 18 = 51 bytes. Fixed
  // lengths let DecodeSample jump straight to line k.
  f->record = (f->stopMarked ? 44 : 33) + 9 * size_t(N);
  f->samples = (bytes.size() - at) / f->record;
  // Every line must end where its length says; the first that does not
  // ends the samples there.
  const char* d = bytes.data() + at;
  // Spaces the progress calls about 16 MB apart; the lower bound of 1 keeps the modulus below from
  // being zero.
  const uint64_t every = std::max<uint64_t>(1, (uint64_t(16) << 20) / f->record);
  for (uint64_t k = 0; k < f->samples; ++k) {
    if (passed && k % every == every - 1) passed(at + k * f->record);
    const char* e = d + k * f->record + f->record - 2;
    if (e[0] != '\r' || e[1] != '\n') {
      // A bad line does not fail the parse: the samples before it stay usable and badLine tells
      // where they end.
      f->samples = k, f->badLine = int64_t(k);
      break;
    }
  }
  return true;
}

}  // namespace

uint32_t StoredWord(const uint8_t* p, bool big) {
  return big ? be32(p) : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The low address bits choose the part of the stored word: a halfword at 0x1006 has address & 2
// set and comes from bytes 2 and 3. Byte order matters for 16 and 32 bits, not for a single byte.
uint32_t PickValue(const uint8_t* stored, uint32_t address, int bits, bool big) {
  if (bits == 8) return stored[address & 3];
  if (bits == 16) return half(stored + ((address & 2) ? 2 : 0), big);
  return StoredWord(stored, big);
}

// The older layout stores halfwords whatever the size code says. The channel must be a valid index
// when the log is wide.
int ChannelBits(const LogLayout& layout, int channel) {
  if (!layout.wide) return 16;
  const uint32_t size = layout.channels[size_t(channel)].size;
  return size == 0 ? 8 : size == 1 ? 16 : 32;
}

bool ParseLog(std::string_view bytes, LogLayout* out, std::string* reason, const std::function<void(size_t)>& passed) {
  *out = LogLayout();
  // Anything without the CSV name goes to the raw parser, which refuses it by length or notice if
  // it is no log.
  if (bytes.substr(0, 20) == "RAM Logger CSV DATA ") return parseCsv(bytes, out, reason, passed);
  return parseRaw(bytes, out, reason);
}

// The bytes must be those the layout was parsed from and k must be below f.samples; neither is
// checked here.
void DecodeSample(std::string_view bytes, const LogLayout& f, uint64_t k, SampleFields* out) {
  *out = SampleFields();
  const size_t N = f.channels.size();
  const bool big = f.bigEndian != 0;
  if (f.csv) {
    uint64_t x[9 + kMaxChannels] = {};
    hexFields(bytes.substr(f.dataStart + k * f.record, f.record - 2), x, 9 + N);
    const uint64_t* v = x;
    // Stop-marked lines start with three more fields; stepping over them lets the code below use
    // the same indexes for both kinds.
    if (f.stopMarked) out->stop = int(x[0] & 1), out->stopHead2 = uint16_t(x[1]), out->run = uint16_t(x[2]), v = x + 3;
    out->valid = v[0] != 0;
    out->info0 = uint16_t(v[1]), out->info1 = uint16_t(v[2]), out->info2 = uint32_t(v[3]);
    out->info3 = uint16_t(v[4]), out->events = uint16_t(v[5]);
    for (size_t i = 0; i < N; ++i) {
      const uint32_t w = uint32_t(v[6 + i]);
      // CSV holds the value as a number, so its bytes are put back in target order for StoredWord
      // and PickValue. 0x12345678 becomes 12 34 56 78 when big-endian and 78 56 34 12 otherwise.
      for (int b = 0; b < 4; ++b) out->stored[i][b] = uint8_t(w >> (big ? 24 - 8 * b : 8 * b));
    }
    return;
  }
  // Sample 35 is sample 3 of bank 2.
  const auto* bank = reinterpret_cast<const uint8_t*>(bytes.data()) + f.dataStart + (k / 16) * f.record;
  const uint32_t s = uint32_t(k % 16);
  // A stop-marked bank has 4 head bytes and 32 bytes of run bits before the 16-byte bank header,
  // hence 52 and the valid count at 36.
  const uint8_t* info = bank + (f.stopMarked ? 52 : 16);
  out->valid = s < be32(bank + (f.stopMarked ? 36 : 0));
  if (f.stopMarked) {
    out->stop = (half(bank, big) >> s) & 1;
    out->stopHead2 = half(bank + 2, big);
    out->run = half(bank + 4 + 2 * s, big);
  }
  out->info0 = half(info + 2 * s, big), out->info1 = half(info + 32 + 2 * s, big);
  out->info2 = StoredWord(info + 64 + 4 * s, big);
  out->info3 = half(info + 128 + 2 * s, big), out->events = half(info + 160 + 2 * s, big);
  if (f.wide) {
    // The 16 words of one channel lie together, so channels are 64 bytes apart and samples 4.
    for (size_t i = 0; i < N; ++i) std::memcpy(out->stored[i], info + 192 + i * 64 + s * 4, 4);
    return;
  }
  // A 16-bit value goes where PickValue takes a halfword of its address.
  for (size_t i = 0; i < N; ++i) std::memcpy(out->stored[i] + (f.channels[i].address & 2), info + 192 + i * 32 + s * 2, 2);
}

// Loads the whole file into memory and decodes it at once, without progress calls. Values are full
// stored words, not yet cut to a channel's width by PickValue.
bool ReadLog(const std::string& path, LogFile* out, std::string* reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *reason = "open", false;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  *out = LogFile();
  if (!ParseLog(bytes, out, reason)) return false;
  const LogLayout& f = *out;
  SampleFields x;
  for (uint64_t k = 0; k < f.samples; ++k) {
    DecodeSample(bytes, f, k, &x);
    LogSample s;
    // Computed in 64 bits: at an interval of 1000, sample 5,000,000 already lies at 5,000,000,000,
    // beyond 32 bits.
    s.time = f.start + k * uint64_t(f.interval);
    s.valid = x.valid;
    for (size_t i = 0; i < f.channels.size(); ++i) s.values.push_back(StoredWord(x.stored[i], f.bigEndian != 0));
    out->data.push_back(s);
  }
  return true;
}

}  // namespace ramlog
