// The RAM checker log reader: both forms, with the notice, version and
// bank checks.
#include <cstring>
#include <fstream>
#include <sstream>

#include "kzramlog/ramlog.h"

namespace ramlog {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t word(const uint8_t* p, bool big) {
  return big ? be32(p) : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool versionOk(int major, int minor, int revision, std::string* reason) {
  if (major > 2 || (major == 2 && (minor > 1 || (minor == 1 && revision != 0)))) {
    *reason = "version";
    return false;
  }
  return true;
}

bool noticeOk(const std::string& id, std::string* reason) {
  if (id.size() < 49 || id.compare(20, 29, kNotice) != 0) {
    *reason = "notice";
    return false;
  }
  return true;
}

bool readRaw(const std::string& bytes, LogFile* f, std::string* reason) {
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
  f->stopMarked = h[153];
  f->startValue = uint64_t(h[156]) | uint64_t(h[157]) << 8 | uint64_t(h[158]) << 16 | uint64_t(h[159]) << 24 |
                  uint64_t(h[160]) << 32 | uint64_t(h[161]) << 40 | uint64_t(h[162]) << 48 | uint64_t(h[163]) << 56;
  if (N > uint32_t(kMaxChannels)) return *reason = "channels", false;
  const size_t dataStart = kHeaderSize + size_t(kRecordSize) * N;
  if (bytes.size() < dataStart) return *reason = "channels", false;
  for (uint32_t i = 0; i < N; ++i) {
    const uint8_t* r = h + kHeaderSize + i * kRecordSize;
    LogChannel c;
    c.address = be32(r), c.size = be32(r + 4);
    c.name.assign(reinterpret_cast<const char*>(r + 8), strnlen(reinterpret_cast<const char*>(r + 8), 120));
    f->channels.push_back(c);
  }
  const size_t bankBytes = (f->stopMarked ? 244 : 208) + 64 * size_t(N);
  const size_t banks = (bytes.size() - dataStart) / bankBytes;
  f->samples = 16 * banks;
  const size_t validAt = f->stopMarked ? 36 : 0, slotsAt = f->stopMarked ? 244 : 208;
  for (size_t b = 0; b < banks; ++b) {
    const uint8_t* bank = h + dataStart + b * bankBytes;
    const uint32_t valid = be32(bank + validAt);
    for (uint32_t s = 0; s < 16; ++s) {
      LogSample x;
      x.time = f->start + (b * 16 + s) * uint64_t(f->interval);
      x.valid = s < valid ? 1 : 0;
      for (uint32_t i = 0; i < N; ++i) x.values.push_back(word(bank + slotsAt + i * 64 + s * 4, f->bigEndian));
      f->data.push_back(x);
    }
  }
  return true;
}

std::vector<uint64_t> hexFields(const std::string& line) {
  std::vector<uint64_t> out;
  std::stringstream ss(line);
  std::string field;
  while (std::getline(ss, field, ',')) out.push_back(std::strtoull(field.c_str(), nullptr, 16));
  return out;
}

bool readCsv(const std::string& bytes, LogFile* f, std::string* reason) {
  f->csv = 1;
  size_t at = bytes.find("\r\n");
  if (at == std::string::npos || at > 128) return *reason = "header", false;
  if (!noticeOk(bytes.substr(0, at), reason)) return false;
  size_t next = bytes.find("\r\n", at + 2);
  if (next == std::string::npos) return *reason = "header", false;
  const std::vector<uint64_t> v = hexFields(bytes.substr(at + 2, next - at - 2));
  if (v.size() < 7) return *reason = "header", false;
  f->major = int(v[0]), f->minor = int(v[1]), f->revision = int(v[2]);
  if (!versionOk(f->major, f->minor, f->revision, reason)) return false;
  if (f->major < 2) f->major = 2, f->minor = 1, f->revision = 0;
  f->interval = uint32_t(v[4]), f->start = uint32_t(v[5]), f->bank = 16;
  const uint32_t N = uint32_t(v[6]);
  f->bigEndian = v.size() > 7 ? int(v[7] != 0) : 0;
  f->stopMarked = v.size() > 9 ? int(v[9]) : 0;
  if (N > uint32_t(kMaxChannels)) return *reason = "channels", false;
  at = next + 2;
  for (uint32_t i = 0; i < N; ++i) {
    next = bytes.find("\r\n", at);
    if (next == std::string::npos) return *reason = "channels", false;
    const std::string line = bytes.substr(at, next - at);
    const size_t c1 = line.find(','), c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
    if (c2 == std::string::npos) return *reason = "channels", false;
    LogChannel c;
    c.address = uint32_t(std::strtoul(line.substr(0, c1).c_str(), nullptr, 16));
    c.size = uint32_t(std::strtoul(line.substr(c1 + 1, c2 - c1 - 1).c_str(), nullptr, 16));
    c.name = line.substr(c2 + 1);
    f->channels.push_back(c);
    at = next + 2;
  }
  const size_t length = (f->stopMarked ? 44 : 33) + 9 * size_t(N);
  f->samples = (bytes.size() - at) / length;
  const size_t validField = f->stopMarked ? 3 : 0, firstValue = f->stopMarked ? 9 : 6;
  for (uint64_t k = 0; k < f->samples; ++k) {
    const std::vector<uint64_t> x = hexFields(bytes.substr(at + k * length, length - 2));
    LogSample s;
    s.time = f->start + k * uint64_t(f->interval);
    s.valid = x.size() > validField ? int(x[validField]) : 0;
    for (uint32_t i = 0; i < N; ++i) s.values.push_back(x.size() > firstValue + i ? uint32_t(x[firstValue + i]) : 0);
    f->data.push_back(s);
  }
  return true;
}

}  // namespace

bool ReadLog(const std::string& path, LogFile* out, std::string* reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return *reason = "open", false;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  *out = LogFile();
  if (bytes.rfind("RAM Logger CSV DATA ", 0) == 0) return readCsv(bytes, out, reason);
  return readRaw(bytes, out, reason);
}

}  // namespace ramlog
