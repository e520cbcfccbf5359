// boardprog's load engine.
#include "kzboardprog/load_engine.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string_view>

#include "kzcomm/trans.h"
#include "kztgtboot/program_header.h"
#include "kztgtboot/loads.h"
#include "kztgtboot/records.h"

namespace kzboardprog {
namespace {

using kztgtboot::HexBytes;
using kztgtboot::HexDigit;
using kztgtboot::ParseSRecord;
using kztgtboot::SRecord;

bool ReadLine(std::FILE* f, std::string& line) { return kztgtboot::ReadTextLine(f, line); }
void Put16(std::vector<uint8_t>& r, uint32_t v) { kztgtboot::PutBig16(r, v); }
void Put32(std::vector<uint8_t>& r, uint32_t v) { kztgtboot::PutBig32(r, v); }

// Drops the line's leading white space (a record line has none: nothing
// is copied).
void SkipBlanks(std::string_view& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v' || s[i] == '\n'))
    ++i;
  s.remove_prefix(i);
}
void SkipBlanks(std::string& s) {
  std::string_view v(s);
  SkipBlanks(v);
  if (v.size() < s.size()) s.erase(0, s.size() - v.size());
}

std::string Replace(std::string text, const std::string& key, const std::string& value) {
  const size_t at = text.find(key);
  if (at != std::string::npos) text.replace(at, key.size(), value);
  return text;
}

std::string LocalTime() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm t{};
  localtime_r(&tv.tv_sec, &t);
  char b[32];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec, int(tv.tv_usec / 1000));
  return b;
}

// A command-file line as message bytes: fields split at ',', blanks and
// tabs dropped anywhere, each a hexadecimal number whose low byte counts
// (an empty field or one without a leading digit gives 0).
std::vector<uint8_t> CommandBytes(const std::string& line) {
  std::vector<uint8_t> out;
  std::string field;
  auto flush = [&] {
    uint32_t v = 0;
    for (char c : field) {
      const int d = HexDigit(c);
      if (d < 0) break;
      v = v * 16 + uint32_t(d);
    }
    out.push_back(uint8_t(v));
    field.clear();
  };
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      flush();
      continue;
    }
    field += c;
  }
  flush();
  return out;
}

// A load's file, read through a 64 KB buffer of the caller's (the C
// library's own takes a 4 KB block a read call); the stream is closed
// before the buffer goes.
std::FILE* OpenLoadFile(const std::string& path, std::vector<char>& buffer) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    buffer.resize(1 << 16);
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  }
  return f;
}

// A load file's text lines as ReadTextLine gives them (without the line
// feed and one carriage return before it; a last line without a line feed
// too; NUL bytes kept), cut from 64 KB reads by one search a line rather
// than through the C library's locked line reader and its own copy.
class LineSource {
 public:
  explicit LineSource(std::FILE* f) : f_(f), bytes_(1 << 16) {}
  // The line stays in the buffer until the next call.
  bool Next(std::string_view& line) {
    for (;;) {
      if (const void* nl = std::memchr(bytes_.data() + at_, '\n', end_ - at_)) {
        const size_t stop = size_t(static_cast<const char*>(nl) - bytes_.data());
        Take(line, stop);
        at_ = stop + 1;
        return true;
      }
      if (ended_) {
        if (at_ == end_) return false;
        Take(line, end_);
        at_ = end_;
        return true;
      }
      // The part line goes to the front; a line longer than the buffer
      // makes it grow.
      std::memmove(bytes_.data(), bytes_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      if (end_ == bytes_.size()) bytes_.resize(bytes_.size() * 2);
      const size_t got = std::fread(bytes_.data() + end_, 1, bytes_.size() - end_, f_);
      if (got == 0) ended_ = true;
      end_ += got;
    }
  }
  bool Next(std::string& line) {
    std::string_view view;
    if (!Next(view)) return false;
    line.assign(view);
    return true;
  }

 private:
  void Take(std::string_view& line, size_t stop) {
    size_t n = stop - at_;
    if (n > 0 && bytes_[at_ + n - 1] == '\r') --n;
    line = std::string_view(bytes_.data() + at_, n);
  }
  std::FILE* f_;
  std::vector<char> bytes_;
  size_t at_ = 0, end_ = 0;
  bool ended_ = false;
};

}  // namespace

