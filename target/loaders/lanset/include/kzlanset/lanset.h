// lanset's engine: the emulator models that can have their LAN settings
// read and written (from the definition files' debugger lists), the
// address record, the form's text checks and display forms, the monitor's
// command line over raw bytes (protocol kind 1) and the 0xD1/0xD0 requests
// (protocol kind 3), over lanset's build of the communication library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzlanset {

inline constexpr size_t kMaxModels = 16;

struct LanModelEntry {
  std::string name;       // empty until a "LAN" line names the entry
  std::string baudRates;  // items separated by '/'
  int32_t usbProductId = 0;
  int32_t protocol = 0;  // 1 command line, 3 binary requests
  bool serial = false, usb = false, lan = false;
};

// The model list as the debugger lines build it; currentRs is the model
// of the last "RS" line. A "USB" line of a model already named still sets
// its USB flag, whatever the order of the lines.
void AddDebuggerLine(std::vector<LanModelEntry>& models, std::string& currentRs, const std::string& value);
// The "Debugger%d" lines of section "DbgList" of <root>/<code>/Pd<code>.def
// for the codes 352, 733 and 604, in that order.
std::vector<LanModelEntry> ReadModelList(const std::string& definitionRoot);

struct LanAddressRecord {
  uint8_t macKind = 0;  // 0 universal, 1 local
  uint8_t ip[4] = {};
  uint16_t port = 0;
  uint8_t mask[4] = {};
  uint8_t universal[6] = {};
  uint8_t local[6] = {};
};

// Text checks of the form (false: the text is bad).
bool ParseLocalMac(const std::string& text, uint8_t (&mac)[6]);
bool ParseDotted(const std::string& text, uint8_t (&bytes)[4]);
bool ParsePort(const std::string& text, uint16_t& port);
// Display forms.
std::string FormatMac(const uint8_t (&mac)[6]);
std::string FormatDotted(const uint8_t (&bytes)[4]);
std::string FormatPort(uint16_t port);

// The answer to "SYS" (from its fifth character): MAC kind, both MAC
// addresses, IP address and port; the mask is kept.
bool ParseSysAnswer(const std::string& text, LanAddressRecord& record);

enum LinkKind : int { kLinkSerial = 0, kLinkUsb = 1, kLinkTcp = 2 };

// What one read or write needs; link kind and texts as the communication
// dialog leaves them.
struct LanSettings {
  std::vector<LanModelEntry> models;
  std::string chosen;  // the model chosen in the form
  std::string baud = "9600", serialPort = "COM1", host;
  int linkKind = kLinkSerial;
  std::string usbLibrary;  // absolute path of usbxfer.so
  LanAddressRecord read, write;

  const LanModelEntry* chosenEntry() const;
  int protocol() const {
    const LanModelEntry* e = chosenEntry();
    return e ? e->protocol : 0;
  }
};

// One read of the emulator's values into settings.read (and write), the
// link opened and closed around it; false on any failure (message 8006).
bool ReadSettings(LanSettings& settings);
// One write of settings.write; false on any failure (8006).
bool WriteSettings(LanSettings& settings);

// The form's texts at a set.
struct FormTexts {
  std::string local, ip, port, mask;
  int macKind = 0;
};
// Checks the texts in order into settings.write: 0, or the message (8002,
// 8003, 8004, 8007) with the field to take the focus (3003, 3005, 3006,
// 3022).
int CheckForm(const FormTexts& texts, int protocol, LanAddressRecord& write, int& field);

// The command-line dialogue and the binary requests over an open link.
bool CommandLineRead(LanAddressRecord& record);
bool CommandLineWrite(const LanAddressRecord& record);
bool BinaryRead(LanAddressRecord& record);
bool BinaryWrite(const LanAddressRecord& record);

}  // namespace kzlanset
