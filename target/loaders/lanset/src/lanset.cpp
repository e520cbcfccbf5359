// lanset's engine.
#include "kzlanset/lanset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kzcomm/trans.h"
#include "kzsettings/ini.h"
#include "kztargetdef/targetdef.h"
#include "kztgtboot/records.h"

namespace kzlanset {
namespace {

std::vector<std::string> Split(const std::string& s, char c) { return kztgtboot::SplitFields(s, c); }

int LeadingDecimal(const std::string& s) { return std::atoi(s.c_str()); }

using kztgtboot::HexDigit;

// n bytes of two hex digits each at text[at]; false when the text ends
// within them or a digit is not hexadecimal.
bool HexBytes(const std::string& text, size_t at, size_t n, uint8_t* out) {
  if (at + 2 * n > text.size()) return false;
  for (size_t i = 0; i < n; ++i) {
    const int hi = HexDigit(text[at + 2 * i]), lo = HexDigit(text[at + 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = uint8_t(hi << 4 | lo);
  }
  return true;
}

std::string HexText(const uint8_t* bytes, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02X", bytes[i]);
    s += b;
  }
  return s;
}

constexpr uint8_t kCR = 0x0D;
constexpr size_t kAnswerChars = 500;

bool WriteText(const std::string& text) {
  for (char c : text)
    if (kzcomm::TransWriteRawByte(uint8_t(c)) != 0) return false;
  return true;
}

// Bytes up to the prompt '#'; false at a read error.
bool ReadToPrompt() {
  for (;;) {
    uint8_t b = 0;
    if (kzcomm::TransReadRawByte(&b) != 0) return false;
    if (b == '#') return true;
  }
}

// One carriage return answered with the prompt; up to four returns while
// reads fail.
bool WakeUp() {
  for (int returns = 0; returns < 4; ++returns) {
    if (kzcomm::TransWriteRawByte(kCR) != 0) return false;
    if (ReadToPrompt()) return true;
  }
  return false;
}

bool Command(const std::string& text) { return WriteText(text + char(kCR)) && ReadToPrompt(); }

void CloseLink() { kzcomm::TransCloseDevice(); }

int OpenLink(const LanSettings& s) {
  switch (s.linkKind) {
    case kLinkSerial:
      return kzcomm::TransOpenRS(s.serialPort.c_str(), uint32_t(std::atoi(s.baud.c_str())), 1);
    case kLinkUsb: {
      const LanModelEntry* e = s.chosenEntry();
      return kzcomm::TransOpenUSB(s.usbLibrary.c_str(), e ? uint32_t(e->usbProductId) : 0);
    }
    case kLinkTcp:
      return kzcomm::TransOpenLAN(s.host.c_str());
    default:
      return 10;
  }
}

// The reply check of both requests: byte 0 non-zero fails only with a
// non-zero byte 1.
bool Exchange(kzcomm::TransMessage& m) {
  m.receiveLength = kzcomm::kLansetMessageBytes;
  if (kzcomm::TransExchange(m) != 0) return false;
  if (m.receiveLength < 1) return false;
  return !(m.receiveBytes[0] != 0 && m.receiveLength > 1 && m.receiveBytes[1] != 0);
}

}  // namespace

void AddDebuggerLine(std::vector<LanModelEntry>& models, std::string& currentRs, const std::string& value) {
  const auto fields = Split(value, ',');
  if (fields.size() < 3 || fields[0] != "0") return;
  const std::string& name = fields[1];
  const std::string& link = fields[2];
  const std::string kind = link.substr(0, link.find('/'));
  for (LanModelEntry& e : models) {
    if (e.name != name) continue;
    // The model is named already: only a USB line still counts, for it.
    if (kind == "USB") {
      e.usb = true;
      const size_t slash = link.find('/');
      if (slash != std::string::npos) e.usbProductId = LeadingDecimal(link.substr(slash + 1));
    }
    return;
  }
  if (kind == "RS") {
    if (models.size() >= kMaxModels) return;
    LanModelEntry e;
    e.serial = true;
    const size_t slash = link.find('/');
    if (slash != std::string::npos) e.baudRates = link.substr(slash + 1);
    if (fields.size() > 6) e.protocol = LeadingDecimal(fields[6]);
    models.push_back(e);
    currentRs = name;
  } else if (link == "LAN" || kind == "LAN") {
    if (models.empty()) return;
    models.back().name = name;
    models.back().lan = currentRs != "QE7210" && currentRs != "QE7210B" && currentRs != "QE7310";
  } else if (kind == "USB") {
    if (models.empty()) return;
    models.back().usb = true;
    const size_t slash = link.find('/');
    if (slash != std::string::npos) models.back().usbProductId = LeadingDecimal(link.substr(slash + 1));
  }
}

std::vector<LanModelEntry> ReadModelList(const std::string& root) {
  std::vector<LanModelEntry> models;
  std::string currentRs;
  for (const char* code : {"352", "733", "604"}) {
    kzsettings::IniFile file;
    const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
    if (!file.load(base + code + "/Pd" + code + ".def")) continue;
    char buffer[kztargetdef::kToolValueSize];
    for (int i = 0;; ++i) {
      const std::string key = "Debugger" + std::to_string(i);
      const size_t n = file.read_string("DbgList", key, "", buffer, sizeof buffer);
      if (n == 0) break;
      AddDebuggerLine(models, currentRs, std::string(buffer, n));
    }
  }
  return models;
}

bool ParseLocalMac(const std::string& text, uint8_t (&mac)[6]) {
  if (text.empty()) return false;
  const auto groups = Split(text, ':');
  if (groups.size() != 6) return false;
  for (size_t i = 0; i < 6; ++i) {
    const std::string& g = groups[i];
    if (g.size() > 2) return false;
    int v = 0;
    for (char c : g) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    mac[i] = uint8_t(v);
  }
  // A locally administered individual address.
  return (mac[0] & 0x02) != 0 && (mac[0] & 0x01) == 0;
}

bool ParseDotted(const std::string& text, uint8_t (&bytes)[4]) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const auto groups = Split(text.substr(start), '.');
  if (groups.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const std::string& g = groups[i];
    if (g.size() > 3) return false;
    int v = 0;
    for (char c : g) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    bytes[i] = uint8_t(v % 256);
  }
  return true;
}

bool ParsePort(const std::string& text, uint16_t& port) {
  uint32_t v = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
    if (c < '0' || c > '9') return false;
    v = (v * 10 + uint32_t(c - '0')) % 65536;
    ++digits;
  }
  if (digits == 0) return false;
  port = uint16_t(v);
  return true;
}