int FormLinkKind(Link link) { return link == Link::kSerial ? 0 : link == Link::kLan ? 1 : 2; }
int EngineLinkKind(Link link) { return link == Link::kSerial ? 1 : link == Link::kLan ? 0 : 2; }
Link LinkOfFormKind(int kind) { return kind == 1 ? Link::kLan : kind == 2 ? Link::kUsb : Link::kSerial; }
Link LinkOfEngineKind(int kind) { return kind == 0 ? Link::kLan : kind == 2 ? Link::kUsb : Link::kSerial; }

int ReplyCodeTable(uint8_t code) {
  switch (code) {
    case 0x00: return 0;
    case 0x02: return 2061;
    case 0x03: return 2067;
    case 0x10: return 2071;
    case 0x11: return 2062;
    case 0x12: return 2068;
    case 0x83: return 2070;
    case 0x90: return 2058;
    default: return 2073;
  }
}

int LoadErrorString(int code) {
  static constexpr struct {
    int code, string;
  } kRows[] = {{34, 8001},   {38, 8016},   {39, 8107},   {2058, 8006}, {2059, 8007}, {2060, 8008},
               {2061, 8009}, {2062, 8010}, {2063, 8011}, {2064, 8012}, {2065, 8013}, {2066, 8014},
               {2069, 8017}, {2072, 8109}, {2073, 8104}};
  for (const auto& r : kRows)
    if (r.code == code) return r.string;
  return 8015;
}

std::string DefaultLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state && *state) {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "/tmp") + "/.local/state";
  }
  const std::string folder = base + "/kzsuite";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder + "/boardprog.log";
}

CLoadEngine::CLoadEngine(Asker& asker, Progress& progress, MessageSink& messages, kzsys::Sleeper& sleeper,
                         TextOf text)
    : asker_(asker),
      progress_(progress),
      messages_(messages),
      sleeper_(sleeper),
      text_(std::move(text)),
      logPath_(DefaultLogPath()) {}

CLoadEngine::~CLoadEngine() {
  if (log_) std::fclose(log_);
}

void CLoadEngine::SetComNumber(int n) {
  com_ = n;
  portName_ = "COM" + std::to_string(n);
}

void CLoadEngine::Message(int id) { messages_.message(id, text_(id)); }
bool CLoadEngine::Ask(int id, const std::string& text) { return asker_.ask(id, text); }

int CLoadEngine::OpenLoadLink() {
  kzcomm::TransOpenParams p;
  p.linkId = 0;
  p.coding = 1;
  switch (link_) {
    case Link::kSerial:
      p.kind = kzcomm::kDeviceRS;
      p.name = portName_.c_str();
      p.baud = uint32_t(baud_);
      break;
    case Link::kUsb:
      p.kind = kzcomm::kDeviceUSB;
      p.name = "";
      std::snprintf(p.usbPath, sizeof p.usbPath, "%s", usbLibrary_.c_str());
      break;
    case Link::kLan:
      p.kind = kzcomm::kDeviceLAN;
      p.name = host_.c_str();
      break;
  }
  if (kzcomm::TransOpenDevice(p) != 0) {
    Message(8015);
    return 1;
  }
  kzcomm::TransSetLinkProtocol(protocol_);
  return 0;
}

kzcomm::TransMessage& CLoadEngine::Request() {
  // Not value-initialised: its 128 KB are written before they are read.
  if (!message_) message_.reset(new kzcomm::TransMessage);
  return *message_;
}

int CLoadEngine::ExchangeAndMapReply(const uint8_t* request, int length) {
  std::copy(request, request + length, Request().sendBytes);
  return ExchangeInPlace(length);
}

int CLoadEngine::ExchangeInPlace(int length, const kzcomm::TransWork* work) {
  kzcomm::TransMessage* m = &Request();
  m->sendLength = length;
  m->receiveLength = 2048;
  reply_.clear();
  const int r = work ? kzcomm::TransExchangeOverlapped(*m, *work) : kzcomm::TransExchange(*m);
  if (r != 0) return r;
  reply_.assign(m->receiveBytes, m->receiveBytes + m->receiveLength);
  if (m->receiveLength < 1 || m->receiveBytes[0] == 0) return 0;
  return ReplyCodeTable(m->receiveLength > 1 ? m->receiveBytes[1] : 0);
}

