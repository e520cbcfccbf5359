// Hex file loads: Motorola S-records and Intel HEX read record by record,
// their data collected in ten write-combining buffers so that neighbouring
// records reach the target as few large writes, between the back-end's
// load start and end notices.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arch.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "files_internal.h"
#include "handlers.h"
#include "kzdbg/cmdsession.h"
#include "run/capabilities.h"
#include "run/registers.h"

namespace {

constexpr int kSlots = 10;
constexpr uint32_t kLife = 100;
constexpr size_t kLineMax = 2048;
constexpr uint16_t kErrFormat = 520;

// The write-combining buffer set of one hex load.
class LoadWriteBuffer {
 public:
  ~LoadWriteBuffer() {
    std::free(data_);
    if (parallel_) umParallelClose();
  }
  // The data areas; with parallel download on, the adapter opened too.
  int setUp(uint32_t size) {
    size_ = size;
    data_ = static_cast<uint8_t*>(std::malloc(size_t(size) * kSlots));
    if (!data_) return dbgSetError(269);
    if (ueIsParallelLoad()) {
      if (int r = umParallelCheckAdapter()) return r;
      if (int r = umParallelInit(uint32_t(umParallelGetPort()))) return r;
      parallel_ = true;
    }
    return 0;
  }
  int write(TargetAddress at, const uint8_t* bytes, uint32_t count) {
    for (Slot& s : slots_)
      if (s.life && --s.life == 0)
        if (int r = flush(s)) return r;
    Slot* slot = nullptr;
    for (Slot& s : slots_)
      if (s.life && s.start.offset + s.fill == at.offset && s.start.isBit == at.isBit && s.start.bit == at.bit &&
          uint64_t(s.start.offset) + s.fill <= 0xFFFFFFFFu) {
        slot = &s;
        break;
      }
    if (!slot) {
      slot = &slots_[0];
      for (Slot& s : slots_)
        if (s.life < slot->life) slot = &s;
      if (int r = flush(*slot)) return r;
      slot->start = at;
    }
    uint8_t* area = data_ + size_t(slot - slots_) * size_;
    for (uint32_t i = 0; i < count; ++i) {
      area[slot->fill++] = bytes[i];
      const bool wraps = slot->start.offset + slot->fill == 0;
      if (slot->fill == size_ || wraps) {
        const TargetAddress next{slot->start.offset + slot->fill, slot->start.isBit, slot->start.bit};
        if (int r = flush(*slot)) return r;
        slot->start = next;
      }
    }
    slot->life = slot->fill ? kLife : 0;
    return 0;
  }
  int flushAll() {
    int first = 0;
    for (Slot& s : slots_)
      if (int r = flush(s); r && !first) first = r;
    return first;
  }

 private:
  struct Slot {
    TargetAddress start{};
    uint32_t fill = 0;
    uint32_t life = 0;
  };
  int flush(Slot& s) {
    const uint32_t n = s.fill;
    s.fill = 0;
    s.life = 0;
    if (!n) return 0;
    const uint8_t* area = data_ + size_t(&s - slots_) * size_;
    const int r = parallel_ ? umParallelWrite(&s.start, 0, n, area, 0)
                            : engServices().memWrite(&s.start, 0, uint16_t(n), area);
    return r == 0 ? 0 : dbgGetErrorCount() ? -1 : dbgSetError(uint16_t(r > 0 ? r : 267));
  }
  Slot slots_[kSlots];
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  bool parallel_ = false;
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes of the hexadecimal pairs after the record mark (and the type
// digit of an S-record): false for an odd count or a character that is no
// hexadecimal digit.
bool decodePairs(const char* text, size_t n, uint8_t* out, size_t* count) {
  if (n % 2) return false;
  for (size_t i = 0; i < n; i += 2) {
    const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i / 2] = uint8_t(hi << 4 | lo);
  }
  *count = n / 2;
  return true;
}

uint32_t bigEndian(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}

// The records of one file, by kind.
class HexReader {
 public:
  HexReader(std::FILE* f, bool srecord, LoadWriteBuffer* out) : f_(f), srecord_(srecord), out_(out) {}
  bool startSeen = false;
  uint32_t start = 0;

  // Reads every record: 0, -1 for a cancel, or the error pushed.
  int readAll() {
    char line[kLineMax + 2];
    CmdCore* core = cmdCore();
    while (std::fgets(line, sizeof line, f_)) {
      size_t n = std::strlen(line);
      const bool ended = n && line[n - 1] == '\n';
      if (!ended && n > kLineMax) return dbgSetError(kErrFormat);  // longer than a line may be
      if (core && core->progressStep(uint32_t(n))) return -1;
      while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
      if (int r = srecord_ ? sRecord(line, n) : intelRecord(line, n)) return r;
    }
    return 0;
  }

  // The address of the first data record, as the start notice tells it.
  static bool firstAddress(std::FILE* f, bool srecord, uint32_t* address) {
    char line[kLineMax + 2];
    uint8_t b[kLineMax / 2];
    while (std::fgets(line, sizeof line, f)) {
      size_t n = std::strcspn(line, "\r\n"), count = 0;
      if (n < 2) return false;
      if (srecord) {
        if (line[0] != 'S') return false;
        if (line[1] == '0') continue;
        const int len = line[1] == '1' ? 2 : line[1] == '2' ? 3 : line[1] == '3' ? 4 : 0;
        if (!len || !decodePairs(line + 2, n - 2, b, &count) || count < size_t(len) + 2) return false;
        *address = bigEndian(b + 1, len);
        return true;
      }
      if (line[0] != ':' || !decodePairs(line + 1, n - 1, b, &count) || count < 5) return false;
      if (b[3] == 0) return *address = bigEndian(b + 1, 2), true;
      if (b[3] == 3 && count >= 9) return *address = ((bigEndian(b + 4, 2) << 4) + bigEndian(b + 6, 2)) & 0xFFFFF, true;
      return false;
    }
    return false;
  }