std::string FormatMac(const uint8_t (&m)[6]) {
  char b[32];
  std::snprintf(b, sizeof b, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  return b;
}

std::string FormatDotted(const uint8_t (&d)[4]) {
  char b[20];
  std::snprintf(b, sizeof b, "%d.%d.%d.%d", d[0], d[1], d[2], d[3]);
  return b;
}

std::string FormatPort(uint16_t port) { return std::to_string(port); }

bool ParseSysAnswer(const std::string& text, LanAddressRecord& r) {
  LanAddressRecord out = r;
  if (text.find("ETHERNET address=Global-") != std::string::npos)
    out.macKind = 0;
  else if (text.find("ETHERNET address=Local-") != std::string::npos)
    out.macKind = 1;
  else
    return false;
  size_t at = text.find("Global-");
  if (at == std::string::npos || !HexBytes(text, at + 7, 6, out.universal)) return false;
  at = text.find("Local-");
  if (at == std::string::npos || !HexBytes(text, at + 6, 6, out.local)) return false;
  at = text.find("TCP/IP   address=", at);
  if (at == std::string::npos || !HexBytes(text, at + 17, 4, out.ip)) return false;
  at = text.find("PORT address=", at);
  uint8_t port[2] = {};
  if (at == std::string::npos || !HexBytes(text, at + 13, 2, port)) return false;
  out.port = uint16_t(port[0] << 8 | port[1]);
  r = out;
  return true;
}

const LanModelEntry* LanSettings::chosenEntry() const {
  for (const LanModelEntry& e : models)
    if (!e.name.empty() && e.name == chosen) return &e;
  return nullptr;
}

bool CommandLineRead(LanAddressRecord& record) {
  kzcomm::TransSetTimeOut(10000);
  if (!WakeUp()) return false;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (!WriteText(std::string("SYS") + char(kCR))) return false;
    std::string answer;
    bool readError = false;
    while (answer.size() < kAnswerChars) {
      uint8_t b = 0;
      if (kzcomm::TransReadRawByte(&b) != 0) {
        readError = true;
        break;
      }
      if (b == kCR) continue;
      answer += char(b);
      if (b == '#') break;
    }
    if (readError) {
      if (!WakeUp()) return false;
      continue;
    }
    if (answer.size() <= 10) continue;
    const size_t prompt = answer.rfind('#');
    if (prompt != std::string::npos) answer[prompt] = '\n';
    if (ParseSysAnswer(answer.substr(4), record)) return true;
  }
  return false;
}