void CLoadEngine::LoadErrorMessage(int code) { Message(LoadErrorString(code)); }

bool CLoadEngine::Send(const std::vector<uint8_t>& request) {
  std::copy(request.begin(), request.end(), Request().sendBytes);
  return SendInPlace(int(request.size()));
}

bool CLoadEngine::SendInPlace(int length, const kzcomm::TransWork* work) {
  const int r = ExchangeInPlace(length, work);
  if (r == 0) return true;
  LoadErrorMessage(r);
  failed_ = true;
  return false;
}

bool CLoadEngine::Aborted() {
  if (!progress_.abortPressed()) return false;
  if (!Ask(9003, text_(9003))) return false;
  failed_ = true;
  return true;
}

void CLoadEngine::Log(const char* head, const uint8_t* bytes, size_t n) {
  if (!log_) return;
  std::fprintf(log_, "%s(%s)%s\n", head, LocalTime().c_str(), head[0] == 'R' ? ":" : "");
  for (size_t i = 0; i < n; ++i) std::fprintf(log_, "%02X ", bytes[i]);
  std::fputc('\n', log_);
}

void CLoadEngine::RunCommandFile() {
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) {
    Message(8004);
    failed_ = true;
    return;
  }
  // The messages of the file, asked for before anything is sent.
  std::vector<std::vector<uint8_t>> lines;
  std::vector<size_t> lengths;
  for (std::string line; ReadLine(in, line);) {
    lengths.push_back(line.size() + 2);
    SkipBlanks(line);
    const std::string& text = line;
    if (!text.empty() && text[0] == '#') {
      lines.push_back({});
      continue;
    }
    lines.push_back(CommandBytes(text));
  }
  std::fclose(in);
  size_t messages = 0;
  for (const auto& l : lines) messages += l.empty() ? 0 : 1;
  const std::string name = path_.substr(path_.find_last_of('/') + 1);
  if (!Ask(9020, Replace(Replace(text_(9020), "%1", name), "%2", std::to_string(messages)))) {
    failed_ = true;
    return;
  }
  log_ = logPath_.empty() ? nullptr : std::fopen(logPath_.c_str(), "w");
  if (!log_) {
    Message(8004);
    failed_ = true;
  }
  progress_.open(text_(9004));
  progress_.set(1);
  uint64_t done = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Aborted()) break;
    if (i % 6 == 0 && fileSize_) progress_.set(int(std::min<uint64_t>(done * 100 / fileSize_, 100)));
    done += lengths[i];
    if (lines[i].empty()) continue;  // a comment
    Log("Send:", lines[i].data(), lines[i].size());
    const int r = ExchangeAndMapReply(lines[i].data(), int(lines[i].size()));
    Log("Receive", reply_.data(), reply_.size());
    if (r != 0) {
      LoadErrorMessage(r);
      Message(8005);
      failed_ = true;
    }
  }
  if (log_) std::fclose(log_);
  log_ = nullptr;
  progress_.close();
}

bool CLoadEngine::SendHexBlock() {
  if (block_.empty()) return true;
  std::vector<uint8_t> r{uint8_t(iceKind_ == kQE7330 ? 0xF2 : 0xFE)};
  Put16(r, blockStart_);
  Put16(r, uint32_t(block_.size()));
  r.insert(r.end(), block_.begin(), block_.end());
  block_.clear();
  blockCount_ = 0;
  return Send(r);
}

