// tgtboot's erases, S-record and FPGA image loads and area directory entries.
#include "kztgtboot/loads.h"

#include "kztgtboot/records.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace kztgtboot {
namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr uint64_t kEpochTicks = 116444736000000000ull;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Size (0 beyond 32 bits) and time of a file that can be opened.
bool FileFacts(const std::string& path, uint32_t& size, FileTime& time) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = uint64_t(st.st_size) > 0xFFFFFFFFull ? 0 : uint32_t(st.st_size);
  const auto t = LastWriteTime(path);
  if (!t) return false;
  time = *t;
  return true;
}

}  // namespace

std::optional<FileTime> LastWriteTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  const uint64_t ticks =
      kEpochTicks + uint64_t(st.st_mtim.tv_sec) * 10000000ull + uint64_t(st.st_mtim.tv_nsec) / 100;
  return FileTime{uint32_t(ticks), uint32_t(ticks >> 32)};
}

EmulatorLoader::EmulatorLoader(BootUi& ui, kzsys::Sleeper& sleeper, CheckError& error, BootTextOf text)
    : ui_(ui), sleeper_(sleeper), error_(error), text_(std::move(text)) {}

int EmulatorLoader::Exchange(const std::vector<uint8_t>& request) {
  if (!message_) message_ = std::make_unique<kzcomm::TransMessage>();
  kzcomm::TransMessage* m = message_.get();
  m->sendLength = int32_t(request.size());
  std::copy(request.begin(), request.end(), m->sendBytes);
  return ExchangeChecked(*m, error_);
}

// The progress window at 100 % for 300 ms after each finished load.
void EmulatorLoader::PleaseWait() {
  ui_.openProgress(text_(kTextPleaseWait));
  ui_.setProgress(100);
  sleeper_.sleep_ms(300);
  ui_.closeProgress();
}

bool EmulatorLoader::Aborted() {
  if (!ui_.abortPressed()) return false;
  if (!ui_.askAbort(text_(kTextAbortQuestion))) return false;
  error_.set(kUserAbort);
  return true;
}

const ProgramHeader& EmulatorLoader::ReadHeader(const std::string& path) {
  error_.clear();
  header = ReadFileHeader(path, header);
  if (header.code != 0) error_.set(header.code);
  return header;
}

int EmulatorLoader::EraseByType(uint8_t area) {
  ui_.openWait(text_(kTextErasingFlash) + "(" + header.type + ")");
  int r = 0;
  if (header.type == "CMN" || header.type == "SUB") {
    r = Exchange({0xF7, 0x00, uint8_t(header.type == "CMN" ? 0x01 : 0x20), 0x00, 0x00});
  } else if (header.type == "MON") {
    if (newFirmware != 0 && Exchange({0xFB, 0x00, 0x04, 0x01, 0x00, 0x00, area}) == 0) {
      r = 0;
    } else {
      // The older firmware erases every monitor area instead.
      if (newFirmware != 0) error_.clear();
      newFirmware = 0;
      r = Exchange({0xF7, 0x00, 0x02, 0x00, 0x00});
    }
  } else {
    error_.set(kDefinitionFile);
    r = -1;
  }
  if (model == kModelQE7250_05) sleeper_.sleep_ms(2000);
  ui_.closeWait();
  return r;
}

int EmulatorLoader::LoadMonitorFile(const std::string& path, uint16_t id, uint8_t area) {
  (void)id;
  error_.clear();
  if (path.empty()) {
    error_.set(kLoadFileOpen);
    return 1;
  }
  if (EraseByType(area) != 0) return 1;
  if (SendSRecords(path, area) != 0) return 1;
  PleaseWait();
  return 0;
}

int EmulatorLoader::SendSRecords(const std::string& path, uint8_t area) {
  uint32_t size = 0;
  FileTime time;
  File f(FileFacts(path, size, time) ? std::fopen(path.c_str(), "rb") : nullptr);
  if (!f) {
    error_.set(kLoadFileOpen, path);
    return -1;
  }
  ui_.openProgress(text_(kTextLoadingMonitor) + "\n" + path);
  ui_.setProgress(0);
  const size_t limit = size_t(sendSize > 10 ? (sendSize - 10) / 2 : 0);
  auto sendBlock = [&](uint8_t sequence) {
    std::vector<uint8_t> r{0xF2, 0x00, sequence, area};
    PutBig32(r, blockStart_);
    PutBig16(r, uint32_t(block_.size()));
    r.insert(r.end(), block_.begin(), block_.end());
    return Exchange(r);
  };
  // One record into the pending block; -1 on failure.
  bool first = true;
  auto build = [&](const std::string& line) {
    SRecord record;
    const int parsed = ParseSRecord(line, record);
    if (parsed == 0) return 0;
    if (parsed < 0) {
      error_.set(kDefinitionFile);
      return -1;
    }
    const uint32_t address = record.address;
    std::vector<uint8_t> data = std::move(record.data);
    const size_t n = data.size();
    const uint8_t sequence = first ? 0x00 : 0x01;
    if (first) {
      blockStart_ = address;
      block_.clear();
    }
    if (address == blockStart_ + block_.size() && block_.size() + n < limit) {
      block_.insert(block_.end(), data.begin(), data.end());
      if (!first) return 0;
    }
    first = false;
    if (sendBlock(sequence) != 0) return -1;
    blockStart_ = address;
    block_ = std::move(data);
    return 0;
  };
  uint64_t read = 0;
  long lines = 0;
  bool failed = false;
  std::string line;
  for (;;) {
    if (Aborted()) {
      failed = true;
      break;
    }
    if (lines++ % 42 == 0 && size) ui_.setProgress(int(read * 100 / size));
    if (!ReadTextLine(f.get(), line)) break;
    const size_t start = line.find_first_not_of(" \t\r\f\v");
    read += line.size() + 2;
    if (start == std::string::npos || line[start] != 'S') {
      error_.set(kDefinitionFile);
      failed = true;
      break;
    }
    if (build(line.substr(start)) != 0) {
      failed = true;
      break;
    }
  }
  if (!failed && !first && sendBlock(0xFF) != 0) failed = true;
  if (failed) {
    const int code = error_.code;
    EraseByType(area);
    if (!error_.flag || error_.code == 0) error_.set(code);
  }
  f.reset();
  if (!failed) ui_.setProgress(100);
  ui_.closeProgress();
  return failed ? -1 : 0;
}

