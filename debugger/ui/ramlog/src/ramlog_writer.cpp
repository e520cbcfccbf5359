// The RAM checker log writer: header, opening with rename or question,
// channel records, plain and stop-marked banks in raw and CSV form,
// splitting and stop.
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "kzramlog/ramlog.h"

namespace ramlog {

namespace {

// Both names are 20 characters long, counting the newline or the space, so the notice starts at
// offset 20 in either form, where the reader compares it.
constexpr char kRawId[] = "RAM Logger RAW DATA\n";
constexpr char kCsvId[] = "RAM Logger CSV DATA ";
// Stands for "no limit known" in the space and file size figures.
constexpr uint64_t kAll = ~uint64_t(0);
constexpr uint32_t kSamplesPerBank = 16, kBankTime = 16 * 1000;
// The SampleInfoBlock's arrays: offset and element size.
constexpr struct { uint32_t offset, size; } kArrays[5] = {{0, 2}, {32, 2}, {64, 4}, {128, 2}, {160, 2}};

void be32(uint32_t v, uint8_t* to) {
  for (int i = 0; i < 4; ++i) to[i] = uint8_t(v >> (24 - 8 * i));
}
uint32_t getBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::string idLine(int format) {
  return std::string(format ? kCsvId : kRawId) + kNotice + " " + kYear + (format ? "\r\n" : "\n");
}

}  // namespace

// ---- Disk

bool Disk::FreeSpace(const std::string& path, uint64_t* bytes) {
  // The folder is asked, not the file, so the answer does not depend on the file existing; a bare
  // name asks the current folder. f_bavail leaves out blocks reserved for privileged users.
  struct statvfs s {};
  const std::string dir = std::filesystem::path(path).parent_path().empty() ? "." : std::filesystem::path(path).parent_path().string();
  if (statvfs(dir.c_str(), &s) != 0) return false;
  *bytes = uint64_t(s.f_bavail) * s.f_frsize;
  return true;
}

bool Disk::MaxFileSize(const std::string& path, uint64_t* bytes) {
  struct statfs s {};
  const std::string dir = std::filesystem::path(path).parent_path().empty() ? "." : std::filesystem::path(path).parent_path().string();
  if (statfs(dir.c_str(), &s) != 0) return false;
  // FAT file systems (0x4d44) hold files below 4 GB; the others more than
  // a log reaches.
  *bytes = s.f_type == 0x4d44 ? 0xFFFFFFFFull : kAll;
  return true;
}

bool Disk::Exists(const std::string& path) {
  std::error_code e;
  // With the error_code form a failed lookup does not throw and counts as not existing.
  return std::filesystem::exists(path, e);
}

// ---- Names

// The extension is split in the file-name part only.
static void splitName(const std::string& name, std::string* base, std::string* ext) {
  // A dot before the last slash belongs to a folder: "/a.b/log" has no extension.
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    *base = name, ext->clear();
  } else {
    *base = name.substr(0, dot), *ext = name.substr(dot);
  }
}

// "run.csv" with number 3 becomes "run#03.csv". The clamp keeps the number to six digits, which
// fits the small buffer.
std::string ContinuationName(const std::string& name, int number) {
  std::string base, ext;
  splitName(name, &base, &ext);
  char t[16];
  std::snprintf(t, sizeof t, "#%02d", std::clamp(number, 0, 999999));
  return base + t + ext;
}

std::string UniqueName(const std::string& name, Disk& disk) {
  std::string base, ext;
  splitName(name, &base, &ext);
  for (int n = 1;; ++n) {
    char t[16];
    std::snprintf(t, sizeof t, "_%03d", n);
    const std::string candidate = base + t + ext;
    // A candidate is also refused when its first continuation exists, so a later split does not
    // run into an old series.
    if (!disk.Exists(candidate) && !disk.Exists(ContinuationName(candidate, 1))) return candidate;
  }
}

// ---- Writer

Writer::Writer(Engine& engine, Disk& disk, Questions& questions, ErrorSink errors)
    : engine_(engine), disk_(disk), questions_(questions), errors_(std::move(errors)),
      records_(kMaxChannels * kRecordSize, 0), read_(kReadSize, 0) {}

Writer::~Writer() {
  if (file_) std::fclose(file_);
}