void CLoadEngine::LoadHexMonitor() {
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) {
    Message(8004);
    failed_ = true;
    return;
  }
  LineSource lines(in);
  progress_.open(text_(9004));
  uint64_t done = 0;
  long lineNo = 0;
  auto bad = [&] {
    Message(8005);
    failed_ = true;
  };
  for (std::string line; !failed_;) {
    if (Aborted()) break;
    if (lineNo++ % 42 == 0 && fileSize_) progress_.set(int(std::min<uint64_t>(done * 100 / fileSize_, 100)));
    if (!lines.Next(line)) break;
    done += line.size() + 2;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SkipBlanks(line);
    const std::string& text = line;
    if (!text.empty() && text[0] == ':') {
      std::vector<uint8_t> head;
      if (!HexBytes(text, 1, 4, head)) {
        bad();
        break;
      }
      const uint8_t count = head[0], type = head[3];
      const uint16_t address = uint16_t(head[1] << 8 | head[2]);
      // The record holds what its count says, its check sum last (blanks
      // may follow): a count below the line's data would load less than
      // the file holds and still report the load completed.
      const size_t end = 11 + 2 * size_t(count);
      if (text.size() < end || text.find_first_not_of(" \t", end) != std::string::npos) {
        bad();
        break;
      }
      std::vector<uint8_t> data;
      if (type == 0x02) {
        if (!HexBytes(text, 9, 2, data)) {
          bad();
          break;
        }
        segment_ = (data[0] << 8 | data[1]) == 0x2100;
        if (segment_) newBlock_ = true;
      } else if (type == 0x00 && segment_) {
        if (!HexBytes(text, 9, count, data)) {
          bad();
          break;
        }
        if (newBlock_ || address != blockAddress_) {
          if (!SendHexBlock()) break;
          blockStart_ = blockAddress_ = address;
          newBlock_ = false;
        }
        for (uint8_t b : data) {
          block_.push_back(b);
          ++blockAddress_;
          if (++blockCount_ == kBlockSize) {
            if (!SendHexBlock()) break;
            blockStart_ = blockAddress_;
          }
        }
      } else if (type == 0x01) {
        if (!SendHexBlock()) break;
        if (writeByte_) {
          char question[64];
          std::snprintf(question, sizeof question, "%08X", writeAddress_);
          char value[8];
          std::snprintf(value, sizeof value, "%02X", writeValue_);
          if (Ask(9021, Replace(Replace(text_(9021), "%1", question), "%2", value))) {
            std::vector<uint8_t> r{0xD4};
            Put32(r, writeAddress_);
            r.insert(r.end(), {0x00, 0x00, 0x01, writeValue_});
            Send(r);
          }
        }
        if (!failed_) Send({0xFC});
        break;
      }
    } else if (!text.empty() && text[0] == 'S') {
      SRecord record;
      const int parsed = ParseSRecord(text, record);
      if (parsed == 0) continue;
      if (parsed < 0) {
        bad();
        break;
      }
      std::vector<uint8_t> r{0xF2};
      Put32(r, record.address);
      Put16(r, uint32_t(record.data.size()));
      r.insert(r.end(), record.data.begin(), record.data.end());
      if (!Send(r)) break;
    } else {
      bad();
      break;
    }
  }
  std::fclose(in);
  if (!failed_) progress_.set(100);
  progress_.close();
}

// The blocks of a binary file: the RAM-monitor layout (0xF3, sequence)
// or the flash layout (0xF3, 0x00, sequence, area). A failed RAM-monitor
// block also shows 8005.
void CLoadEngine::SendBinaryBlocks(bool flash) {
  std::vector<char> inBuffer;  // outlives the stream
  std::FILE* in = OpenLoadFile(path_, inBuffer);
  if (!in) {
    Message(8004);
    failed_ = true;
    return;
  }
  progress_.open(text_(9004));
  uint64_t sent = 0;
  auto head = [&](uint8_t sequence) {
    return flash ? std::vector<uint8_t>{0xF3, 0x00, sequence, uint8_t(area_)} : std::vector<uint8_t>{0xF3, sequence};
  };
  // Each block is read behind its head in the message's send bytes, the
  // next one while the block before it awaits its reply.
  uint8_t* const q = Request().sendBytes;
  const size_t at = flash ? 6 : 4;
  size_t ahead = 0;
  bool readEarly = false;
  auto readAhead = [&] {
    ahead = std::fread(q + at, 1, kBlockSize, in);
    readEarly = true;
  };
  const kzcomm::TransWork work{[](void* c) { (*static_cast<decltype(readAhead)*>(c))(); }, &readAhead};
  for (long blocks = 0;; ++blocks) {
    if (Aborted()) break;
    if (blocks % 6 == 0 && fileSize_) progress_.set(int(std::min<uint64_t>(sent * 100 / fileSize_, 100)));
    size_t n = readEarly ? ahead : std::fread(q + at, 1, kBlockSize, in);
    readEarly = false;
    if (n == 0) break;
    sent += n;
    if (n % 2) q[at + n++] = 0xFF;
    const uint8_t sequence = uint8_t(blocks == 0 ? 0x00 : 0x01);
    if (flash) {
      q[0] = 0xF3, q[1] = 0x00, q[2] = sequence, q[3] = uint8_t(area_);
    } else {
      q[0] = 0xF3, q[1] = sequence;
    }
    q[at - 2] = uint8_t(n >> 8), q[at - 1] = uint8_t(n);
    if (!SendInPlace(int(at + n), &work)) {
      if (!flash) Message(8005);
      break;
    }
  }
  std::fclose(in);
  if (!failed_) {
    std::vector<uint8_t> end = head(0xFF);
    end.insert(end.end(), {0x00, 0x00});
    Send(end);
  }
  if (failed_ && flash) {
    // A flash load that failed or was aborted erases its area.
    EraseFlashArea(16, 0);
    failed_ = true;
  }
  if (!failed_) progress_.set(100);
  progress_.close();
}

