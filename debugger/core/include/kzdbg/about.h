// kzdbg/about.h: the About lines of the debugger module: a header with the
// product and the module's version, and during a session one line per item
// of the connected target, chosen by the debug type.
#pragma once

#include <cstdint>
#include <string>

// What the lines show; the main object fills it from the session.
struct AboutSource {
  int sessionStarted = 0;
  int32_t debugType = -1;
  std::string productVersion;  // the module's "ProductVersion" ("6, 2, 5, 0")
  std::string mcuName;
  std::string targetLibrary;
  uint32_t dsuVersion = 0;
  int32_t commKind = -1;
  std::string rsPort, lanHost, usbName;
  int32_t rsSpeed = 0;
  // Back-end and engine answers (0 on success).
  int (*readMonitorInfo)(uint8_t* block, uint32_t size) = nullptr;
  int (*readMonitorEnvironment)(uint8_t* block, uint32_t size) = nullptr;
  int (*readMcuFrequency)(uint32_t* kHz) = nullptr;
  uint32_t monitorId = 0;
  // The real-time OS version word; 0 when the program has no kernel.
  int (*readKernelVersion)(uint32_t* word) = nullptr;
};

// "V%02dL%02dR%02d" when the fourth number is 0, else "V%02dL%02d".
std::string AboutVersionText(const std::string& productVersion);
int GetAboutMsgCount(const AboutSource& source);
// Line n (-1 the header) into the buffer, cut to size - 1 characters.
void GetAboutMsg(const AboutSource& source, int n, char* buffer, uint32_t size);
std::string AboutLine(const AboutSource& source, int n);