// Absolute names pass unchanged; others are placed under the folder if one is set.
std::string Writer::path(const std::string& name) const {
  if (folder_.empty() || name.empty() || name[0] == '/') return name;
  return folder_ + "/" + name;
}

void Writer::report(int code, const std::string& text) {
  if (errors_) errors_(code, text);
}

// Header words and channel records are big-endian for either target; big_ governs just the data
// that comes from the engine.
void Writer::putWord(uint32_t value, uint8_t* to) const { be32(value, to); }

uint16_t Writer::target16(const uint8_t* p) const { return big_ ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
uint32_t Writer::target32(const uint8_t* p) const {
  return big_ ? getBe32(p) : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// A failed write closes the file and reports once. Later calls then find no file, write nothing
// and return 0.
int Writer::writeLog(const void* data, size_t size) {
  if (!file_) return 0;
  if (std::fwrite(data, 1, size, file_) != size) {
    std::fclose(file_);
    file_ = nullptr;
    report(kErrWrite, fileName_);
    return -1;
  }
  return 0;
}

int Writer::writeText(const std::string& text) { return writeLog(text.data(), text.size()); }

// fclose writes out what is still buffered, so a full disk may show up first here. Having no open
// file also gives -1.
int Writer::closeLogFile() {
  if (!file_) return -1;
  const int r = std::fclose(file_);
  file_ = nullptr;
  return r == 0 ? 0 : -1;
}

// Returns 1 when the file is open and 0 on failure, the reverse of the 0 for success used by most
// methods here. It must run before StartLogging, which relies on the format, channel limit and
// header set here.
int Writer::PrepareLogHeader() {
  std::lock_guard<std::mutex> g(lock_);
  fileNumber_ = 0;
  files_.clear();
  format_ = engine_.LogFormat() ? 1 : 0;
  big_ = engine_.BigEndian();
  maxChannels_ = std::clamp(engine_.MaxChannel(), 0, kMaxChannels);
  std::memset(header_, 0, sizeof header_);
  const std::string id = idLine(format_);
  std::memcpy(header_, id.data(), std::min<size_t>(id.size(), 128));
  std::fill(read_.begin(), read_.end(), 0);
  header_[128] = 2, header_[129] = 1, header_[130] = 0, header_[131] = 0;
  putWord(1000, header_ + 132);
  putWord(kSamplesPerBank, header_ + 136);
  putWord(0, header_ + 140);
  putWord(0, header_ + 144);
  putWord(big_ ? 1 : 0, header_ + 148);
  header_[152] = 1;
  engine_.Enable(engine_.Enabled());
  if (engine_.GetData(read_.data(), kReadSize) != 0) return 0;
  // Whether the log is stop-marked is taken from the first read's status. The reader picks its
  // bank layout by this byte, so it has to be set before the header is written.
  header_[153] = (read_[0] & 0x20) ? 1 : 0;
  return openLogFile() == 0 ? 1 : 0;
}

int Writer::chooseSplitLimit() {
  if (c_.usableSpace == 0) {
    report(kErrSpace, fileName_);
    closeLogFile();
    return -1;
  }
  // A file ends at whichever comes first, the file system's size limit or the space left for the
  // log.
  c_.splitLimit = std::min(c_.fsMaxFileSize, c_.usableSpace);
  return 0;
}

// Opens the first file or, when fileNumber_ is above 0, a continuation. Naming, overwrite
// questions and the channel count belong to the first file only; a continuation also writes its
// full header here. The callers hold lock_.
int Writer::openLogFile() {
  if (fileNumber_ == 0) {
    fileName_ = engine_.LogFile();
    nameBeforeRename_.clear();
  }
  if (fileName_.empty()) {
    report(kErrOpen, "");
    fileName_ = questions_.ChooseFile(format_);
    if (fileName_.empty()) return -1;
    engine_.SetLogFile(fileName_);
  }
  if (fileNumber_ == 0) {
    // Neither the log nor its first continuation is overwritten unasked:
    // old and new data never mix.
    const bool exists = disk_.Exists(path(fileName_));
    const bool continues = disk_.Exists(path(ContinuationName(fileName_, 1)));
    if (exists || continues) {
      if (engine_.SaveMode() == 1) {
        // Kept so that StopLogging can give the engine its original name back.
        nameBeforeRename_ = fileName_;
        std::string base = fileName_;
        // The search runs on the full path so that it looks in the right folder; the folder is
        // then cut off again, as path() would otherwise add it twice.
        fileName_ = UniqueName(path(base), disk_);
        if (!folder_.empty() && fileName_.rfind(folder_ + "/", 0) == 0 && base.rfind('/', 0) != 0)
          fileName_ = fileName_.substr(folder_.size() + 1);
        engine_.SetLogFile(fileName_);
      } else if (!questions_.Overwrite(exists ? fileName_ : ContinuationName(fileName_, 1))) {
        const std::string other = questions_.ChooseFile(format_);
        if (other.empty()) return -1;
        fileName_ = other;
        engine_.SetLogFile(fileName_);
      }
    }
  }
  // This mode empties an existing file, so the checks above must come first.
  file_ = std::fopen(path(fileName_).c_str(), "w+b");
  if (!file_) {
    report(kErrOpen, fileName_);
    return -1;
  }
  // The stream uses this 256 KB buffer until it is closed, so it may be resized only while no file
  // is open. setvbuf must also precede the first write.
  fileBuffer_.resize(size_t(1) << 18);
  std::setvbuf(file_, fileBuffer_.data(), _IOFBF, fileBuffer_.size());
  files_.push_back(fileName_);
  // Raw files get just the first 128 bytes now; the rest follows in startLocked, once the channel
  // count is in the header.
  const int w = format_ ? writeText(idLine(1)) : writeLog(header_, 128);
  if (w != 0) return -1;
  uint64_t free = 0;
  const bool freeKnown = disk_.FreeSpace(path(fileName_), &free);
  if (fileNumber_ > 0) {
    if (freeKnown && free < reserve_) {
      report(kErrSpace, fileName_);
      closeLogFile();
      return -1;
    }
    // The finished file's share is taken off the budget: 10 GB usable with a 4 GB limit leaves 6
    // GB. The min keeps the unsigned value from wrapping.
    c_.usableSpace -= std::min(c_.usableSpace, c_.splitLimit);
    c_.fileBytes = c_.banksInFile = 0;
    if (chooseSplitLimit() != 0) return -1;
    // Not StartLogging: lock_ is already held and a std::mutex cannot be locked twice by one
    // thread.
    startLocked();
    return 0;
  }
  if (freeKnown && free < reserve_) {
    report(kErrSpace, fileName_);
    closeLogFile();
    return -1;
  }
  // Unknown space or limits: no check for this file.
  c_.usableSpace = freeKnown ? free - reserve_ : kAll;
  if (!disk_.MaxFileSize(path(fileName_), &c_.fsMaxFileSize)) c_.fsMaxFileSize = kAll;
  if (chooseSplitLimit() != 0) return -1;
  // N is the highest channel set + 1: record i is channel i.
  channels_ = 0;
  for (int n = 0; n < maxChannels_; ++n) {
    uint32_t a = 0, s = 0;
    // Gaps count too: with channels 0 and 3 set the result is 4, and records 1 and 2 stay zero.
    if (engine_.Channel(n, &a, &s) == 0) channels_ = n + 1;
  }
  const uint32_t N = uint32_t(channels_);
  // Must agree with what writeBank writes, as the split check relies on it. For two channels
  // without stop marks, CSV takes 51 * 16 = 816 bytes and raw 208 + 128 = 336.
  c_.bankBytes = format_ ? (StopMarked() ? 44 + 9 * N : 33 + 9 * N) * 16 : (StopMarked() ? 244 : 208) + 64 * N;
  c_.banksInFile = c_.fileBytes = c_.fileStartValue = 0;
  std::memset(header_ + 156, 0, 8);
  // One bit for each channel: N = 3 gives 7. The running bits start with the full mask, before a
  // stop has cleared them.
  channelMask_ = uint16_t((1u << N) - 1);
  runningBits_ = channelMask_;
  return 0;
}

int Writer::StartLogging() {
  std::lock_guard<std::mutex> g(lock_);
  return startLocked();
}

int Writer::startLocked() {
  // A disabled checker is no error: nothing is written and logActive_ keeps its value.
  if (!engine_.Enabled()) return 0;
  std::fill(records_.begin(), records_.end(), 0);
  int N = 0;
  c_.headerBytes = 0;
  for (int n = 0; n < maxChannels_; ++n) {
    uint32_t a = 0, s = 0;
    if (engine_.Channel(n, &a, &s) != 0) continue;
    N = n + 1;
    uint8_t* r = records_.data() + size_t(n) * kRecordSize;
    putWord(a, r);
    putWord(s, r + 4);
    // Cut to 119 characters so that the zero-filled 120-byte field keeps a closing zero, which the
    // %s of the CSV form needs.
    const std::string name = engine_.Symbol(a).substr(0, 119);
    std::memcpy(r + 8, name.data(), name.size());
  }
  channels_ = N;
  putWord(uint32_t(N), header_ + 144);
  int w = 0;
  if (format_) {
    // openLogFile already wrote the identification line; it is counted here so that headerBytes
    // covers all text before the samples.
    c_.headerBytes += uint32_t(idLine(1).size());
    char t[160];
    // The start value is printed as two 32-bit halves with no comma between them, which the reader
    // takes as one 16-digit field.
    int n = StopMarked()
                ? std::snprintf(t, sizeof t, "%02X,%02X,%02X,%02X,%08X,%08X,%08X,%02X,%02X,%02X,%08X%08X\r\n", header_[128],
                                header_[129], header_[130], header_[131], getBe32(header_ + 132), getBe32(header_ + 140),
                                uint32_t(N), getBe32(header_ + 148), header_[152], header_[153],
                                uint32_t(c_.fileStartValue >> 32), uint32_t(c_.fileStartValue))
                : std::snprintf(t, sizeof t, "%02X,%02X,%02X,%02X,%08X,%08X,%08X,%02X,%02X\r\n", header_[128], header_[129],
                                header_[130], header_[131], getBe32(header_ + 132), getBe32(header_ + 140), uint32_t(N),
                                getBe32(header_ + 148), header_[152]);
    c_.headerBytes += uint32_t(n);
    w |= writeText(std::string(t, size_t(n)));
    for (int i = 0; i < N && w == 0; ++i) {
      const uint8_t* r = records_.data() + size_t(i) * kRecordSize;
      std::string line(192, '\0');
      n = std::snprintf(line.data(), line.size(), "%08X,%X,%s\r\n", getBe32(r), getBe32(r + 4), reinterpret_cast<const char*>(r + 8));
      line.resize(size_t(n));
      c_.headerBytes += uint32_t(n);
      w |= writeText(line);
    }
  } else {
    // The whole 128-byte text block is in the file.
    c_.headerBytes += 128;
    w |= writeLog(header_ + 128, 128);
    c_.headerBytes += 128;
    for (int i = 0; i < N && w == 0; ++i) {
      w |= writeLog(records_.data() + size_t(i) * kRecordSize, kRecordSize);
      c_.headerBytes += kRecordSize;
    }
  }
  // Set after the header is out, because UpdateLog writes banks as soon as this is on.
  logActive_ = 1;
  engine_.LoggingActive(true);
  return 0;
}

// head is null when the read itself failed and there are no status bytes to show.
void Writer::hardwareError(const std::string& text, const uint8_t* head) {
  if (head && engine_.LogState() == 1) {
    char t[96];
    std::snprintf(t, sizeof t, "HEAD status(%02X), bank(%02X), over(%02X), rcms(%02X)", head[0], head[1], head[2], head[3]);
    engine_.CommandLine(t);
  }
  engine_.LoggingActive(false);
  report(kErrHardware, text);
}

int Writer::switchToNextLogFile(uint32_t banksOfRead) {
  (void)banksOfRead;
  // A file without banks is not split, so a limit smaller than one bank cannot lead to an endless
  // run of empty files.
  if (c_.banksInFile == 0 || c_.fileBytes + c_.bankBytes <= c_.splitLimit) return 0;
  closeLogFile();
  uint64_t free = 0;
  // The first test guards the subtraction: below 16384 the unsigned difference would wrap and look
  // like plenty of space.
  if (disk_.FreeSpace(path(fileName_), &free) && (free < 16384 || free - 16384 < reserve_)) {
    engine_.LoggingActive(false);
    report(kErrSpace, fileName_);
    return -1;
  }
  // Built on the engine's name, not the current one, so the third file is "log#02" and not
  // "log#01#02".
  const std::string base = engine_.LogFile();
  ++fileNumber_;
  fileName_ = ContinuationName(base, fileNumber_);
  // The new file starts where the last one ended.
  c_.fileStartValue += c_.banksInFile * kBankTime;
  // Lowest byte first, as parseRaw reads it. Ten banks in the first file give the next one a start
  // value of 160000.
  for (int i = 0; i < 4; ++i) {
    header_[156 + i] = uint8_t(c_.fileStartValue >> (8 * i));
    header_[160 + i] = uint8_t(c_.fileStartValue >> (32 + 8 * i));
  }
  return openLogFile();
}

// Turns one bank as read into its file form. In stop-marked logs the samples arrive packed and are
// first spread to their true positions; runningBits_ carries over from bank to bank, so banks must
// be passed in order.
int Writer::writeBank(const uint8_t* bank, uint32_t valid) {
  const uint32_t N = uint32_t(channels_);
  const bool stop = StopMarked();
  const uint8_t* head = bank;
  uint8_t info[kInfoSize];
  // Converted in place of fixed buffers: no allocation a bank.
  uint8_t slots[kMaxChannels * 64];
  const uint8_t* src = bank + (stop ? 4 : 0);
  std::memcpy(info, src, kInfoSize);
  if (N) std::memcpy(slots, src + kInfoSize, size_t(N) * 64);
  uint16_t after[16] = {};
  uint16_t rccu = 0;
  if (stop) {
    rccu = target16(head);
    // With no marks there is nothing to spread, and with all 16 set the data is left as read.
    if (rccu != 0 && rccu != 0xFFFF) {
      uint8_t copy[kInfoSize];
      std::memcpy(copy, info, kInfoSize);
      uint8_t slotCopy[kMaxChannels * 64];
      std::memcpy(slotCopy, slots, size_t(N) * 64);
      for (const auto& a : kArrays)
        for (uint32_t s = 0, k = 0; s < 16; ++s) {
          // k moves on for unmarked samples only. With marks 0x0004, samples 0 and 1 take elements
          // 0 and 1, sample 2 becomes zero and sample 3 takes element 2.
          if (rccu >> s & 1) std::memset(info + a.offset + s * a.size, 0, a.size);
          else std::memcpy(info + a.offset + s * a.size, copy + a.offset + (k++) * a.size, a.size);
        }
      for (uint32_t i = 0; i < N; ++i)
        for (uint32_t s = 0, k = 0; s < 16; ++s) {
          uint8_t* to = slots + i * 64 + s * 4;
          if (rccu >> s & 1) std::memset(to, 0, 4);
          else std::memcpy(to, slotCopy + i * 64 + (k++) * 4, 4);
        }
    }
    for (uint32_t s = 0; s < 16; ++s) {
      if (rccu >> s & 1) runningBits_ = 0;
      // New bits are gathered only once no mark remains at this sample or later. With 0x0004 the
      // bits hold through sample 1, are cleared at 2 and collect again from 3.
      if ((rccu >> s) == 0) runningBits_ = uint16_t(runningBits_ | target16(info + s * 2));
      after[s] = runningBits_;
    }
  }
  uint8_t bankHeader[16];
  putWord(valid, bankHeader);
  std::memset(bankHeader + 4, 0xFF, 12);
  if (!format_) {
    if (stop) {
      if (writeLog(head, 4) != 0) return -1;
      uint8_t bits[32];
      for (int s = 0; s < 16; ++s) {
        // Stored in target byte order, since the reader decodes these halfwords with the log's
        // byte order flag.
        bits[2 * s] = uint8_t(big_ ? after[s] >> 8 : after[s]);
        bits[2 * s + 1] = uint8_t(big_ ? after[s] : after[s] >> 8);
      }
      if (writeLog(bits, 32) != 0) return -1;
    }
    if (writeLog(bankHeader, 16) != 0 || writeLog(info, kInfoSize) != 0) return -1;
    for (uint32_t i = 0; i < N; ++i)
      if (writeLog(slots + i * 64, 64) != 0) return -1;
    return 0;
  }
  char line[64 + 9 * kMaxChannels];
  for (uint32_t s = 0; s < 16; ++s) {
    int n = 0;
    const int v = s < valid ? 1 : 0;
    // Values are printed as numbers, so the target byte order is resolved here and DecodeSample
    // undoes it.
    const uint32_t i0 = target16(info + s * 2), i1 = target16(info + 32 + s * 2), i2 = target32(info + 64 + s * 4),
                   i3 = target16(info + 128 + s * 2), i4 = target16(info + 160 + s * 2);
    if (stop) {
      // Values above 0xFF print as FF: every line keeps its length.
      const uint32_t second = std::min<uint32_t>(target16(head + 2), 0xFF);
      n = std::snprintf(line, sizeof line, "%02X,%02X,%04X,%02X,%04X,%04X,%08X,%04X,%04X", (rccu >> s) & 1, second,
                        after[s], v, i0, i1, i2, i3, i4);
    } else {
      n = std::snprintf(line, sizeof line, "%02X,%04X,%04X,%08X,%04X,%04X", v, i0, i1, i2, i3, i4);
    }
    for (uint32_t i = 0; i < N; ++i) n += std::snprintf(line + n, sizeof line - size_t(n), ",%08X", target32(slots + i * 64 + s * 4));
    n += std::snprintf(line + n, sizeof line - size_t(n), "\r\n");
    if (writeLog(line, size_t(n)) != 0) return -1;
  }
  return 0;
}

int Writer::UpdateLog() {
  std::lock_guard<std::mutex> g(lock_);
  if (!logActive_) return 0;
  if (!engine_.Enabled()) return -1;
  const int r = engine_.GetData(read_.data(), kReadSize);
  if (r != 0) {
    hardwareError("RAM checker internal error", nullptr);
    return r;
  }
  // A read starts with four bytes: status, number of banks, number of empty banks and the byte
  // holding the last bank's sample count.
  const uint8_t status = read_[0], over = read_[2], rcms = read_[3];
  // Banks in the read have room for maxChannels_ channels even if fewer are set; writeBank stores
  // the first channels_ of them.
  const uint32_t bankSize = (StopMarked() ? 4 : 0) + kInfoSize + uint32_t(maxChannels_) * 64;
  // A read never reaches past its buffer.
  const uint32_t banks = std::min<uint32_t>(read_[1], (kReadSize - 4) / bankSize);
  int result = 0;
  if (over == 255) {
    // Nothing of the read is written; logging stops.
    hardwareError("RAM checker over-flow", read_.data());
    return -1;
  }
  if (c_.splitLimit > c_.usableSpace) {
    engine_.LoggingActive(false);
    report(kErrSpace, fileName_);
    closeLogFile();
    return -1;
  }
  {
    for (uint32_t b = 0; b < banks; ++b) {
      // Checked before each bank, so one read may be spread over two files but a bank is never
      // cut.
      if (switchToNextLogFile(banks) != 0) return -1;
      // Every bank starts valid; the empty ones and the end of a log set
      // their own count.
      uint32_t valid = 16;
      // Empty banks are still written, with a count of 0, so later samples keep their place in
      // time. With over = 2, banks 0 and 1 are empty; at the end of a log, rcms 0x13 gives the
      // last bank 3 valid samples.
      if (b < over) valid = 0;
      else if ((status & 0x80) && b + 1 == banks) valid = rcms & 0x0F;
      // The bank counts in the file it goes to.
      ++c_.banksInFile;
      c_.fileBytes = c_.banksInFile * c_.bankBytes + c_.headerBytes;
      writeBank(read_.data() + 4 + size_t(b) * bankSize, valid);
    }
  }
  if (engine_.LogState() == 1) {
    char t[96];
    std::snprintf(t, sizeof t, "HEAD status(%02X), bank(%02X), over(%02X), rcms(%02X)", read_[0], read_[1], read_[2], read_[3]);
    engine_.CommandLine(t);
  }
  // The end of the log turns the engine's logging off and skips onRead; the file stays open until
  // StopLogging.
  if (status & 0x80) {
    engine_.LoggingActive(false);
    return result;
  }
  // Runs with lock_ held, so the callback must not call PrepareLogHeader, StartLogging, UpdateLog
  // or StopLogging on this writer.
  if (onRead && result == 0) onRead();
  return result;
}

// Returns the result of closing, so -1 also means that no file was open, for instance after a
// failed write. The engine is switched off and its name restored in either case.
int Writer::StopLogging() {
  std::lock_guard<std::mutex> g(lock_);
  logActive_ = 0;
  const int r = closeLogFile();
  engine_.LoggingActive(false);
  if (!nameBeforeRename_.empty()) {
    engine_.SetLogFile(nameBeforeRename_);
    nameBeforeRename_.clear();
  }
  return r;
}

}  // namespace ramlog