void CLoadEngine::LoadBinaryBlocks() { SendBinaryBlocks(false); }

void CLoadEngine::RestartMonitor() {
  const uint8_t code = iceKind_ == kQE7330 ? 0xF1 : 0xFD;
  const int r = ExchangeAndMapReply(&code, 1);
  if (r != 0) {
    LoadErrorMessage(r);
    return;
  }
  kzcomm::TransCloseDevice();
  progress_.initWaitOpen();
  sleeper_.sleep_ms(10000);
  progress_.initWaitClose();
}

int CLoadEngine::RunLoad() {
  failed_ = false;
  newBlock_ = true;
  blockOpen_ = segment_ = false;
  blockCount_ = 0;
  blockAddress_ = blockStart_ = 0;
  block_.clear();
  if (path_.empty()) return 1;
  if (OpenLoadLink() != 0) return 1;
  struct stat st {};
  fileSize_ = ::stat(path_.c_str(), &st) == 0 && uint64_t(st.st_size) <= 0xFFFFFFFFull ? uint32_t(st.st_size) : 0;
  std::string extension = path_.size() >= 4 ? path_.substr(path_.size() - 4) : path_;
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::string name = path_.substr(path_.find_last_of('/') + 1);
  if (name.size() > 64) name.resize(64);
  int kind = 1;
  if (extension == ".cmd") {
    RunCommandFile();
    kind = -1;
  } else if (IsFlashFamily(iceKind_)) {
    if (ReadRegistration() != 0) {
      kzcomm::TransCloseDevice();
      return 1;
    }
    if (extension == ".bin") {
      if (EraseFlashArea(16, 0) != 0 || !AnnounceFpga(name)) {
        kzcomm::TransCloseDevice();
        return 1;
      }
      LoadFpgaBlocks();
      kind = 0;
    } else {
      LoadFlashMonitor();
    }
    if (failed_) {
      kzcomm::TransCloseDevice();
      return 1;
    }
  } else if (extension == ".bin") {
    std::vector<uint8_t> announce{0xF6};
    announce.insert(announce.end(), name.begin(), name.end());
    if (Send(announce)) LoadBinaryBlocks();
    kind = 0;
  } else {
    LoadHexMonitor();
    if (iceKind_ == kQE7330) {
      std::vector<uint8_t> announce{0xF5};
      announce.insert(announce.end(), name.begin(), name.end());
      const bool failed = failed_;
      Send(announce);
      failed_ = failed_ || failed;
    }
  }
  progress_.open(text_(9006));
  if (failed_ || kind == -1) {
    progress_.close();
    kzcomm::TransCloseDevice();
    return 1;
  }
  progress_.set(100);
  if (kind == 1 && !IsFlashFamily(iceKind_)) RestartMonitor();
  progress_.close();
  kzcomm::TransCloseDevice();
  progress_.completed();
  return 0;
}

// ------------------------------------------------------------ flash family
int ExpectedEmulatorType(int kind) {
  switch (kind) {
    case kQE7320: return 0x0090;
    case kQE7250_01: return 0x008C;
    case kQE7250_05: return 0x0088;
    default: return -1;
  }
}

