// boardprog's load engine.
#include "kzboardprog/load_engine.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "kzcomm/trans.h"

namespace kzboardprog {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// n bytes of hex digit pairs from text[at]; false at a bad digit or the end.
bool HexBytes(const std::string& text, size_t at, size_t n, std::vector<uint8_t>& out) {
  if (at + 2 * n > text.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(text[at + 2 * i]), lo = HexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(uint8_t(hi << 4 | lo));
  }
  return true;
}

// One text line without its line end; a last line without one is read too.
bool ReadLine(std::FILE* f, std::string& line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(char(c));
  }
  return any;
}

std::string SkipBlanks(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\f' || s[i] == '\v' || s[i] == '\n'))
    ++i;
  return s.substr(i);
}

void Put16(std::vector<uint8_t>& r, uint32_t v) {
  r.push_back(uint8_t(v >> 8));
  r.push_back(uint8_t(v));
}
void Put32(std::vector<uint8_t>& r, uint32_t v) {
  Put16(r, v >> 16);
  Put16(r, v);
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

int CLoadEngine::ExchangeAndMapReply(const uint8_t* request, int length) {
  auto m = std::make_unique<kzcomm::TransMessage>();
  m->sendLength = length;
  std::copy(request, request + length, m->sendBytes);
  m->receiveLength = 2048;
  reply_.clear();
  const int r = kzcomm::TransExchange(*m);
  if (r != 0) return r;
  reply_.assign(m->receiveBytes, m->receiveBytes + m->receiveLength);
  if (m->receiveLength < 1 || m->receiveBytes[0] == 0) return 0;
  return ReplyCodeTable(m->receiveLength > 1 ? m->receiveBytes[1] : 0);
}

void CLoadEngine::LoadErrorMessage(int code) { Message(LoadErrorString(code)); }

bool CLoadEngine::Send(const std::vector<uint8_t>& request) {
  const int r = ExchangeAndMapReply(request.data(), int(request.size()));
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
    const std::string text = SkipBlanks(line);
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
    if (!ReadLine(in, line)) break;
    done += line.size() + 2;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text = SkipBlanks(line);
    if (!text.empty() && text[0] == ':') {
      std::vector<uint8_t> head;
      if (!HexBytes(text, 1, 4, head)) {
        bad();
        break;
      }
      const uint8_t count = head[0], type = head[3];
      const uint16_t address = uint16_t(head[1] << 8 | head[2]);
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
      const char kind = text.size() > 1 ? text[1] : 0;
      if (kind != '1' && kind != '2' && kind != '3') continue;
      const size_t addressBytes = size_t(kind - '0') + 1;
      std::vector<uint8_t> head, data;
      if (!HexBytes(text, 2, 1 + addressBytes, head) || head[0] < addressBytes + 1 ||
          !HexBytes(text, 4 + 2 * addressBytes, head[0] - addressBytes - 1, data)) {
        bad();
        break;
      }
      uint32_t address = 0;
      for (size_t i = 1; i <= addressBytes; ++i) address = address << 8 | head[i];
      std::vector<uint8_t> r{0xF2};
      Put32(r, address);
      Put16(r, uint32_t(data.size()));
      r.insert(r.end(), data.begin(), data.end());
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

void CLoadEngine::LoadBinaryBlocks() {
  std::FILE* in = std::fopen(path_.c_str(), "rb");
  if (!in) {
    Message(8004);
    failed_ = true;
    return;
  }
  progress_.open(text_(9004));
  std::vector<uint8_t> data(kBlockSize + 1);
  uint64_t sent = 0;
  for (long blocks = 0;; ++blocks) {
    if (Aborted()) break;
    if (blocks % 6 == 0 && fileSize_) progress_.set(int(std::min<uint64_t>(sent * 100 / fileSize_, 100)));
    size_t n = std::fread(data.data(), 1, kBlockSize, in);
    if (n == 0) break;
    sent += n;
    if (n % 2) data[n++] = 0xFF;
    std::vector<uint8_t> r{0xF3, uint8_t(blocks == 0 ? 0x00 : 0x01)};
    Put16(r, uint32_t(n));
    r.insert(r.end(), data.begin(), data.begin() + long(n));
    if (!Send(r)) {
      Message(8005);
      break;
    }
  }
  std::fclose(in);
  if (!failed_) Send({0xF3, 0xFF, 0x00, 0x00});
  if (!failed_) progress_.set(100);
  progress_.close();
}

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
    // The flash family's registration, erase and flash loads are not in
    // this engine yet: only command files reach those boards.
    Message(8203);
    failed_ = true;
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
  if (kind == 1) RestartMonitor();
  progress_.close();
  kzcomm::TransCloseDevice();
  progress_.completed();
  return 0;
}

}  // namespace kzboardprog