 private:
  int data(uint32_t address, const uint8_t* bytes, uint32_t count) {
    // A record that crosses the end of the address space goes on at 0.
    return out_->write(TargetAddress{address, 0, 0}, bytes, count);
  }

  int sRecord(const char* line, size_t n) {
    if (n < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9') return dbgSetError(kErrFormat);
    const int type = line[1] - '0';
    uint8_t b[kLineMax / 2];
    size_t count = 0;
    if (type == 4 || type == 6) return 0;
    if (!decodePairs(line + 2, n - 2, b, &count) || count < 2 || b[0] != count - 1) return dbgSetError(kErrFormat);
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < count; ++i) sum += b[i];
    if (uint8_t(~sum) != b[count - 1]) return dbgSetError(kErrFormat);
    const bool first = records_++ == 0;
    switch (type) {
      case 0:
        // A header only as the first record.
        return first ? 0 : dbgSetError(kErrFormat);
      case 1: case 2: case 3: {
        const int len = type + 1;
        if (ended_ || count < size_t(len) + 2) return dbgSetError(kErrFormat);
        ++dataRecords_;
        return data(bigEndian(b + 1, len), b + 1 + len, uint32_t(count - len - 2));
      }
      case 5:
        if (count != 4) return dbgSetError(kErrFormat);
        recordCount_ = bigEndian(b + 1, 2);
        return 0;
      case 7: case 8: case 9:
        // The end record's address is checked, not taken as the start.
        if (count != size_t(11 - type) + 2) return dbgSetError(kErrFormat);
        ended_ = true;
        return 0;
      default:
        return dbgSetError(kErrFormat);
    }
  }

  int intelRecord(const char* line, size_t n) {
    uint8_t b[kLineMax / 2];
    size_t count = 0;
    if (!n || line[0] != ':' || !decodePairs(line + 1, n - 1, b, &count) || count < 5) return dbgSetError(kErrFormat);
    // The count field must match the record's length.
    if (b[0] != count - 5) return dbgSetError(kErrFormat);
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += b[i];
    if (sum & 0xFF) return dbgSetError(kErrFormat);
    const uint8_t* v = b + 4;
    const uint32_t address = bigEndian(b + 1, 2);
    switch (b[3]) {
      case 0:
        return data(address + base_, v, b[0]);
      case 2:
        if (b[0] != 2) return dbgSetError(kErrFormat);
        base_ = (bigEndian(v, 2) << 4) & 0xFFFFF;
        return 0;
      case 3:
        if (b[0] != 4) return dbgSetError(kErrFormat);
        start = ((bigEndian(v, 2) << 4) + bigEndian(v + 2, 2)) & 0xFFFFF;
        startSeen = true;
        return 0;
      case 4:
        if (b[0] != 2) return dbgSetError(kErrFormat);
        base_ = bigEndian(v, 2) << 16;
        return 0;
      case 5:
        if (b[0] != 4) return dbgSetError(kErrFormat);
        start = bigEndian(v, 4);
        startSeen = true;
        return 0;
      default:
        return 0;  // the end record and others: the reading goes on
    }
  }

  std::FILE* f_;
  bool srecord_;
  LoadWriteBuffer* out_;
  // The base of data addresses: the latest segment (02) or linear (04) base.
  uint32_t base_ = 0;
  uint32_t records_ = 0, dataRecords_ = 0, recordCount_ = 0;
  bool ended_ = false;
};

}  // namespace

extern "C" {

int fileLoadHex(const char* name, int kind) {
  if (kind < 0 || kind > 3) return dbgSetError(6);
  const bool srecord = kind == 0;
  std::string path;
  int result = 0;
  cmdl::LoadNotice notice{3, 0};
  std::FILE* f = cmdl::fileOpenRead(name, cmdl::kHexExtensions[kind], &path, "r");
  if (f) {
    uint32_t first = 0;
    if (HexReader::firstAddress(f, srecord, &first)) {
      const TargetAddress at{first, 0, 0};
      notice.flag = ueIsAddressInRange(&at) ? 1 : 0;
    }
    std::rewind(f);
  } else {
    result = -1;
  }
  PQ(PqdiEnvSendCommand)(3, 4, reinterpret_cast<uintptr_t>(&notice));
  bool startSeen = false;
  uint32_t start = 0;
  if (f) {
    const int announced = engServices().envGetSendLength();
    LoadWriteBuffer buffers;
    result = buffers.setUp(announced > 32 ? uint32_t(announced - 32) : 1024);
    if (result == 0) {
      HexReader reader(f, srecord, &buffers);
      result = reader.readAll();
      const int flushed = buffers.flushAll();
      if (!result) result = flushed;
      startSeen = reader.startSeen;
      start = reader.start;
    }
    cmdl::fileSetLoaded();
    std::fclose(f);
  }
  const int answer = PQ(PqdiEnvSendCommand)(3, 5, uintptr_t(intptr_t(result)));
  if (result) return result;
  if (answer) return answer;
  if (startSeen) return urWriteRegister(REG_PC, start);
  return 0;
}

}  // extern "C"