int CLoadEngine::ReadRegistration() {
  registration_ = Registration{};
  const uint8_t q[2] = {0xF4, 0x00};
  const int r = ExchangeAndMapReply(q, 2);
  if (r != 0) {
    LoadErrorMessage(r);
    failed_ = true;
    return r;
  }
  const auto& b = reply_;
  if (b.size() < 23 || (b[1] << 8 | b[2]) != ExpectedEmulatorType(iceKind_)) {
    Message(8203);
    failed_ = true;
    kzcomm::TransCloseDevice();
    return -1;
  }
  registration_.emulatorType = uint16_t(b[1] << 8 | b[2]);
  auto program = [&](size_t at) { return ProgramRecord{b[at + 2], b[at + 3], b[at + 4], b[at] << 8 | b[at + 1]}; };
  registration_.loader = program(4);
  registration_.common = program(9);
  registration_.sub = program(14);
  // The count is bounded by the reply and by the 32 entries.
  const size_t n = std::min<size_t>({b[22], (b.size() - 23) / 6, 32});
  for (size_t i = 0; i < n; ++i) {
    const size_t at = 23 + 6 * i;
    registration_.monitors.push_back({int8_t(b[at + 2]), int8_t(b[at + 3]), int8_t(b[at + 4]),
                                      uint16_t(b[at] << 8 | b[at + 1]), int(int8_t(b[at + 5]))});
  }
  return 0;
}

int CLoadEngine::ReadFpgaAreas() {
  registration_.areas.clear();
  const uint8_t q[2] = {0xF6, 0x00};
  const int r = ExchangeAndMapReply(q, 2);
  if (r != 0) {
    LoadErrorMessage(r);
    failed_ = true;
    return r;
  }
  const auto& b = reply_;
  if (b.size() < 7) return 0;
  const uint32_t mask = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
  size_t at = 7;
  for (int i = 0; i < b[6] && i < 32 && at + 2 <= b.size(); ++i) {
    FpgaAreaEntry e;
    e.area = int(int8_t(b[at]));
    const size_t length = b[at + 1];
    at += 2;
    if (at + length > b.size()) break;
    if (length) {
      e.port = b[at] >= '0' && b[at] <= '9' ? b[at] - '0' : 0;
      if (length > 20) e.file.assign(b.begin() + long(at + 20), b.begin() + long(at + length));
    }
    e.valid = e.area >= 0 && e.area < 32 && (mask >> e.area & 1);
    registration_.areas.push_back(e);
    at += length;
  }
  return 0;
}

int CLoadEngine::EraseFlashArea(int flags, uint16_t monitorId) {
  std::vector<uint8_t> q{0xF7, 0x00, uint8_t(flags), uint8_t(flags & 4 ? 1 : 0), uint8_t(flags & 16 ? 1 : 0)};
  if (flags & 4) Put16(q, monitorId);
  if (flags & 16) q.push_back(uint8_t(area_));
  progress_.initWaitOpen();
  const int r = ExchangeAndMapReply(q.data(), int(q.size()));
  if (r != 0) {
    LoadErrorMessage(r);
    failed_ = true;
  }
  if (iceKind_ == kQE7250_05) sleeper_.sleep_ms(2000);
  progress_.initWaitClose();
  return r;
}

bool CLoadEngine::AnnounceFpga(const std::string& name) {
  const auto time = kztgtboot::LastWriteTime(path_);
  const kztgtboot::FileTime t = time ? *time : kztgtboot::FileTime{};
  std::vector<uint8_t> q{0xF5, 0x00, 0x01, uint8_t(area_), uint8_t(name.size() + 20)};
  std::vector<uint8_t> field(32, 0);
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 32), field.begin());
  q.insert(q.end(), field.begin(), field.end());
  q.push_back(uint8_t(port_));
  char text[40];
  std::snprintf(text, sizeof text, "%-2d%08X %08X ", port_ % 100, t.low, t.high);
  // The port and a blank fill bytes 38-39.
  if (port_ < 10) std::snprintf(text, sizeof text, "%d %08X %08X ", port_, t.low, t.high);
  q.insert(q.end(), text, text + 20);
  q.insert(q.end(), name.begin(), name.end());
  return Send(q);
}