bool CommandLineWrite(const LanAddressRecord& r) {
  if (!Command(std::string("LA ") + (r.macKind == 0 ? "Global" : "Local"))) return false;
  if (r.macKind == 1 && !Command("LAN " + HexText(r.local, 6))) return false;
  if (!Command("IP " + HexText(r.ip, 4))) return false;
  const uint8_t port[2] = {uint8_t(r.port >> 8), uint8_t(r.port)};
  return Command("PORT " + HexText(port, 2));
}

bool BinaryRead(LanAddressRecord& r) {
  auto m = std::make_unique<kzcomm::TransMessage>();
  m->sendLength = 2;
  m->sendBytes[0] = 0xD1;
  m->sendBytes[1] = 0x00;
  if (!Exchange(*m) || m->receiveLength < 17) return false;
  std::memcpy(r.ip, m->receiveBytes + 1, 4);
  std::memcpy(r.mask, m->receiveBytes + 5, 4);
  std::memcpy(r.universal, m->receiveBytes + 9, 6);
  r.port = uint16_t(m->receiveBytes[15] << 8 | m->receiveBytes[16]);
  return true;
}

bool BinaryWrite(const LanAddressRecord& r) {
  auto m = std::make_unique<kzcomm::TransMessage>();
  uint8_t* q = m->sendBytes;
  q[0] = 0xD0;
  q[1] = 0x00;
  std::memcpy(q + 2, r.ip, 4);
  std::memcpy(q + 6, r.mask, 4);
  q[10] = uint8_t(r.port >> 8);
  q[11] = uint8_t(r.port);
  std::memset(q + 12, 0, 7);
  m->sendLength = 19;
  return Exchange(*m);
}

// The link is opened whatever the model's protocol; the command line runs
// over the serial link only, the binary requests over any link.
bool ReadSettings(LanSettings& s) {
  const int protocol = s.protocol();
  bool ok = false;
  const bool possible = protocol == 3 || (protocol == 1 && s.linkKind == kLinkSerial);
  if (OpenLink(s) == 0 && possible) {
    LanAddressRecord r = s.read;
    ok = protocol == 1 ? CommandLineRead(r) : BinaryRead(r);
    if (ok) {
      s.read = r;
      s.write = r;
    }
  }
  CloseLink();
  return ok;
}

bool WriteSettings(LanSettings& s) {
  const int protocol = s.protocol();
  bool ok = false;
  const bool possible = protocol == 3 || (protocol == 1 && s.linkKind == kLinkSerial);
  if (OpenLink(s) == 0 && possible) ok = protocol == 1 ? CommandLineWrite(s.write) : BinaryWrite(s.write);
  CloseLink();
  return ok;
}

int CheckForm(const FormTexts& t, int protocol, LanAddressRecord& w, int& field) {
  w.macKind = uint8_t(t.macKind);
  if (t.macKind == 1 && !ParseLocalMac(t.local, w.local)) return field = 3003, 8002;
  if (!ParseDotted(t.ip, w.ip)) return field = 3005, 8003;
  if (!ParsePort(t.port, w.port)) return field = 3006, 8004;
  if (protocol == 3 && !ParseDotted(t.mask, w.mask)) return field = 3022, 8007;
  field = 0;
  return 0;
}

}  // namespace kzlanset
