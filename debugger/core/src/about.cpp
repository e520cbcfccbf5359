// The About lines.
#include "kzdbg/about.h"

#include <cstdio>
#include <cstring>

#include "kzdbg/core_strings.h"

namespace {

// Only the first "%1" is replaced; a string without that mark comes back unchanged and the value
// is dropped.
std::string fill(uint32_t id, const std::string& value) {
  std::string s = CoreString(id);
  const size_t at = s.find("%1");
  if (at != std::string::npos) s.replace(at, 2, value);
  return s;
}

// Pads to at least two digits and never cuts: 5 gives "05", 123 gives "123".
std::string two(uint32_t v) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d", int(v));
  return t;
}

// The numbers go in as digits only, so the text put in for "%1" cannot be taken for the "%2"
// searched next.
std::string versionL(uint32_t a, uint32_t b) {
  std::string s = CoreString(8004);
  const size_t p1 = s.find("%1");
  if (p1 != std::string::npos) s.replace(p1, 2, two(a));
  const size_t p2 = s.find("%2");
  if (p2 != std::string::npos) s.replace(p2, 2, two(b));
  return s;
}

std::string versionLR(uint32_t a, uint32_t b, uint32_t c) {
  std::string s = CoreString(8005);
  for (uint32_t v : {a, b, c}) {
    // Each search starts at the beginning again; the earlier marks are digits by now, so a, b and
    // c fill the "%s" marks from left to right.
    const size_t p = s.find("%s");
    if (p == std::string::npos) break;
    s.replace(p, 2, two(v));
  }
  return s;
}

// The line lists by debug type.
const uint32_t kEmulator[] = {8010, 8011, 8012, 8013, 8017, 8016, 8019, 8020, 8021, 8024};
const uint32_t kSimulator[] = {8010, 8011, 8012, 8024};
const uint32_t kMonitor[] = {8010, 8012, 8016, 8020, 8021, 8024, 8025};

// The index counts from 1; anything outside the list gives -1, which AboutLine turns into an empty
// line.
template <size_t N>
int lineOf(const uint32_t (&list)[N], int index) {
  return index >= 1 && index <= int(N) ? int(list[index - 1]) : -1;
}

bool monitorBlock(const AboutSource& s, uint8_t* block) {
  return s.readMonitorInfo && s.readMonitorInfo(block, 256) == 0;
}

// An empty text with the flag unset still shows the line with its label; setting the flag makes
// AboutLine drop the whole line.
std::string value(const AboutSource& s, uint32_t id, bool* empty) {
  *empty = false;
  switch (id) {
    case 8010:
      return s.debugType == 0 ? CoreString(8063) : s.debugType == 1 ? CoreString(8064)
                                              : s.debugType == 2 ? CoreString(8065) : "";
    case 8011: return s.mcuName;
    case 8012: return s.targetLibrary;
    case 8013: return s.dsuVersion >= 1 && s.dsuVersion <= 4 ? CoreString(8450 + s.dsuVersion) : "";
    case 8016: {
      uint8_t b[256] = {};
      return monitorBlock(s, b) ? versionL(b[4], b[5]) : "";
    }
    case 8017: {
      const uint32_t m = s.monitorId & 0xFFF;
      if (m != 354 && m != 356) return *empty = true, "";
      uint8_t b[256] = {};
      return s.readMonitorEnvironment && s.readMonitorEnvironment(b, 256) == 0 ? versionL(b[146], b[147]) : "";
    }
    case 8019: {
      const uint32_t m = s.monitorId & 0xFFF;
      uint32_t khz = 0;
      if ((m == 354 || m == 356) && s.readMcuFrequency && s.readMcuFrequency(&khz) == 0) {
        char t[32];
        // A reading of 33000 prints as "33.000 MHz".
        std::snprintf(t, sizeof t, "%2.3f MHz", khz / 1000.0);
        return t;
      }
      return "";
    }
    case 8020:
      return s.commKind == 0 ? "RS-232C/" + s.rsPort : s.commKind == 1 ? "LAN" : s.commKind == 2 ? "USB" : "";
    case 8021: {
      char t[32];
      std::snprintf(t, sizeof t, "%dbps", int(s.rsSpeed));
      return t;
    }
    case 8022: return s.lanHost;
    case 8023:
      if (s.usbName.empty()) return *empty = true, "";
      return s.usbName;
    case 8024: {
      uint32_t w = 0;
      if (!s.readKernelVersion || s.readKernelVersion(&w) != 0 || w == 0) return *empty = true, "";
      // The version sits in the top three bytes: 0x01020300 gives 01, 02 and 03.
      return versionLR(w >> 24, (w >> 16) & 0xFF, (w >> 8) & 0xFF);
    }
    case 8025: {
      uint8_t b[256] = {};
      if (!monitorBlock(s, b) || !(b[8] & 0x10)) return *empty = true, "";
      // The text starts at byte 12, which leaves 256 - 12 = 244 bytes, so a text without a closing
      // zero still ends inside the block.
      return std::string(reinterpret_cast<const char*>(b + 12), strnlen(reinterpret_cast<const char*>(b + 12), 244));
    }
    default: return *empty = true, "";
  }
}

}  // namespace

std::string AboutVersionText(const std::string& productVersion) {
  int v[4] = {0, 0, 0, 0};
  // Numbers missing from the text stay 0. "1, 2, 3, 0" takes the three-part form; a non-zero
  // fourth number takes the two-part form with the first two.
  std::sscanf(productVersion.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]);
  return v[3] == 0 ? versionLR(uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2])) : versionL(uint32_t(v[0]), uint32_t(v[1]));
}

// The counts are the lengths of kEmulator, kSimulator and kMonitor and must change with them; the
// version line is not counted.
int GetAboutMsgCount(const AboutSource& s) {
  if (!s.sessionStarted) return 0;
  switch (s.debugType) {
    case 0: return 10;
    case 1: return 4;
    case 2: return 7;
    default: return 0;
  }
}

std::string AboutLine(const AboutSource& s, int n) {
  // n = -1 asks for the version line, n = 0 for the first entry of the debug type's list.
  const int index = n + 1;
  if (index == 0) return fill(8006, AboutVersionText(s.productVersion));
  int id = -1;
  switch (s.debugType) {
    case 0: id = lineOf(kEmulator, index); break;
    case 1: id = lineOf(kSimulator, index); break;
    case 2: id = lineOf(kMonitor, index); break;
  }
  if (id < 0) return "";
  // The connection line follows the kind: speed, host or USB name.
  if (id == 8021) id = s.commKind == 1 ? 8022 : s.commKind == 2 ? 8023 : 8021;
  bool empty = false;
  const std::string v = value(s, uint32_t(id), &empty);
  return empty ? "" : fill(uint32_t(id), v);
}

void GetAboutMsg(const AboutSource& s, int n, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return;
  std::snprintf(buffer, size, "%s", AboutLine(s, n).c_str());
}