void CLoadEngine::LoadFpgaBlocks() { SendBinaryBlocks(true); }

// The block's data lies behind the ten bytes of its head in the message's
// send bytes; each record is decoded where it would join it.
namespace {
constexpr size_t kFlashHead = 10;
}

CLoadEngine::FlashLine CLoadEngine::DecodeFlashLine(int state, std::string_view text) {
  size_t limit = 795;
  if (link_ == Link::kUsb) limit = iceKind_ == kQE7250_05 ? 8190 : 32763;
  FlashLine f;
  f.step = FlashStep::kBad;
  if (text.empty() || text[0] != 'S') return f;
  size_t count = 0;
  uint32_t address = 0;
  const size_t held = state == 0 ? 0 : flashSize_;
  const int parsed = ParseSRecord(text.data(), text.size(), address, Request().sendBytes + kFlashHead + held, count);
  if (parsed <= 0) {
    f.step = parsed == 0 ? FlashStep::kSkip : FlashStep::kBad;
    return f;
  }
  if (state == 0) {
    flashSize_ = 0;
    flashStart_ = address;
  }
  f.step = FlashStep::kSend;
  if (address == flashStart_ + flashSize_ && flashSize_ + count < limit) {
    flashSize_ += count;
    // The first record travels alone first.
    if (state != 0) f.step = FlashStep::kJoined;
  }
  f.address = address;
  f.count = uint32_t(count);
  f.at = uint32_t(held);
  return f;
}

bool CLoadEngine::SendFlashPending(uint8_t sequence, const kzcomm::TransWork* work) {
  uint8_t* const q = Request().sendBytes;
  q[0] = 0xF2, q[1] = 0x00, q[2] = sequence, q[3] = uint8_t(flashArea_);
  q[4] = uint8_t(flashStart_ >> 24), q[5] = uint8_t(flashStart_ >> 16);
  q[6] = uint8_t(flashStart_ >> 8), q[7] = uint8_t(flashStart_);
  q[8] = uint8_t(flashSize_ >> 8), q[9] = uint8_t(flashSize_);
  return SendInPlace(int(kFlashHead + flashSize_), work);
}

// The record starts the next block (the first record also the one after
// the block it was sent alone in).
void CLoadEngine::StartNextFlashBlock(const FlashLine& record) {
  uint8_t* const data = Request().sendBytes + kFlashHead;
  if (record.at != 0) std::memmove(data, data + record.at, record.count);
  flashStart_ = record.address;
  flashSize_ = record.count;
}