int EmulatorLoader::SendImage(const std::string& path, uint8_t area) {
  error_.clear();
  uint32_t size = 0;
  FileTime time;
  File f(FileFacts(path, size, time) ? std::fopen(path.c_str(), "rb") : nullptr);
  if (!f) {
    error_.set(kLoadFileOpen, path);
    return -1;
  }
  ui_.openProgress(text_(kTextLoadingMonitor) + "\n" + path);
  ui_.setProgress(0);
  const size_t piece = size_t(blockSize > 0 ? blockSize / 2 : 2);
  std::vector<uint8_t> data(piece + 1);
  uint64_t sent = 0;
  bool failed = false;
  for (long blocks = 0;; ++blocks) {
    if (Aborted()) {
      failed = true;
      break;
    }
    if (blocks % 6 == 0 && size) ui_.setProgress(int(sent * 100 / size));
    size_t n = std::fread(data.data(), 1, piece, f.get());
    if (n == 0) break;
    sent += n;
    if (n % 2) data[n++] = 0xFF;
    std::vector<uint8_t> r{0xF3, 0x00, uint8_t(blocks == 0 ? 0x00 : 0x01), area};
    PutBig16(r, uint32_t(n));
    r.insert(r.end(), data.begin(), data.begin() + long(n));
    if (Exchange(r) != 0) {
      failed = true;
      break;
    }
  }
  if (!failed) {
    ui_.setProgress(100);
    sleeper_.sleep_ms(300);
    failed = Exchange({0xF3, 0x00, 0xFF, area, 0x00, 0x00}) != 0;
  } else {
    const int code = error_.code;
    ui_.openWait(text_(kTextErasingFlash) + "(FPGA)");
    Exchange({0xF7, 0x00, 0x10, 0x00, 0x01, area});
    ui_.closeWait();
    if (!error_.flag || error_.code == 0) error_.set(code);
  }
  f.reset();
  ui_.closeProgress();
  return failed ? -1 : 0;
}

int EmulatorLoader::WriteDirectory(const FlashFileEntry& entry, const FileTime& time) {
  const size_t slash = entry.path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
  if (name.size() > 64) name.resize(64);
  char head[40];
  std::snprintf(head, sizeof head, "%d %08X %08X ", entry.port, time.low, time.high);
  std::string text = head + name;
  if (text.size() > 255) text.resize(255);
  std::vector<uint8_t> r{0xF5, 0x00, 0x01, uint8_t(entry.area), uint8_t(text.size())};
  // The 32-byte field keeps its terminating zero: longer names are cut.
  std::vector<uint8_t> field(32, 0);
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), field.begin());
  r.insert(r.end(), field.begin(), field.end());
  r.push_back(uint8_t(entry.port));
  r.insert(r.end(), text.begin(), text.end());
  return Exchange(r);
}

int EmulatorLoader::LoadFpgaImages(const std::vector<FlashFileEntry>& entries) {
  error_.clear();
  for (const FlashFileEntry& e : entries) {
    if (SendImage(e.path, uint8_t(e.area)) != 0) return 1;
    ui_.openProgress(text_(kTextPleaseWait));
    ui_.setProgress(100);
    sleeper_.sleep_ms(300);
    ui_.closeProgress();
    const auto time = LastWriteTime(e.path);
    if (!time) {
      error_.set(kLoadFileOpen, e.path);
      return 1;
    }
    if (WriteDirectory(e, *time) != 0) return 1;
  }
  return 0;
}

int EmulatorLoader::EraseListedAreas(const std::vector<FlashFileEntry>& entries) {
  std::vector<int> areas;
  for (const FlashFileEntry& e : entries) {
    if (e.path.empty()) {
      error_.set(kDefinitionFile);
      return 1;
    }
    areas.push_back(e.area);
  }
  return areas.empty() ? 0 : EraseAreas(areas);
}

int EmulatorLoader::EraseAreas(const std::vector<int>& areas) {
  error_.clear();
  ui_.openWait(text_(kTextErasingFlash) + "(FPGA)");
  std::vector<uint8_t> r{0xF7, 0x00, uint8_t(areas.empty() ? 0x08 : 0x10), 0x00, uint8_t(areas.size())};
  for (int a : areas) r.push_back(uint8_t(a));
  const int result = Exchange(r);
  ui_.closeWait();
  return result == 0 ? 0 : 1;
}

}  // namespace kztgtboot