void CLoadEngine::LoadFlashMonitor() {
  if (file_.type == "MON") {
    for (const RegisteredMonitor& m : registration_.monitors)
      if (m.id == file_.id && m.area != flashArea_) {
        Message(9011);
        failed_ = true;
        return;
      }
  }
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) {
    Message(8004);
    failed_ = true;
    return;
  }
  LineSource lines(in);
  flashStart_ = 0;
  flashSize_ = 0;
  int flags = 0;
  if (file_.type == "CMN") {
    flags = 1;
    flashArea_ = 0;
  } else if (file_.type == "SUB") {
    flags = 32;
  } else if (file_.type == "MON") {
    flags = 4;
  } else {
    std::fclose(in);
    Message(8005);
    failed_ = true;
    return;
  }
  const uint16_t id = uint16_t(file_.id);
  if (EraseFlashArea(flags, id) != 0) {
    std::fclose(in);
    return;
  }
  progress_.open(text_(9004));
  auto eraseAgain = [&] {
    failed_ = true;
    EraseFlashArea(flags, id);
    failed_ = true;
  };
  // One line from the file, taken where the reader holds it (not copied).
  auto take = [&](int state) {
    std::string_view line;
    if (!lines.Next(line)) return FlashLine{};
    const uint32_t bytes = uint32_t(line.size() + 2);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    SkipBlanks(line);
    FlashLine f = DecodeFlashLine(state, line);
    f.bytes = bytes;
    return f;
  };
  // While a block's reply is awaited, the next block is built: the record
  // that did not join the block starts it, and the lines up to the one
  // that ends it (or a bad line, or the file's end) are decoded. The loop
  // below then takes them one by one as it would take them from the file:
  // the abort question, the progress and the messages come as without the
  // read-ahead, and nothing read ahead is sent after a failure.
  std::vector<FlashLine> ahead;
  size_t next = 0;
  FlashLine sending;
  bool started = false;
  auto readAhead = [&] {
    StartNextFlashBlock(sending);
    started = true;
    ahead.clear();
    next = 0;
    for (FlashStep s = FlashStep::kJoined; s != FlashStep::kEnd && s != FlashStep::kBad && s != FlashStep::kSend;) {
      ahead.push_back(take(1));
      s = ahead.back().step;
    }
  };
  const kzcomm::TransWork work{[](void* c) { (*static_cast<decltype(readAhead)*>(c))(); }, &readAhead};
  int state = 0;
  uint64_t done = 0;
  long lineNo = 0;
  bool stopped = false;
  for (;;) {
    if (Aborted()) {
      eraseAgain();
      stopped = true;
      break;
    }
    if (lineNo++ % 42 == 0 && fileSize_) progress_.set(int(std::min<uint64_t>(done * 100 / fileSize_, 100)));
    const FlashLine f = next < ahead.size() ? ahead[next++] : take(state);
    if (f.step == FlashStep::kEnd) break;
    done += f.bytes;
    if (f.step == FlashStep::kBad) {
      Message(8005);
      eraseAgain();
      stopped = true;
      break;
    }
    if (f.step == FlashStep::kSkip) continue;
    if (f.step == FlashStep::kSend) {
      sending = f;
      started = false;
      if (!SendFlashPending(state == 0 ? 0x00 : 0x01, &work)) {
        eraseAgain();
        stopped = true;
        break;
      }
      if (!started) StartNextFlashBlock(f);
    }
    state = 1;
  }
  std::fclose(in);
  if (!stopped && !SendFlashPending(0xFF, nullptr)) eraseAgain();
  if (!failed_) progress_.set(100);
  progress_.close();
}

int CLoadEngine::ReadFileInformation(LoadFileInfo& info) {
  kztgtboot::ProgramHeader previous;
  previous.type = file_.type;
  const kztgtboot::ProgramHeader h = kztgtboot::ReadFileHeader(path_, previous);
  file_.type = h.type;
  file_.major = h.major, file_.minor = h.minor, file_.level = h.level;
  file_.id = h.id == 0xFFFF && !h.known() ? -1 : h.id;
  if (h.code != 0) {
    if (h.code == 519) Message(8005);
    failed_ = true;
    file_.type = previous.type;
    file_.major = file_.minor = file_.level = file_.id = -1;
  }
  info = file_;
  return 0;
}

int CLoadEngine::Erase(int flags, uint16_t monitorId) {
  failed_ = false;
  if (OpenLoadLink() != 0) return 1;
  if (IsFlashFamily(iceKind_)) EraseFlashArea(flags, monitorId);
  kzcomm::TransCloseDevice();
  return failed_ ? 1 : 0;
}

int CLoadEngine::ChangeMonitor(uint16_t monitorId) {
  failed_ = false;
  if (OpenLoadLink() != 0) return 1;
  if (IsFlashFamily(iceKind_)) {
    std::vector<uint8_t> q{0xF0, 0x00};
    Put16(q, monitorId);
    if (Send(q)) sleeper_.sleep_ms(1000);
  }
  kzcomm::TransCloseDevice();
  return failed_ ? 1 : 0;
}

int CLoadEngine::Configure() {
  failed_ = false;
  if (OpenLoadLink() != 0) return 1;
  if (IsFlashFamily(iceKind_)) Send({0xFA, 0x00, 0x01, uint8_t(area_)});
  kzcomm::TransCloseDevice();
  return failed_ ? 1 : 0;
}

int CLoadEngine::ReadRegistrationLists(Registration& out) {
  failed_ = false;
  if (OpenLoadLink() != 0) return 1;
  if (IsFlashFamily(iceKind_) && ReadRegistration() == 0) ReadFpgaAreas();
  kzcomm::TransCloseDevice();
  out = registration_;
  return failed_ ? 1 : 0;
}

}  // namespace kzboardprog
